#pragma once
// A small NTFS volume held in memory whose table may claim far more than it holds: a boot
// sector, the $MFT record with the runs of its data and bitmap, the file records the test
// lays out, and zeros everywhere else, up to any size the volume says it has. It counts the
// bytes read from it, so a test sees how much a walk costs without timing it.
#include <QString>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "filelist/VolumeAccess.h"
#include "platform/ntfs/NtfsVolume.h"
#include "tests/filelist/FakeVolume.h"

namespace sparse_ntfs {

constexpr int64_t kCluster = 4096;
constexpr int64_t kRecordSize = 1024;
constexpr int64_t kTableCluster = 4;                  // the table starts 16 KB in
constexpr int64_t kBitmapCluster = int64_t(1) << 20;  // its bitmap 4 GB in

// What the volume is made of.
struct Layout {
  int64_t deviceBytes = int64_t(1) << 40;
  int64_t bootSectors = (int64_t(1) << 40) / 512;  // the volume size the boot sector gives
  int64_t claimedRecords = 64;                     // records the table's data and bitmap claim
  // The file records laid out, by number; every other slot reads as zeros. All claimed slots
  // are in use.
  std::map<int64_t, std::vector<uint8_t>> records;
};

// The update-sequence fix-ups the volume access checks and undoes, written into a record of
// the test's builder (its first attribute begins at 0x38, the array fits before it).
inline std::vector<uint8_t> withUpdateSequence(std::vector<uint8_t> record) {
  const uint16_t offset = 0x30, count = uint16_t(record.size() / 512 + 1);
  std::memcpy(record.data() + 4, &offset, 2);
  std::memcpy(record.data() + 6, &count, 2);
  record[offset] = 1;
  record[offset + 1] = 0;
  for (size_t i = 1; i < count; ++i) {
    uint8_t* tail = record.data() + i * 512 - 2;
    record[offset + 2 * i] = tail[0];
    record[offset + 2 * i + 1] = tail[1];
    tail[0] = 1;
    tail[1] = 0;
  }
  return record;
}

// A non-resident unnamed attribute of one run of `clusters` clusters at `lcn`.
inline std::vector<uint8_t> nonResident(uint32_t type, int64_t clusters, int64_t lcn,
                                        int64_t size) {
  std::vector<uint8_t> runs;
  const auto bytesOf = [](int64_t value, bool sign) {
    int bytes = 1;
    while (bytes < 8 && (value >> (8 * bytes - (sign ? 1 : 0))) != 0) ++bytes;
    return bytes;
  };
  const int lengthBytes = bytesOf(clusters, false), offsetBytes = bytesOf(lcn, true);
  runs.push_back(uint8_t(offsetBytes << 4 | lengthBytes));
  for (int i = 0; i < lengthBytes; ++i) runs.push_back(uint8_t(clusters >> (8 * i)));
  for (int i = 0; i < offsetBytes; ++i) runs.push_back(uint8_t(lcn >> (8 * i)));
  runs.push_back(0);
  std::vector<uint8_t> a(0x40 + (runs.size() + 7) / 8 * 8, 0);
  const uint32_t length = uint32_t(a.size());
  const uint16_t runsAt = 0x40;
  const int64_t lastVcn = clusters - 1, allocated = clusters * kCluster;
  std::memcpy(a.data(), &type, 4);
  std::memcpy(a.data() + 4, &length, 4);
  a[8] = 1;
  std::memcpy(a.data() + 0x18, &lastVcn, 8);
  std::memcpy(a.data() + 0x20, &runsAt, 2);
  std::memcpy(a.data() + 0x28, &allocated, 8);
  std::memcpy(a.data() + 0x30, &size, 8);
  std::memcpy(a.data() + 0x38, &size, 8);
  std::memcpy(a.data() + 0x40, runs.data(), runs.size());
  return a;
}

// The bytes of a layout, made as they are read.
class SparseSource : public platform::VolumeSource {
 public:
  SparseSource(const Layout& layout, int64_t* bytesRead) : layout_(layout), bytesRead_(bytesRead) {
    boot_.assign(512, 0);
    std::memcpy(boot_.data() + 3, "NTFS    ", 8);
    const uint16_t bytesPerSector = 512;
    std::memcpy(boot_.data() + 0x0B, &bytesPerSector, 2);
    boot_[0x0D] = uint8_t(kCluster / 512);
    std::memcpy(boot_.data() + 0x28, &layout.bootSectors, 8);
    std::memcpy(boot_.data() + 0x30, &kTableCluster, 8);
    std::memcpy(boot_.data() + 0x38, &kTableCluster, 8);
    boot_[0x40] = uint8_t(int8_t(-10));  // records of 2^10 bytes
    boot_[510] = 0x55;
    boot_[511] = 0xAA;
    const int64_t tableBytes = layout.claimedRecords * kRecordSize;
    bitmapBytes_ = (layout.claimedRecords + 7) / 8;
    const auto clustersOf = [](int64_t bytes) { return (bytes + kCluster - 1) / kCluster; };
    record0_ = withUpdateSequence(
        fake_volume::RecordBuilder()
            .fileName(5, "$MFT")
            .raw(nonResident(0x80, clustersOf(tableBytes), kTableCluster, tableBytes))
            .raw(nonResident(0xB0, clustersOf(bitmapBytes_), kBitmapCluster, bitmapBytes_))
            .end());
  }
  int64_t size() const override { return layout_.deviceBytes; }
  bool readAt(int64_t offset, void* buffer, int64_t count) override {
    if (offset < 0 || count < 0 || offset > size() || count > size() - offset) return false;
    *bytesRead_ += count;
    auto* out = static_cast<uint8_t*>(buffer);
    std::memset(out, 0, size_t(count));
    copy(out, offset, count, 0, boot_);
    const int64_t table = kTableCluster * kCluster;
    copy(out, offset, count, table, record0_);
    // The records that lie in the bytes asked for.
    const int64_t first = std::max<int64_t>(0, (offset - table) / kRecordSize);
    for (auto it = layout_.records.lower_bound(first);
         it != layout_.records.end() && table + it->first * kRecordSize < offset + count; ++it)
      copy(out, offset, count, table + it->first * kRecordSize, it->second);
    // Every claimed slot is in use.
    const int64_t bitmap = kBitmapCluster * kCluster;
    const int64_t from = std::max(offset, bitmap),
                  to = std::min(offset + count, bitmap + bitmapBytes_);
    if (from < to) std::memset(out + (from - offset), 0xFF, size_t(to - from));
    return true;
  }

