#include "platform/ntfs/NtfsVolume.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>
#include <map>
#include <utility>
#include <vector>

#include "platform/ntfs/NtfsRecord.h"

namespace platform {
namespace {

using ntfs::Attribute;
using ntfs::le16;
using ntfs::le64;

// The table's own records give the run lists every later read follows, so they are walked by
// the strict rules: a damaged length ends the walk rather than misplace an attribute.
template <typename Visit>
void walkAttributes(const uint8_t* record, int size, Visit&& visit) {
  ntfs::walkAttributes<ntfs::kStrictWalk>(record, uint32_t(size), std::forward<Visit>(visit));
}

constexpr int64_t kChunkBytes =
    256 << 10;  // the table is read in pieces of this size, small enough to stay in the cache
constexpr size_t kCachedChunks = 3;
constexpr size_t kMaxRuns = 1 << 20;
constexpr int64_t kMaxBitmapBytes = 256 << 20;
constexpr uint64_t kMaxClusters = uint64_t(1) << 40;
// In-use slots in a row that are not FILE records, from which on the table is taken as
// damaged beyond reading: a sparse or wiped table would otherwise be read to its claimed end.
constexpr int64_t kLongRunOfNonRecords = 1024;

class FileSource : public VolumeSource {
 public:
  FileSource(int fd, int64_t size) : fd_(fd), size_(size) {}
  ~FileSource() override { ::close(fd_); }
  int64_t size() const override { return size_; }
  bool readAt(int64_t offset, void* buffer, int64_t count) override {
    if (offset < 0 || count < 0 || offset > size_ || count > size_ - offset) return false;
    auto* out = static_cast<char*>(buffer);
    while (count > 0) {
      const ssize_t got = ::pread(fd_, out, size_t(count), offset);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      out += got;
      offset += got;
      count -= got;
    }
    return true;
  }

 private:
  int fd_;
  int64_t size_;
};

struct Run {
  int64_t vcn;     // first cluster of the run inside the stream
  int64_t length;  // clusters
  int64_t lcn;     // first cluster on the volume, -1 for a sparse run
};

// Decodes a mapping-pairs array; stops at the end marker, at anything malformed, or at the
// end of the bytes given. Runs that cannot lie on the volume are kept: reads check them.
void decodeRuns(const uint8_t* p, size_t size, int64_t startVcn, std::vector<Run>& runs) {
  size_t pos = 0;
  int64_t vcn = startVcn, lcn = 0;
  while (pos < size && runs.size() < kMaxRuns) {
    const uint8_t header = p[pos];
    if (header == 0) break;
    const int lengthBytes = header & 0x0F, offsetBytes = header >> 4;
    if (lengthBytes == 0 || lengthBytes > 8 || offsetBytes > 8) break;
    if (pos + 1 + size_t(lengthBytes) + size_t(offsetBytes) > size) break;
    uint64_t length = 0;
    for (int i = 0; i < lengthBytes; ++i) length |= uint64_t(p[pos + 1 + i]) << (8 * i);
    int64_t delta = 0;
    if (offsetBytes > 0) {
      uint64_t raw = 0;
      for (int i = 0; i < offsetBytes; ++i)
        raw |= uint64_t(p[pos + 1 + lengthBytes + i]) << (8 * i);
      if (offsetBytes < 8 && (raw >> (8 * offsetBytes - 1)) & 1)
        raw |= ~uint64_t(0) << (8 * offsetBytes);
      delta = int64_t(raw);
    }
    pos += 1 + size_t(lengthBytes) + size_t(offsetBytes);
    // Streams end below 2^40 clusters, so byte offsets never overflow.
    if (length == 0 || length > kMaxClusters || vcn + int64_t(length) > int64_t(kMaxClusters))
      break;
    int64_t runLcn = -1;
    if (offsetBytes > 0) {
      if (__builtin_add_overflow(lcn, delta, &lcn)) break;
      runLcn = lcn;
    }
    runs.push_back({vcn, int64_t(length), runLcn});
    vcn += int64_t(length);
  }
}

// The run list of a non-resident attribute.
bool nonResidentRuns(const Attribute& a, std::vector<Run>& runs) {
  if (!a.nonResident() || a.length < ntfs::kNonResidentHeaderSize) return false;
  const uint32_t runsOffset = a.runListOffset();
  if (runsOffset < ntfs::kNonResidentHeaderSize || runsOffset >= a.length) return false;
  const int64_t startVcn = a.startVcn();
  if (startVcn < 0) return false;
  decodeRuns(a.p + runsOffset, a.length - runsOffset, startVcn, runs);
  return true;
}

}  // namespace

struct NtfsVolume::State {
  std::unique_ptr<VolumeSource> source;
  NtfsVolumeDataBuffer data;
  int64_t clusterSize = 0;
  int recordSize = 0;
  std::vector<Run> mftRuns;  // sorted by vcn
  int64_t records = 0;
  std::vector<uint8_t> bitmap;

