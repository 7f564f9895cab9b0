#include "app/FindDriveLetterOfFile.h"

// Every letter is tried without stopping, so the last match wins; the path's first character must
// be its drive letter.
QString FindDriveLetterOfFile(const QString& path, const FileExistsCheck& fileExists) {
  QString found;
  if (path.isEmpty()) return found;
  for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
    if (letter == u'C') continue;
    if (fileExists(QChar(letter) + path.mid(1))) found = QChar(letter);
  }
  return found;
}
