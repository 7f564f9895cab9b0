#include "engine/DriveLetters.h"

#include "platform/files/WinFiles.h"

QString LastDriveLetterHolding(const QString& rest,
                               const std::function<bool(const QString&)>& fileExists) {
  QString found;
  for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
    if (letter == u'C') continue;
    const QString candidate = QChar(letter) + rest;
    if (fileExists ? fileExists(candidate) : platform::FileExists(candidate)) found = QChar(letter);
  }
  return found;
}

QString FindDriveLetterOfFile(const QString& path,
                              const std::function<bool(const QString&)>& fileExists) {
  if (path.isEmpty()) return QString();
  return LastDriveLetterHolding(path.mid(1), fileExists);
}
