#pragma once
// What the NTFS reader asks of the system: the volume name and file system of a drive, and a
// volume handle that answers the two NTFS control codes. The program uses the platform's
// volume access; tests hand in fakes.
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/ntfs/NtfsControlCodes.h"
#include "platform/ntfs/VolumeRights.h"

namespace filelist {

// An open volume (CreateFileA on the device path); closed when destroyed.
class VolumeHandle {
 public:
  virtual ~VolumeHandle() = default;
  virtual bool DeviceIoControl(uint32_t code, const void* in, uint32_t inSize, void* out,
                               uint32_t outSize, uint32_t* bytesReturned) = 0;
  virtual uint32_t GetLastError() const = 0;  // of the last failed call
};

class VolumeApi {
 public:
  virtual ~VolumeApi() = default;
  // The rights to read the drive's volume, had before the reader asks for it (a fake volume
  // needs none).
  virtual platform::VolumeRightsAnswer ObtainVolume(QChar letter) {
    (void)letter;
    return platform::VolumeRightsAnswer::NotNeeded;
  }
  virtual bool GetVolumeNameForVolumeMountPoint(const QString& mountPoint, QString& volumeName) = 0;
  virtual bool GetVolumeInformation(const QString& rootPath, QString& fileSystemName) = 0;
  // Null when the device cannot be opened.
  virtual std::unique_ptr<VolumeHandle> CreateFile(const QString& devicePath) = 0;
};

// The system's volumes (platform/Volumes).
VolumeApi& systemVolumeApi();

}  // namespace filelist
