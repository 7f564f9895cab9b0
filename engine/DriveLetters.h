#pragma once
// Where the files of a database lie now: the drive letter under which a path still names a
// file. The database search, the sorted-list run and the search window's file lookup ask it.
#include <QString>
#include <functional>

// The last of the letters A, B, D ... Z (C is never tried: it is the drive the path came from)
// for which the letter followed by rest names an existing file; empty when none does.
// fileExists tests a Windows path (platform::FileExists when it is empty).
QString LastDriveLetterHolding(const QString& rest,
                               const std::function<bool(const QString&)>& fileExists = {});

// The same probe for a whole path, its first character replaced by each letter; empty for an
// empty path.
QString FindDriveLetterOfFile(const QString& path,
                              const std::function<bool(const QString&)>& fileExists = {});
