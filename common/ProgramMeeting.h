#pragma once
// What VARNIK_PDF and Koridex agree on without talking to each other: the name of the drive
// file list Koridex writes, and the caption of its window that VARNIK_PDF watches.
#include <QString>

namespace programmeeting {

// "Haupt_Dateinamen_Liste_Laufwerk_" + the first character of drive + ".txt" (no folder).
inline QString driveFileListFileName(const QString& drive) {
  return QStringLiteral("Haupt_Dateinamen_Liste_Laufwerk_") + drive.left(1) +
         QStringLiteral(".txt");
}

// The caption of Koridex's window while it works: the prefix and the drive root ("E:\").
inline const QString BuilderCaptionPrefix = QStringLiteral("Koridex - von Laufwerk ");

}  // namespace programmeeting
