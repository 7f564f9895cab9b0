#pragma once
// Where the files of a database lie now: the drive letter under which a path still names a
// file. The database search and the sorted-list run both ask it.
#include <QString>
#include <functional>

// The last of the letters A, B, D ... Z (C is never tried) under which the path, its first
// character replaced by the letter, names an existing file; empty when none does. fileExists
// tests a Windows path (platform::FileExists when it is empty).
QString FindDriveLetterOfFile(const QString& path,
                              const std::function<bool(const QString&)>& fileExists = {});
