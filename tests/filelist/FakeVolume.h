/*
 * Serves a reader with NTFS file records that a test assembles byte by byte, in place of a real
 * volume. RecordBuilder lays out one record at a time: each attribute call appends at a cursor,
 * and end() writes the end marker and the used size. A test puts the finished records into
 * FakeVolume::records, keyed by record number. CreateFile then hands out a FakeHandle that answers
 * the volume-data code from a copy and every other code as a record request against a reference to
 * that map. The map must be filled before the open, and it must outlive every handle. Counters is
 * shared by reference, so the counts can be read after the reader has dropped its handle.
 */
#pragma once
// A volume for the reader that answers the two NTFS control codes from records the test
// builds, exactly as the file system answers: the wanted record when it is in use, else the
// nearest in-use record below it.
#include <QString>
#include <cstring>
#include <map>
#include <vector>

#include "filelist/MftReader.h"

namespace fake_volume {

// Builds one FILE record attribute by attribute.
class RecordBuilder {
 public:
  // Starts from a zeroed buffer of the given size with the signature, first-attribute offset 0x38
  // and flag word 1. The cursor at_ starts at 0x38, and each attribute call writes there and moves
  // it on.
  explicit RecordBuilder(uint32_t size = 1024) : bytes_(size, 0) {
    std::memcpy(bytes_.data(), "FILE", 4);
    put16(0x14, 0x38);  // first attribute
    put16(0x16, 0x01);  // in use
    at_ = 0x38;
  }
  // Sets the flag word to 3, which keeps the in-use bit 0x01 set by the constructor and adds bit
  // 0x02.
  RecordBuilder& directory() {
    put16(0x16, 0x03);
    return *this;
  }
  RecordBuilder& base(uint64_t reference) {
    put64(0x20, reference);
    return *this;
  }
  // Moves both the header field and the cursor, so later attributes start at the new offset. An
  // offset near or past the end makes raw() and attributeHeader() skip their writes but still
  // advance.
  RecordBuilder& firstAttributeAt(uint16_t offset) {
    put16(0x14, offset);
    at_ = offset;
    return *this;
  }
  RecordBuilder& signature(const char* four) {
    std::memcpy(bytes_.data(), four, 4);
    return *this;
  }
  // The 0x48-byte value holds the three times at 0, 8 and 0x18 and the attribute word at 0x20;
  // bytes 0x10 to 0x17 stay zero.
  RecordBuilder& standardInformation(int64_t created, int64_t modified, int64_t accessed,
                                     uint32_t attributes) {
    std::vector<uint8_t> v(0x48, 0);
    std::memcpy(v.data(), &created, 8);
    std::memcpy(v.data() + 8, &modified, 8);
    std::memcpy(v.data() + 0x18, &accessed, 8);
    std::memcpy(v.data() + 0x20, &attributes, 4);
    return resident(0x10, v);
  }
  // The value is 0x42 bytes plus two per UTF-16 unit. For "d16.pdf" that is 80 bytes, which
  // resident() pads to a 104-byte attribute.
  RecordBuilder& fileName(uint64_t parent, const QString& name, uint8_t nameSpace = 1,
                          uint64_t allocated = 0, uint64_t real = 0, uint32_t flags = 0) {
    std::vector<uint8_t> v(0x42 + 2 * size_t(name.size()), 0);
    // With parent 5 this stores 0x0003000000000005, so a reader that does not keep only the low 48
    // bits gets a parent that matches no record.
    const uint64_t reference = parent | (uint64_t(3) << 48);  // a sequence number to drop
    std::memcpy(v.data(), &reference, 8);
    std::memcpy(v.data() + 0x28, &allocated, 8);
    std::memcpy(v.data() + 0x30, &real, 8);
    std::memcpy(v.data() + 0x38, &flags, 4);
    v[0x40] = uint8_t(name.size());
    v[0x41] = nameSpace;
    std::memcpy(v.data() + 0x42, name.utf16(), 2 * size_t(name.size()));
    return resident(0x30, v);
  }
  RecordBuilder& residentData(uint32_t length) {
    return resident(0x80, std::vector<uint8_t>(length, 'd'));
  }
  // A 0x48-byte header with byte 8 set to 1, allocated size at 0x28 and real size at 0x30 and
  // 0x38; the remaining bytes are left zero.
  RecordBuilder& nonResidentData(uint64_t allocated, uint64_t real) {
    std::vector<uint8_t> a(0x48, 0);
    const uint32_t type = 0x80, length = 0x48;
    std::memcpy(a.data(), &type, 4);
    std::memcpy(a.data() + 4, &length, 4);
    a[8] = 1;
    std::memcpy(a.data() + 0x28, &allocated, 8);
    std::memcpy(a.data() + 0x30, &real, 8);
    std::memcpy(a.data() + 0x38, &real, 8);
    return raw(a);
  }
  // An attribute header with any length, for records that lie.
  RecordBuilder& attributeHeader(uint32_t type, uint32_t length) {
    // Writes the type and length only when the 8 header bytes fit, but moves the cursor either
    // way. A length of 0 still advances by 8.
    if (at_ + 8 <= bytes_.size()) {
      put32(at_, type);
      put32(at_ + 4, length);
    }
    at_ += length == 0 ? 8 : length;
    return *this;
  }
  RecordBuilder& raw(const std::vector<uint8_t>& attribute) {
    // Copies only when the whole attribute fits; the cursor advances regardless, so end() clamps
    // its used size to the buffer.
    if (at_ + attribute.size() <= bytes_.size())
      std::memcpy(bytes_.data() + at_, attribute.data(), attribute.size());
    at_ += uint32_t(attribute.size());
    return *this;
  }
  std::vector<uint8_t> end() {
    // The used size is the cursor plus 8, capped at the record size. A record with no attributes
    // ends its marker at 0x38 and reports 0x40.
    if (at_ + 4 <= bytes_.size()) put32(at_, 0xFFFFFFFF);
    put32(0x18, std::min<uint32_t>(at_ + 8, uint32_t(bytes_.size())));
    return bytes_;
  }