 private:
  static void copy(uint8_t* out, int64_t offset, int64_t count, int64_t at,
                   const std::vector<uint8_t>& bytes) {
    const int64_t from = std::max(offset, at);
    const int64_t to = std::min(offset + count, at + int64_t(bytes.size()));
    if (from < to)
      std::memcpy(out + (from - offset), bytes.data() + (from - at), size_t(to - from));
  }
  const Layout& layout_;
  int64_t* bytesRead_;
  std::vector<uint8_t> boot_, record0_;
  int64_t bitmapBytes_ = 0;
};

// The reader's volume interface over the layout: every open is a volume access of its own,
// as the system's is; the bytes read and the record requests of all of them are counted.
class SparseVolumes : public filelist::VolumeApi {
 public:
  explicit SparseVolumes(const Layout& layout) : layout_(layout) {}
  int64_t bytesRead = 0;
  int recordCalls = 0;

  bool GetVolumeNameForVolumeMountPoint(const QString&, QString& name) override {
    name = "\\\\?\\sparse\\";
    return true;
  }
  bool GetVolumeInformation(const QString&, QString& name) override {
    name = "NTFS";
    return true;
  }
  std::unique_ptr<filelist::VolumeHandle> CreateFile(const QString&) override {
    std::unique_ptr<platform::NtfsVolume> volume =
        platform::NtfsVolume::open(std::make_unique<SparseSource>(layout_, &bytesRead), nullptr);
    if (!volume) return nullptr;
    return std::make_unique<Handle>(std::move(volume), recordCalls);
  }

 private:
  class Handle : public filelist::VolumeHandle {
   public:
    Handle(std::unique_ptr<platform::NtfsVolume> volume, int& calls)
        : volume_(std::move(volume)), calls_(calls) {}
    bool DeviceIoControl(uint32_t code, const void* in, uint32_t inSize, void* out,
                         uint32_t outSize, uint32_t* returned) override {
      if (code == platform::FSCTL_GET_NTFS_FILE_RECORD) ++calls_;
      int error = 0;
      const bool ok = volume_->deviceIoControl(code, in, inSize, out, outSize, returned, &error);
      if (!ok) error_ = uint32_t(error);
      return ok;
    }
    uint32_t GetLastError() const override { return error_; }

   private:
    std::unique_ptr<platform::NtfsVolume> volume_;
    int& calls_;
    uint32_t error_ = 0;
  };
  const Layout& layout_;
};

// The metafiles and the root at 0 to 15, and files named f<number>.pdf in the root at the
// numbers given.
inline void layOutRecords(Layout& layout, int64_t firstFile, int64_t endOfFiles) {
  for (int64_t n = 1; n < 16; ++n)
    layout.records[n] = withUpdateSequence(
        n == 5 ? fake_volume::RecordBuilder().directory().fileName(5, ".").end()
               : fake_volume::RecordBuilder().fileName(5, QString("$meta%1").arg(n)).end());
  for (int64_t n = firstFile; n < endOfFiles; ++n)
    layout.records[n] = withUpdateSequence(
        fake_volume::RecordBuilder().fileName(5, QString("f%1.pdf").arg(n)).end());
}

}  // namespace sparse_ntfs
