/*
 * Binds the reader's volume interface to the platform. systemVolumeApi hands out one SystemVolumes
 * object, made on first use, that forwards each query to the platform functions. CreateFile wraps
 * an opened platform volume in a SystemHandle that owns it and passes control codes through.
 */
#include "filelist/VolumeAccess.h"

#include "platform/ntfs/Volumes.h"

namespace filelist {
namespace {

class SystemHandle : public VolumeHandle {
 public:
  explicit SystemHandle(std::unique_ptr<platform::NtfsVolume> volume)
      : volume_(std::move(volume)) {}
  bool DeviceIoControl(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                       uint32_t* bytesReturned) override {
    int error = 0;
    const bool ok = volume_->deviceIoControl(code, in, inSize, out, outSize, bytesReturned, &error);
    // Only a failed call stores its code, so GetLastError keeps the latest failure's code through
    // later successes and reads 0 before any failure.
    if (!ok) lastError_ = uint32_t(error);
    return ok;
  }
  uint32_t GetLastError() const override { return lastError_; }

 private:
  std::unique_ptr<platform::NtfsVolume> volume_;
  uint32_t lastError_ = 0;
};

class SystemVolumes : public VolumeApi {
 public:
  platform::VolumeRightsAnswer ObtainVolume(QChar letter) override {
    return platform::obtainDriveVolume(letter);
  }
  bool GetVolumeNameForVolumeMountPoint(const QString& mountPoint, QString& volumeName) override {
    return platform::GetVolumeNameForVolumeMountPointA(mountPoint, &volumeName);
  }
  bool GetVolumeInformation(const QString& rootPath, QString& fileSystemName) override {
    return platform::GetVolumeInformationA(rootPath, &fileSystemName);
  }
  std::unique_ptr<VolumeHandle> CreateFile(const QString& devicePath) override {
    int error = 0;
    std::unique_ptr<platform::NtfsVolume> volume = platform::openVolumeDevice(devicePath, &error);
    // The error code of a failed open is dropped; the caller only sees null.
    if (!volume) return nullptr;
    return std::make_unique<SystemHandle>(std::move(volume));
  }
};

}  // namespace

VolumeApi& systemVolumeApi() {
  static SystemVolumes volumes;
  return volumes;
}

}  // namespace filelist
