#pragma once
// The volume functions the file-list builder calls, over the drive map: which file system a
// drive holds, the name of its volume device, and opening that device for the NTFS control
// codes (answered by NtfsVolume).
#include <QString>
#include <memory>

#include "platform/ntfs/NtfsVolume.h"

namespace platform {

// The host device (or image file) of a drive letter: the one the drive map names after
// " | ", else the source of the mount that holds the drive's folder. Empty when none.
QString driveDevice(QChar letter);

// GetVolumeInformationA on "E:\": "NTFS" when the drive's held volume or its device begins
// with an NTFS boot sector, or when the drive folder's mount is one of NTFS; else the mount's
// type in upper case. False when the drive has neither device nor mount.
bool GetVolumeInformationA(const QString& rootPath, QString* fileSystemName);

// GetVolumeNameForVolumeMountPointA on "E:\": "\\?\Volume{E}\" for a volume held for the
// drive (VolumeRights.h), else "\\?\" + the device the drive map names + "\"; the builder
// turns it into its device path "\\.\" + the name. False when there is neither.
bool GetVolumeNameForVolumeMountPointA(const QString& mountPoint, QString* volumeName);

// CreateFileA on a device path "\\.\Volume{E}" (a held volume), "\\.\/dev/sdb1" or
// "\\.\/path/image", read-only. Null with a Windows error number when it cannot be opened or
// holds no readable NTFS volume.
std::unique_ptr<NtfsVolume> openVolumeDevice(const QString& devicePath, int* error);

// A walk over a whole volume's table holds a million small records: the program asks the C
// library for large memory pages (started again once with that setting), which spares most
// of the cost of fresh memory. Call first thing in main(); returns when nothing is to do.
void useLargeMemoryPages(char** argv);

}  // namespace platform
