#pragma once
// Files of the search window found by name: a size through find-first, and a document whose
// drive letter was cut off looked up on the other drives.
#include <QString>
#include <cstdint>

// Size of the first entry a find-first over any attributes reports for the path (a folder
// counts 0), as a signed 64-bit number; -1 when nothing is found.
int64_t GetFileSize64(const QString& path);

// For a path whose drive letter was cut off (it begins with ":\"): the drive of baseFolder
// when the file is there, else the last of A, B, D..Z under which it exists, else baseFolder
// followed by the path without its ":\" (not tested; the caller tests it again).
QString FindFileOnOtherDrive(const QString& path, const QString& baseFolder);
