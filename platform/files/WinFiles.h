#pragma once
// The Windows file functions the system calls, on Windows paths (see DriveMap): those on
// whole paths here, the rest by subject in the headers below.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/files/HostTree.h"
#include "platform/files/LockedRewrite.h"
#include "platform/files/WinErrors.h"
#include "platform/files/WinFileHandles.h"
#include "platform/files/WinFind.h"

namespace platform {

bool FileExists(const QString& windowsPath);       // a file, not a folder
bool DirectoryExists(const QString& windowsPath);  // a folder
bool CreateDir(const QString& windowsPath);        // one folder level
bool ForceDirectories(const QString& windowsPath);
bool DeleteFileW(const QString& windowsPath);
bool MoveFileW(const QString& from, const QString& to);
// MoveFileEx with MOVEFILE_REPLACE_EXISTING: the target, when there is one, is replaced in one
// step.
bool MoveFileReplacing(const QString& from, const QString& to);
// CreateHardLinkW: a second name for an existing file on the same volume; false where the file
// system has no links.
bool CreateHardLinkW(const QString& newName, const QString& existing);
int64_t GetFileSize64(const QString& windowsPath);        // -1 when missing
int32_t GetFileSize32(const QString& windowsPath);        // low 32 bits as signed, -1 when missing
QDateTime FileLastWriteTime(const QString& windowsPath);  // invalid when missing
// GetDiskFreeSpaceEx's bytes free to the caller on the volume that holds the file or folder;
// -1 when the path is on no volume.
int64_t GetDiskFreeBytes(const QString& windowsPath);

}  // namespace platform