  struct Chunk {
    int64_t first = -1;  // first byte of the piece inside the $MFT data
    std::unique_ptr<uint8_t[]> bytes;
  };
  std::list<Chunk> cache;  // most recently used first

  // Runs of in-use slots that are not FILE records, found shorter than a long run: the highest
  // slot of each, its lowest and how many in-use slots it holds. Each slot is looked at once.
  struct NonRecords {
    int64_t lowest;
    int64_t inUse;
  };
  std::map<int64_t, NonRecords> shortRuns;
  bool ended = false;  // a long run was met: no record is answered any more

  // Reads bytes of a stream given by its runs; what no run maps or what lies outside the
  // device reads as zeros, so a hostile run list only ever yields empty records.
  void readStream(const std::vector<Run>& runs, int64_t offset, uint8_t* out, int64_t count) {
    const int64_t deviceSize = source->size();
    auto it = std::upper_bound(runs.begin(), runs.end(), offset / clusterSize,
                               [](int64_t vcn, const Run& r) { return vcn < r.vcn; });
    if (it != runs.begin()) --it;
    int64_t at = offset;
    const int64_t end = offset + count;
    while (at < end) {
      while (it != runs.end() && (it->vcn + it->length) * clusterSize <= at) ++it;
      if (it == runs.end() || it->vcn * clusterSize > at) {
        // A hole in the mapping: zeros up to the next run.
        const int64_t to = it == runs.end() ? end : std::min(end, it->vcn * clusterSize);
        std::memset(out + (at - offset), 0, size_t(to - at));
        at = to;
        continue;
      }
      const int64_t runStart = it->vcn * clusterSize;  // vcn and length are below 2^40
      const int64_t to = std::min(end, (it->vcn + it->length) * clusterSize);
      const int64_t n = to - at;
      bool read = false;
      if (it->lcn >= 0 && it->lcn <= deviceSize / clusterSize) {
        const int64_t deviceOffset = it->lcn * clusterSize + (at - runStart);
        if (deviceOffset <= deviceSize && n <= deviceSize - deviceOffset)
          read = source->readAt(deviceOffset, out + (at - offset), n);
      }
      if (!read) std::memset(out + (at - offset), 0, size_t(n));
      at = to;
    }
  }

  const uint8_t* rawRecord(int64_t number) {
    const int64_t byteOffset = number * recordSize;
    const int64_t first = byteOffset / kChunkBytes * kChunkBytes;
    auto hit =
        std::find_if(cache.begin(), cache.end(), [&](const Chunk& c) { return c.first == first; });
    if (hit == cache.end()) {
      // The buffers are allocated once and reused: fresh memory for every piece would cost
      // more than reading it.
      Chunk chunk;
      if (cache.size() >= kCachedChunks) {
        chunk = std::move(cache.back());
        cache.pop_back();
      } else {
        chunk.bytes.reset(new uint8_t[size_t(kChunkBytes)]);
      }
      chunk.first = first;
      const int64_t length = std::min(kChunkBytes, records * recordSize - first);
      readStream(mftRuns, first, chunk.bytes.get(), length);
      cache.push_front(std::move(chunk));
    } else if (hit != cache.begin()) {
      cache.splice(cache.begin(), cache, hit);
    }
    return cache.front().bytes.get() + (byteOffset - first);
  }

