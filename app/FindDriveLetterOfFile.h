#pragma once
// The drive letter under which a file of the system now lies: used by the database search
// and by the sorted-list run of the main window.
#include <QString>
#include <functional>

using FileExistsCheck = std::function<bool(const QString& windowsPath)>;

// The last of the letters A, B, D ... Z (C is never tried) under which the path, with its first
// character replaced by the letter, names an existing file; empty when none does.
QString FindDriveLetterOfFile(const QString& path, const FileExistsCheck& fileExists);
