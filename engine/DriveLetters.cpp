/*
 * Finds the drive letter under which a path, with its first character replaced, names an existing
 * file.
 */
#include "engine/DriveLetters.h"

#include "platform/files/WinFiles.h"

QString FindDriveLetterOfFile(const QString& path,
                              const std::function<bool(const QString&)>& fileExists) {
  QString found;
  if (path.isEmpty()) return found;
  // The loop does not stop at a match, so with files on D and F it returns "F".
  for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
    if (letter == u'C') continue;
    const QString candidate = QChar(letter) + path.mid(1);
    if (fileExists ? fileExists(candidate) : platform::FileExists(candidate)) found = QChar(letter);
  }
  return found;
}