 private:
  RecordBuilder& resident(uint32_t type, const std::vector<uint8_t>& value) {
    // The 24-byte header is followed by the value, and the total is rounded up to 8. A 0x48-byte
    // value gives (24 + 72 + 7) / 8 * 8 = 96. The value length goes at 0x10 and the value offset
    // 24 at 0x14.
    std::vector<uint8_t> a((24 + value.size() + 7) / 8 * 8, 0);
    const uint32_t length = uint32_t(a.size()), valueLength = uint32_t(value.size());
    std::memcpy(a.data(), &type, 4);
    std::memcpy(a.data() + 4, &length, 4);
    std::memcpy(a.data() + 0x10, &valueLength, 4);
    a[0x14] = 24;
    if (!value.empty()) std::memcpy(a.data() + 24, value.data(), value.size());
    return raw(a);
  }
  void put16(size_t at, uint16_t v) { std::memcpy(bytes_.data() + at, &v, 2); }
  void put32(size_t at, uint32_t v) { std::memcpy(bytes_.data() + at, &v, 4); }
  void put64(size_t at, uint64_t v) { std::memcpy(bytes_.data() + at, &v, 8); }
  std::vector<uint8_t> bytes_;
  uint32_t at_;
};

// Owned by FakeVolume and shared by reference with each handle it opens, so the counts add up over
// all opens.
struct Counters {
  int opens = 0;
  int recordCalls = 0;
};

class FakeHandle : public filelist::VolumeHandle {
 public:
  // records_ binds to the volume's map without copying it, so records added after the open are
  // still seen; data_ is a copy taken at open.
  FakeHandle(const std::map<uint64_t, std::vector<uint8_t>>& records,
             const filelist::NtfsVolumeData& data, Counters& counters, bool answerHigher,
             uint32_t failWithError)
      : records_(records),
        data_(data),
        counters_(counters),
        answerHigher_(answerHigher),
        failWithError_(failWithError) {}
  // The volume-data code is answered without being counted. Any other code, whatever its value,
  // counts as a record request and is answered from the record map.
  bool DeviceIoControl(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                       uint32_t* bytesReturned) override {
    if (code == platform::FSCTL_GET_NTFS_VOLUME_DATA) {
      if (outSize < sizeof data_) return fail(122);
      std::memcpy(out, &data_, sizeof data_);
      *bytesReturned = sizeof data_;
      return true;
    }
    ++counters_.recordCalls;
    // When failRecordsWithError is set, every record request fails with that error after being
    // counted.
    if (failWithError_) return fail(failWithError_);
    if (inSize < 8) return fail(87);
    uint64_t wanted;
    std::memcpy(&wanted, in, 8);
    // upper_bound finds the first record above the one wanted. Stepping back gives the highest
    // record at or below it: with records 5 and 16 to 69, a request for 10 answers 5. A request
    // below 5 finds begin() and fails with 87.
    auto it = records_.upper_bound(wanted);
    // With answerHigher set and a higher record present, that higher record is returned instead;
    // when none is higher, the request falls back to the one below.
    if (answerHigher_ && it != records_.end()) {
      // answers a record above the wanted one
    } else {
      if (it == records_.begin()) return fail(87);
      --it;
    }
    const std::vector<uint8_t>& record = it->second;
    // The answer is an 8-byte record number and a 4-byte length, followed by the record bytes, so
    // it needs 12 + size bytes of output.
    if (outSize < 12 + record.size()) return fail(122);
    const uint64_t number = it->first;
    const uint32_t length = uint32_t(record.size());
    std::memcpy(out, &number, 8);
    std::memcpy(static_cast<uint8_t*>(out) + 8, &length, 4);
    if (!record.empty()) std::memcpy(static_cast<uint8_t*>(out) + 12, record.data(), record.size());
    *bytesReturned = 12 + length;
    return true;
  }
  // Reports the error of the last failed call; a successful call leaves it unchanged.
  uint32_t GetLastError() const override { return error_; }