  // Whether the in-use slots from `number` (not a FILE record) down to the next FILE record
  // are a long run.
  bool beginsLongRun(int64_t number) {
    const auto known = shortRuns.lower_bound(number);
    if (known != shortRuns.end() && known->second.lowest <= number) return false;
    int64_t run = 0, lowest = number;
    for (int64_t at = number; at >= 0 && run < kLongRunOfNonRecords;) {
      const auto below = shortRuns.find(at);
      if (below != shortRuns.end()) {
        // A run found before, which ends at a FILE record: this one ends there too.
        run += below->second.inUse;
        lowest = below->second.lowest;
        shortRuns.erase(below);
        break;
      }
      if (ntfs::hasFileSignature(rawRecord(at))) break;
      ++run;
      lowest = at;
      at = inUseAtOrBelow(at - 1);
    }
    if (run >= kLongRunOfNonRecords) return true;
    shortRuns[number] = {lowest, run};
    return false;
  }

  bool inUse(int64_t number) const {
    if (number < 0 || number >= records) return false;
    const size_t byte = size_t(number / 8);
    return byte < bitmap.size() && (bitmap[byte] >> (number % 8)) & 1;
  }

  // The highest in-use record at or below number, -1 when there is none.
  int64_t inUseAtOrBelow(int64_t number) const {
    number = std::min({number, records - 1, int64_t(bitmap.size()) * 8 - 1});
    while (number >= 0) {
      const size_t byte = size_t(number / 8);
      if (byte < bitmap.size()) {
        const uint8_t bits = bitmap[byte] & uint8_t(0xFF >> (7 - number % 8));
        if (bits) return int64_t(byte) * 8 + (31 - __builtin_clz(bits));
      }
      number = int64_t(byte) * 8 - 1;
      // Skip whole words of free records.
      while (number >= 63 && size_t(number / 8) < bitmap.size() && number % 64 == 63) {
        uint64_t word;
        std::memcpy(&word, bitmap.data() + (number - 63) / 8, 8);
        if (word) break;
        number -= 64;
      }
    }
    return -1;
  }
};

NtfsVolume::NtfsVolume(std::unique_ptr<State> state) : state_(std::move(state)) {}
NtfsVolume::~NtfsVolume() = default;

std::unique_ptr<NtfsVolume> NtfsVolume::openDevice(const QString& hostPath, int* error) {
  const int fd = ::open(QFile::encodeName(hostPath).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error)
      *error = (errno == EACCES || errno == EPERM) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  return openDescriptor(fd, error);
}

std::unique_ptr<NtfsVolume> NtfsVolume::openDescriptor(int fd, int* error) {
  struct stat st {};
  int64_t size = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    size = st.st_size;
  else if (::fstat(fd, &st) == 0 && S_ISBLK(st.st_mode))
    size = ::lseek(fd, 0, SEEK_END);
  if (size < 0) {
    ::close(fd);
    if (error) *error = ERROR_UNRECOGNIZED_VOLUME;
    return nullptr;
  }
  return open(std::make_unique<FileSource>(fd, size), error);
}

std::unique_ptr<NtfsVolume> NtfsVolume::open(std::unique_ptr<VolumeSource> source, int* error) {
  auto fail = [&](int code) -> std::unique_ptr<NtfsVolume> {
    if (error) *error = code;
    return nullptr;
  };
  uint8_t boot[512];
  if (!source || source->size() < int64_t(sizeof boot) || !source->readAt(0, boot, sizeof boot))
    return fail(ERROR_UNRECOGNIZED_VOLUME);
  if (!ntfs::isNtfsBootSector(boot)) return fail(ERROR_UNRECOGNIZED_VOLUME);
  const int bytesPerSector = le16(boot + 0x0B);
  if (bytesPerSector < 256 || bytesPerSector > 4096 || (bytesPerSector & (bytesPerSector - 1)))
    return fail(ERROR_UNRECOGNIZED_VOLUME);
  const uint8_t spcRaw = boot[0x0D];
  const int64_t sectorsPerCluster =
      spcRaw <= 0x80 ? spcRaw : (spcRaw >= 0xEC ? (int64_t(1) << (256 - spcRaw)) : 0);
  if (sectorsPerCluster == 0 || (sectorsPerCluster & (sectorsPerCluster - 1)))
    return fail(ERROR_UNRECOGNIZED_VOLUME);
  const int64_t clusterSize = bytesPerSector * sectorsPerCluster;
  if (clusterSize > (int64_t(2) << 20)) return fail(ERROR_UNRECOGNIZED_VOLUME);
  const int8_t cpr = int8_t(boot[0x40]);
  int64_t recordSize =
      cpr > 0 ? cpr * clusterSize : (cpr >= -31 && cpr < 0 ? int64_t(1) << -cpr : 0);
  if (recordSize < ntfs::kUpdateSequenceStride || recordSize > 65536 ||
      (recordSize & (recordSize - 1)))
    return fail(ERROR_UNRECOGNIZED_VOLUME);

  auto state = std::make_unique<State>();
  State& s = *state;
  s.clusterSize = clusterSize;
  s.recordSize = int(recordSize);
  const int64_t totalSectors = int64_t(le64(boot + 0x28));
  const int64_t mftLcn = int64_t(le64(boot + 0x30));
  const int64_t deviceSize = source->size();
  if (totalSectors <= 0 || mftLcn < 0 || mftLcn > deviceSize / clusterSize)
    return fail(ERROR_UNRECOGNIZED_VOLUME);

  std::vector<uint8_t> record(static_cast<size_t>(recordSize));
  if (mftLcn * clusterSize > deviceSize - recordSize ||
      !source->readAt(mftLcn * clusterSize, record.data(), recordSize) ||
      !ntfs::hasFileSignature(record.data()) ||
      !ntfs::applyUpdateSequence(record.data(), int(recordSize)))
    return fail(ERROR_UNRECOGNIZED_VOLUME);
  s.source = std::move(source);

  int64_t dataSize = 0, initializedSize = 0;
  bool haveData = false;
  std::vector<Run> bitmapRuns;
  const uint8_t* residentBitmap = nullptr;
  uint32_t residentBitmapLength = 0;
  int64_t bitmapSize = 0;
  std::vector<uint8_t> attributeList;
  // Record 0 itself: its $DATA (the first extent of the table), its $BITMAP and, on a
  // fragmented table, the attribute list that names the records holding further extents.
  walkAttributes(record.data(), int(recordSize), [&](const Attribute& a) {
    if (a.type == ntfs::kData && a.unnamed() && a.nonResident() && !haveData) {
      if (nonResidentRuns(a, s.mftRuns)) {
        haveData = true;
        dataSize = int64_t(a.dataSize());
        initializedSize = int64_t(a.initializedSize());
      }
    } else if (a.type == ntfs::kBitmap && a.unnamed()) {
      if (a.nonResident()) {
        if (bitmapRuns.empty() && nonResidentRuns(a, bitmapRuns))
          bitmapSize = int64_t(a.dataSize());
      } else {
        ntfs::residentValue(a, residentBitmap, residentBitmapLength);
      }
    } else if (a.type == ntfs::kAttributeList) {
      const uint8_t* value;
      uint32_t length;
      if (ntfs::residentValue(a, value, length)) {
        attributeList.assign(value, value + length);
      } else if (a.nonResident()) {
        std::vector<Run> runs;
        const int64_t size = std::min<int64_t>(int64_t(a.dataSize()), 1 << 20);
        if (nonResidentRuns(a, runs) && size > 0) {
          attributeList.resize(size_t(size));
          s.readStream(runs, 0, attributeList.data(), size);
        }
      }
    }
    return true;
  });
  // The residentBitmap pointer points into record, which lives until the end of open.
  if (!haveData || dataSize <= 0) return fail(ERROR_UNRECOGNIZED_VOLUME);
  std::vector<uint8_t> bitmapCopy;
  if (residentBitmap) bitmapCopy.assign(residentBitmap, residentBitmap + residentBitmapLength);

  // Further extents of the table's $DATA, each in the record the attribute list names. They
  // are read through the extents known so far, lowest first, as the table is laid out.
  for (size_t pos = 0; pos + ntfs::AttributeListEntry::kMinimumLength <= attributeList.size();) {
    const ntfs::AttributeListEntry e{attributeList.data() + pos};
    const uint16_t length = e.length();
    if (length < ntfs::AttributeListEntry::kMinimumLength || pos + length > attributeList.size())
      break;
    const uint64_t reference = e.record();
    if (e.type() == ntfs::kData && e.nameLength() == 0 && reference != 0 &&
        s.mftRuns.size() < kMaxRuns) {
      const int64_t startVcn = e.startVcn();
      std::vector<uint8_t> extension(static_cast<size_t>(recordSize));
      if (int64_t(reference) <= (int64_t(1) << 40)) {
        s.readStream(s.mftRuns, int64_t(reference) * recordSize, extension.data(), recordSize);
        if (ntfs::hasFileSignature(extension.data()) &&
            ntfs::applyUpdateSequence(extension.data(), int(recordSize))) {
          walkAttributes(extension.data(), int(recordSize), [&](const Attribute& a) {
            if (a.type == ntfs::kData && a.unnamed() && a.nonResident() &&
                a.length >= ntfs::kNonResidentHeaderSize && a.startVcn() == startVcn &&
                startVcn > 0) {
              std::vector<Run> more;
              nonResidentRuns(a, more);
              // Only extents that continue the table in order are taken.
              for (const Run& r : more)
                if (s.mftRuns.empty() || r.vcn >= s.mftRuns.back().vcn + s.mftRuns.back().length)
                  s.mftRuns.push_back(r);
              return false;
            }
            return true;
          });
        }
      }
    }
    pos += length;
  }

  // How many records the table holds: never more than its initialised data, its runs, the
  // device and the volume its boot sector describes can carry.
  int64_t mapped = 0;
  for (const Run& r : s.mftRuns) mapped = std::max(mapped, r.vcn + r.length);
  int64_t volumeSize = 0;
  if (__builtin_mul_overflow(totalSectors, int64_t(bytesPerSector), &volumeSize))
    volumeSize = INT64_MAX;
  int64_t usable = std::min({dataSize, initializedSize, deviceSize, volumeSize});
  usable = std::min(usable, mapped * clusterSize);
  s.records = std::max<int64_t>(usable, 0) / recordSize;
  if (s.records <= 0) return fail(ERROR_UNRECOGNIZED_VOLUME);

  const int64_t wantedBitmap = (s.records + 7) / 8;
  if (!bitmapCopy.empty()) {
    s.bitmap = std::move(bitmapCopy);
    s.bitmap.resize(size_t(std::min<int64_t>(int64_t(s.bitmap.size()), wantedBitmap)));
  } else if (!bitmapRuns.empty()) {
    const int64_t size = std::min({bitmapSize, wantedBitmap, kMaxBitmapBytes});
    if (size > 0) {
      s.bitmap.resize(size_t(size));
      s.readStream(bitmapRuns, 0, s.bitmap.data(), size);
    }
  }

  NtfsVolumeDataBuffer& d = s.data;
  d.VolumeSerialNumber = int64_t(le64(boot + 0x48));
  d.NumberSectors = totalSectors;
  d.TotalClusters = totalSectors / sectorsPerCluster;
  d.BytesPerSector = uint32_t(bytesPerSector);
  d.BytesPerCluster = uint32_t(clusterSize);
  d.BytesPerFileRecordSegment = uint32_t(recordSize);
  d.ClustersPerFileRecordSegment = uint32_t(recordSize / clusterSize);
  d.MftValidDataLength = s.records * recordSize;
  d.MftStartLcn = mftLcn;
  d.Mft2StartLcn = int64_t(le64(boot + 0x38));
  if (s.mftRuns.size() > 1)
    std::sort(s.mftRuns.begin(), s.mftRuns.end(),
              [](const Run& a, const Run& b) { return a.vcn < b.vcn; });
  return std::unique_ptr<NtfsVolume>(new NtfsVolume(std::move(state)));
}

bool NtfsVolume::deviceIoControl(uint32_t code, const void* in, uint32_t inSize, void* out,
                                 uint32_t outSize, uint32_t* bytesReturned, int* error) {
  State& s = *state_;
  auto fail = [&](int number) {
    if (error) *error = number;
    if (bytesReturned) *bytesReturned = 0;
    return false;
  };
  if (code == FSCTL_GET_NTFS_VOLUME_DATA) {
    if (!out || outSize < sizeof(NtfsVolumeDataBuffer)) return fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(out, &s.data, sizeof s.data);
    if (bytesReturned) *bytesReturned = sizeof s.data;
    return true;
  }
  if (code != FSCTL_GET_NTFS_FILE_RECORD) return fail(ERROR_INVALID_FUNCTION);
  if (!in || inSize < 8) return fail(ERROR_INVALID_PARAMETER);
  if (!out || outSize < kFileRecordAnswerHeader + uint32_t(s.recordSize))
    return fail(ERROR_INSUFFICIENT_BUFFER);
  // A table that holds a long run of slots in use that are no FILE records is damaged beyond
  // reading (a sparse or wiped table); it is not read any further.
  if (s.ended) return fail(ERROR_FILE_CORRUPT);
  int64_t wanted;
  std::memcpy(&wanted, in, 8);
  if (wanted < 0) wanted = INT64_MAX;
  const int64_t number = s.inUseAtOrBelow(wanted);
  if (number < 0) return fail(ERROR_INVALID_PARAMETER);
  auto* answer = static_cast<uint8_t*>(out);
  uint8_t* record = answer + kFileRecordAnswerHeader;
  std::memcpy(record, s.rawRecord(number), size_t(s.recordSize));
  if (!ntfs::hasFileSignature(record) && s.beginsLongRun(number)) {
    s.ended = true;
    return fail(ERROR_FILE_CORRUPT);
  }
  // A record whose sectors do not agree is handed out marked as bad, as the file system does.
  if (ntfs::hasFileSignature(record) && !ntfs::applyUpdateSequence(record, s.recordSize))
    std::memcpy(record, "BAAD", 4);
  const uint64_t returned = uint64_t(number);
  const uint32_t length = uint32_t(s.recordSize);
  std::memcpy(answer + kFileRecordAnswerNumber, &returned, 8);
  std::memcpy(answer + kFileRecordAnswerLength, &length, 4);
  if (bytesReturned) *bytesReturned = kFileRecordAnswerHeader + length;
  return true;
}

const NtfsVolumeDataBuffer& NtfsVolume::volumeData() const {
  return state_->data;
}
int64_t NtfsVolume::recordCount() const {
  return state_->records;
}
bool NtfsVolume::recordInUse(int64_t number) const {
  return state_->inUse(number);
}

bool hasNtfsBootSector(const QString& hostPath) {
  const int fd = ::open(QFile::encodeName(hostPath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool ok = hasNtfsBootSector(fd);
  ::close(fd);
  return ok;
}

bool hasNtfsBootSector(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) return false;
  uint8_t boot[512];
  return ::pread(fd, boot, sizeof boot, 0) == ssize_t(sizeof boot) && ntfs::isNtfsBootSector(boot);
}

}  // namespace platform
