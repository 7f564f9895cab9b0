#pragma once
// What VARNIK_PDF and Koridex agree on without talking to each other: where the drive file
// list Koridex writes lies and its name, and the caption of its window that VARNIK_PDF watches.
#include <QString>

namespace koridexoutputs {

// The letter as it stands in the name of a file kept for a drive: a to z in upper case, every
// other character as it is. Drive letters compare without regard to case, so "e:\Akten" and
// "E:\Akten" share one list although the host's file names are case-sensitive.
inline QChar driveFileLetter(QChar letter) {
  const char16_t c = letter.unicode();
  return c >= u'a' && c <= u'z' ? QChar(char16_t(c - u'a' + u'A')) : letter;
}

// "Haupt_Dateinamen_Liste_Laufwerk_" + the first character of drive (its file letter) + ".txt"
// (no folder).
inline QString driveFileListFileName(const QString& drive) {
  const QString letter = drive.isEmpty() ? QString() : QString(driveFileLetter(drive[0]));
  return QStringLiteral("Haupt_Dateinamen_Liste_Laufwerk_") + letter + QStringLiteral(".txt");
}

// "Datenbank\" under a base folder (a Windows path ending in "\"): the databases' folder, where
// Koridex writes its lists beside them.
inline QString databaseFolder(const QString& baseFolder) {
  return baseFolder + QStringLiteral("Datenbank\\");
}

// The drive file list of drive (its first character) in the database folder of a base folder.
inline QString driveFileListFile(const QString& baseFolder, const QString& drive) {
  return databaseFolder(baseFolder) + driveFileListFileName(drive);
}

// The caption of Koridex's window while it works: the prefix and the drive root ("E:\").
inline const QString BuilderCaptionPrefix = QStringLiteral("Koridex - von Laufwerk ");

}  // namespace koridexoutputs