 private:
  bool fail(uint32_t error) {
    error_ = error;
    return false;
  }
  const std::map<uint64_t, std::vector<uint8_t>>& records_;
  filelist::NtfsVolumeData data_;
  Counters& counters_;
  bool answerHigher_;
  uint32_t failWithError_;
  uint32_t error_ = 0;
};

// The tests set these public fields before the reader opens the volume.
class FakeVolume : public filelist::VolumeApi {
 public:
  std::map<uint64_t, std::vector<uint8_t>> records;
  QString fileSystem = "NTFS";
  bool hasDevice = true;
  bool answerHigher = false;
  uint32_t failRecordsWithError = 0;
  uint32_t recordSize = 1024;
  Counters counters;

  bool GetVolumeNameForVolumeMountPoint(const QString&, QString& volumeName) override {
    if (!hasDevice) return false;
    volumeName = "\\\\?\\Volume{fake}\\";
    return true;
  }
  // An empty fileSystem returns false and hands back the empty name.
  bool GetVolumeInformation(const QString&, QString& fileSystemName) override {
    fileSystemName = fileSystem;
    return !fileSystem.isEmpty();
  }
  std::unique_ptr<filelist::VolumeHandle> CreateFile(const QString& devicePath) override {
    // Only the volume name without its "\\?\" prefix and trailing backslash, in the "\\.\" form,
    // opens a handle; each such open is counted.
    if (devicePath != "\\\\.\\Volume{fake}") return nullptr;
    ++counters.opens;
    filelist::NtfsVolumeData data;
    data.TotalClusters = 1000;
    data.BytesPerFileRecordSegment = recordSize;
    // The length is (highest record number + 1) * 1024: records up to 69 give 71680; an empty map
    // gives 0.
    data.MftValidDataLength = records.empty() ? 0 : int64_t(records.rbegin()->first + 1) * 1024;
    return std::make_unique<FakeHandle>(records, data, counters, answerHigher,
                                        failRecordsWithError);
  }
};

}  // namespace fake_volume
