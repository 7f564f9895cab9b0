#pragma once
// Our own answer to the two NTFS control codes the file-list builder sends to a volume
// (FSCTL_GET_NTFS_VOLUME_DATA, FSCTL_GET_NTFS_FILE_RECORD), read straight from a device or
// an image file: boot sector, the $MFT record with its run list and bitmap, records with
// their update-sequence fix-ups applied. The table is read in large sequential pieces and
// kept, so the two requests per record of a walk cost no extra reads. Damaged or hostile
// volume data never makes it read outside the device.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/files/WinFiles.h"
#include "platform/ntfs/NtfsControlCodes.h"

namespace platform {

// The Windows error numbers the volume access answers with are those of WinFiles.h.

// Where the volume's bytes come from: a device, an image file, or memory (tests).
class VolumeSource {
 public:
  virtual ~VolumeSource() = default;
  virtual int64_t size() const = 0;
  // Reads exactly count bytes at offset; false when any of them lies outside or fails.
  virtual bool readAt(int64_t offset, void* buffer, int64_t count) = 0;
};

class NtfsVolume {
 public:
  ~NtfsVolume();
  NtfsVolume(const NtfsVolume&) = delete;
  NtfsVolume& operator=(const NtfsVolume&) = delete;

  // Opens a host device or image file read-only. Null with a Windows error number when it
  // cannot be opened (2, 5) or does not hold an NTFS volume whose $MFT can be read (1005).
  static std::unique_ptr<NtfsVolume> openDevice(const QString& hostPath, int* error);
  // The same over an open device or image file, which it takes (closed also on failure).
  static std::unique_ptr<NtfsVolume> openDescriptor(int fd, int* error);
  // The same over any source (tests hand in damaged images held in memory).
  static std::unique_ptr<NtfsVolume> open(std::unique_ptr<VolumeSource> source, int* error);

  // DeviceIoControl for the two control codes; false with *error set otherwise.
  // FSCTL_GET_NTFS_FILE_RECORD takes the 64-bit wanted number and answers the record when it
  // is in use, else the nearest in-use record below it: 64-bit number, 32-bit length, record.
  bool deviceIoControl(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                       uint32_t* bytesReturned, int* error);

  const NtfsVolumeDataBuffer& volumeData() const;
  int64_t recordCount() const;  // records the $MFT data holds
  bool recordInUse(int64_t number) const;

 private:
  struct State;
  explicit NtfsVolume(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Whether the file or device at hostPath begins with an NTFS boot sector.
bool hasNtfsBootSector(const QString& hostPath);
bool hasNtfsBootSector(int fd);

}  // namespace platform
