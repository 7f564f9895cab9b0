#pragma once
// The two NTFS control codes a volume answers, with what they carry: the volume data buffer
// and the layout of a file-record answer. The volume access answers them; the
// master-file-table reader asks them.
#include <cstdint>

namespace platform {

constexpr uint32_t FSCTL_GET_NTFS_VOLUME_DATA = 0x00090064;
constexpr uint32_t FSCTL_GET_NTFS_FILE_RECORD = 0x00090068;

#pragma pack(push, 1)
// NTFS_VOLUME_DATA_BUFFER, 96 bytes.
struct NtfsVolumeDataBuffer {
  int64_t VolumeSerialNumber = 0;
  int64_t NumberSectors = 0;
  int64_t TotalClusters = 0;
  int64_t FreeClusters = 0;
  int64_t TotalReserved = 0;
  uint32_t BytesPerSector = 0;
  uint32_t BytesPerCluster = 0;
  uint32_t BytesPerFileRecordSegment = 0;
  uint32_t ClustersPerFileRecordSegment = 0;
  int64_t MftValidDataLength = 0;
  int64_t MftStartLcn = 0;
  int64_t Mft2StartLcn = 0;
  int64_t MftZoneStart = 0;
  int64_t MftZoneEnd = 0;
};
#pragma pack(pop)
static_assert(sizeof(NtfsVolumeDataBuffer) == 96);

// A file-record answer: the 64-bit number of the record returned, its 32-bit length, then the
// record. The request is the 64-bit number of the wanted record.
constexpr uint32_t kFileRecordAnswerNumber = 0;
constexpr uint32_t kFileRecordAnswerLength = 8;
constexpr uint32_t kFileRecordAnswerHeader = 12;

}  // namespace platform
