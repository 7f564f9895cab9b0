#include "filelist/MftReader.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/classlib/Dialogs.h"
#include "platform/classlib/MessagePump.h"
#include "platform/ntfs/NtfsRecord.h"

namespace filelist {
namespace {

using platform::kFileRecordAnswerHeader;
using platform::ntfs::Attribute;
using platform::ntfs::le32;
using platform::ntfs::le64;
namespace ntfs = platform::ntfs;

constexpr uint32_t kMaxRecordSize = 65536;
// Each buffer holds the answer header, one record and the 15 bytes every read passes beyond it.
constexpr uint32_t kBeyondRecord = kFileRecordAnswerHeader + 15;

// The record inside an answer buffer, bounded by the buffer and by the length answered.
struct RecordView {
  const uint8_t* p = nullptr;
  uint32_t size = 0;
};

RecordView recordOf(const std::vector<uint8_t>& buffer, uint32_t recordSize) {
  if (buffer.size() < kFileRecordAnswerHeader) return {};
  const uint32_t answered = le32(buffer.data() + platform::kFileRecordAnswerLength);
  return {buffer.data() + kFileRecordAnswerHeader,
          std::min({answered, recordSize, uint32_t(buffer.size() - kFileRecordAnswerHeader)})};
}

bool validFileRecord(const RecordView& r) {
  return r.size >= 0x30 && ntfs::hasFileSignature(r.p) && ntfs::firstAttributeOffset(r.p) < 1024 &&
         ntfs::firstAttributeOffset(r.p) < r.size;
}

// The reader steps by the 16-bit length at offset 4, as its record layout gives it (the lenient
// rules): an attribute of length 0 or one that would reach past the record ends the walk as
// the end marker does, and what the attributes before it gave stays.
template <typename Visit>
void walkAttributes(const RecordView& r, Visit&& visit) {
  ntfs::walkAttributes<ntfs::kLenientWalk>(r.p, r.size, std::forward<Visit>(visit));
}

// The sizes an unnamed $DATA attribute gives; false when the attribute is too short.
bool dataSizes(const Attribute& a, TFileID& entry) {
  if (a.length < 9) return false;
  if (a.formCode() == 1) {
    if (a.length < 0x38) return false;
    entry.AllocatedSize = a.allocatedSize();
    entry.DataSize = a.dataSize();
  } else {
    // Any other form byte is read as resident.
    if (a.length < 0x14) return false;
    entry.AllocatedSize = entry.DataSize = a.valueLength();
  }
  return true;
}

}  // namespace

TNTFSVolume::TNTFSVolume(const QString& drive, VolumeApi& api) : api_(api) {
  root_ = (drive.isEmpty() ? QString() : QString(drive.at(0).toUpper())) + ":";
  QString volumeName;
  if (api_.GetVolumeNameForVolumeMountPoint(root_ + "\\", volumeName) && volumeName.size() >= 4) {
    volumeName[2] = '.';
    if (volumeName.endsWith('\\')) volumeName.chop(1);
    devicePath_ = volumeName;
  }
  if (!api_.GetVolumeInformation(root_ + "\\", fileSystemName_)) fileSystemName_.clear();
  if (fileSystemName_ == "NTFS" && !devicePath_.isEmpty()) {
    if (std::unique_ptr<VolumeHandle> handle = api_.CreateFile(devicePath_)) {
      NtfsVolumeData answer;
      uint32_t returned = 0;
      if (handle->DeviceIoControl(platform::FSCTL_GET_NTFS_VOLUME_DATA, nullptr, 0, &answer,
                                  sizeof answer, &returned))
        volumeData_ = answer;
    }
  }
  // A volume that names no usable record size still gets buffers that hold a 1024-byte one.
  uint32_t recordSize = volumeData_.BytesPerFileRecordSegment;
  if (recordSize == 0 || recordSize > kMaxRecordSize) recordSize = 1024;
  peekBuffer_.assign(recordSize + kBeyondRecord, 0);
  parseBuffer_.assign(recordSize + kBeyondRecord, 0);
}

TNTFSVolume::~TNTFSVolume() = default;

bool TNTFSVolume::readRecord(VolumeHandle& handle, uint64_t wanted, std::vector<uint8_t>& buffer,
                             uint64_t& returned) {
  uint32_t bytes = 0;
  // The output room is the record size + 15, as the answer header needs 12 of it.
  const uint32_t room = uint32_t(buffer.size() - kFileRecordAnswerHeader);
  if (!handle.DeviceIoControl(platform::FSCTL_GET_NTFS_FILE_RECORD, &wanted, sizeof wanted,
                              buffer.data(), room, &bytes) ||
      bytes < kFileRecordAnswerHeader)
    return false;
  returned = le64(buffer.data() + platform::kFileRecordAnswerNumber);
  return true;
}

bool TNTFSVolume::lastRecord(uint64_t& last) {
  last = 0;
  if (volumeData_.TotalClusters == 0 || devicePath_.isEmpty() || fileSystemName_ != "NTFS")
    return false;
  const int64_t valid = volumeData_.MftValidDataLength;
  const uint64_t estimate = valid > 0 ? uint64_t(valid / 1024) - (valid >= 1024 ? 1 : 0) : 0;
  std::unique_ptr<VolumeHandle> handle = api_.CreateFile(devicePath_);
  if (!handle) return false;
  uint64_t returned = 0;
  if (!readRecord(*handle, estimate, peekBuffer_, returned)) {
    platform::MessageBoxW(nullptr, QString::number(handle->GetLastError()), "error",
                          platform::MB_OK);
    return false;
  }
  last = returned;
  return true;
}

bool TNTFSVolume::parseBaseRecord(uint64_t wanted, bool reachedThroughBase, TFileID& entry,
                                  bool& directory) {
  const uint32_t recordSize = uint32_t(parseBuffer_.size() - kBeyondRecord);
  uint64_t number = wanted, returned = 0;
  RecordView r;
  // A record reached through a base reference must be a base record itself. A record that
  // was a base record when it was peeked at but names a base now (the volume is live) is
  // followed one step; longer chains are damaged and not listed.
  for (int step = 0;; ++step) {
    if (!readRecord(*walkHandle_, number, parseBuffer_, returned) || returned != number)
      return false;
    r = recordOf(parseBuffer_, recordSize);
    if (!validFileRecord(r)) return false;
    const uint64_t base = ntfs::baseRecord(r.p);
    if (base == 0) break;
    if (step == 1 || reachedThroughBase || base == number) return false;
    number = base;
  }
  directory = (ntfs::recordFlags(r.p) & ntfs::kRecordIsDirectory) != 0;
  entry.ParentRecordNumber = 5;
  entry.Attributes = 0;
  bool haveData = false, haveName = false, haveLongName = false;
  QString& dosName = dosName_;
  dosName.resize(0);  // both keep their room
  entry.Name.resize(0);
  walkAttributes(r, [&](const Attribute& a) {
    if (a.type == ntfs::kStandardInformation) {
      if (const uint8_t* v =
              ntfs::valueAfterHeader(a, ntfs::StandardInformation::kThroughAttributes)) {
        const ntfs::StandardInformation info{v};
        entry.CreationTime = info.creationTime();
        entry.ModificationTime = info.modificationTime();
        entry.LastAccessTime = info.lastAccessTime();
        entry.Attributes |= info.fileAttributes();
      }
    } else if (a.type == ntfs::kFileName) {
      if (const uint8_t* v = ntfs::valueAfterHeader(a, ntfs::FileName::kNameOffset)) {
        const ntfs::FileName fileName{v};
        haveName = true;
        entry.ParentRecordNumber = fileName.parentRecord();
        entry.AllocatedSize = fileName.allocatedSize();
        entry.DataSize = fileName.dataSize();
        entry.Attributes |= fileName.flags();
        const uint32_t units = fileName.nameLength();
        if (ntfs::FileName::kNameOffset + 2 * units <= a.length - ntfs::kResidentHeaderSize) {
          // "\" and the name, written into the text's own room when it has enough: a walk
          // makes a million of these.
          const bool dos = fileName.nameSpace() == ntfs::FileName::kDosNameSpace;
          QString& name = dos ? dosName : entry.Name;
          name.resize(qsizetype(units) + 1);
          name[0] = '\\';
          std::memcpy(name.data() + 1, fileName.name(), 2 * units);
          if (!dos) haveLongName = true;
        }
      }
    } else if (a.type == ntfs::kData && !haveData) {
      haveData = dataSizes(a, entry);
    }
    return true;
  });
  if (!haveData) entry.DataSize = entry.AllocatedSize = 0;
  // A record with DOS names only (never on a consistent volume) is listed by that name.
  if (!haveLongName && !dosName.isEmpty()) entry.Name = dosName;
  if (!haveName || entry.Name.isEmpty())
    entry.Name = "\\$### ID=" + QString::number(wanted) + " ###";
  return true;
}

void TNTFSVolume::readExtensionSizes(uint64_t number, TFileID& entry) {
  const uint32_t recordSize = uint32_t(parseBuffer_.size() - kBeyondRecord);
  uint64_t returned = 0;
  if (!readRecord(*walkHandle_, number, parseBuffer_, returned) || returned != number) return;
  const RecordView r = recordOf(parseBuffer_, recordSize);
  if (!validFileRecord(r)) return;
  walkAttributes(r, [&](const Attribute& a) {
    if (a.type == ntfs::kFileName) {
      if (const uint8_t* v = ntfs::valueAfterHeader(a, ntfs::FileName::kThroughSizes)) {
        const ntfs::FileName fileName{v};
        entry.AllocatedSize = fileName.allocatedSize();
        entry.DataSize = fileName.dataSize();
        return entry.AllocatedSize == 0 || entry.DataSize == 0;
      }
    } else if (a.type == ntfs::kData) {
      dataSizes(a, entry);
      return false;
    }
    return true;
  });
}

void TNTFSVolume::ScanMft(TFileIDs& list, const std::function<void()>& processMessages) {
  const size_t before = list.Items.size();
  WalkMft(
      [&list](uint64_t records) {
        // Room for the whole walk at once (a volume that claims more grows the list as it goes).
        list.Items.reserve(list.Items.size() + size_t(std::min<uint64_t>(records, 1 << 22)));
      },
      [&list](TFileID& entry) { list.Items.push_back(std::move(entry)); }, processMessages);
  std::reverse(list.Items.begin() + qsizetype(before), list.Items.end());
}

void TNTFSVolume::WalkMft(const std::function<void(uint64_t records)>& expect,
                          const std::function<void(TFileID& entry)>& take,
                          const std::function<void()>& processMessages) {
  platform::ThrottledMessagePump pump(std::chrono::milliseconds(10), processMessages);
  uint64_t last = 0;
  const bool haveLast = lastRecord(last);
  if (haveLast) walkHandle_ = api_.CreateFile(devicePath_);
  if (haveLast && walkHandle_) {
    if (expect) expect(last + 1);
    TFileID entry;
    const uint32_t recordSize = uint32_t(peekBuffer_.size() - kBeyondRecord);
    uint64_t wanted = last;
    for (;;) {
      uint64_t returned = 0, base = 0;
      if (readRecord(*walkHandle_, wanted, peekBuffer_, returned)) {
        const RecordView r = recordOf(peekBuffer_, recordSize);
        if (r.size >= ntfs::kBaseReferenceEnd) base = ntfs::baseRecord(r.p);
      } else {
        returned = 0;  // a failed peek answers record 0: the walk ends there
      }
      bool done = false;
      uint64_t next;
      if (returned == wanted) {
        // The name keeps its room for the next record; everything else starts afresh.
        QString name = std::move(entry.Name);
        entry = TFileID();
        entry.Name = std::move(name);
        bool directory = false;
        const uint64_t baseNumber = base != 0 ? base : wanted;
        if (parseBaseRecord(baseNumber, baseNumber != wanted, entry, directory)) {
          entry.RecordNumber = wanted;
          entry.BaseRecordNumber = baseNumber;
          if (wanted != baseNumber) readExtensionSizes(wanted, entry);
          entry.FileKind = baseNumber < 16 ? (baseNumber == 11 ? 6 : 4) : (directory ? 2 : 1);
          take(entry);
        }
        done = wanted == 0;
        next = wanted - 1;
      } else if (returned < wanted) {
        next = returned;
      } else {
        // A volume that answers a higher record than asked for: step down regardless, so the
        // walk always ends.
        done = wanted == 0;
        next = wanted - 1;
      }
      ScanProgress =
          last == 0 ? 100.0 : double(last - (done ? 0 : next + 1)) / double(last) * 100.0;
      pump.tick();
      if (done) break;
      wanted = next;
    }
  }
  walkHandle_.reset();
}

void TNTFSVolume::BuildFullPaths(TFileIDs& list, const std::function<void()>& processMessages) {
  platform::ThrottledMessagePump pump(std::chrono::milliseconds(10), processMessages);
  std::vector<TFileID>& items = list.Items;
  // 0 not yet built, 1 on the chain being built, 2 built.
  std::vector<uint8_t> state(items.size(), 0);
  std::vector<int> chain;
  for (size_t i = 0; i < items.size(); ++i) {
    pump.tick();
    if (state[i] == 2) continue;
    // Climb to the first ancestor whose path is known, the root, or a break in the chain.
    chain.clear();
    QString prefix;
    int at = int(i);
    for (;;) {
      state[size_t(at)] = 1;
      chain.push_back(at);
      const TFileID& entry = items[size_t(at)];
      if (entry.ParentRecordNumber == 5) break;
      const int parent = FindFileIDByRecord(list, int64_t(entry.ParentRecordNumber));
      if (parent >= 0 && state[size_t(parent)] == 2) {
        prefix = items[size_t(parent)].FullPath;
        break;
      }
      if (parent < 0 || state[size_t(parent)] == 1) {
        // A parent missing from the list (deleted or reused during the walk) or a chain that
        // comes back to itself: the files below it go under a nameless root folder, which
        // the list leaves out, instead of getting a path that does not exist.
        prefix = "\\$### ID=" + QString::number(entry.ParentRecordNumber) + " ###";
        break;
      }
      at = parent;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      TFileID& entry = items[size_t(*it)];
      QString path;
      path.reserve(prefix.size() + entry.Name.size());
      path += prefix;
      path += entry.Name;
      entry.FullPath = std::move(path);
      prefix = entry.FullPath;
      state[size_t(*it)] = 2;
    }
  }
}

void TNTFSVolume::StripNamePrefixes(TFileIDs& list) {
  for (TFileID& entry : list.Items)
    if (entry.Name.size() > 1 && entry.Name.startsWith('\\')) entry.Name.remove(0, 1);
}

int TNTFSVolume::FindFileIDByRecord(const TFileIDs& list, int64_t recordNumber) {
  const std::vector<TFileID>& items = list.Items;
  if (items.empty()) return -1;
  if (int64_t(items.back().RecordNumber) == recordNumber) return int(items.size() - 1);
  int64_t low = 0, high = int64_t(items.size()) - 1;
  while (low <= high) {
    const int64_t middle = low + (high - low) / 2;
    const int64_t value = int64_t(items[size_t(middle)].RecordNumber);
    if (value < recordNumber)
      low = middle + 1;
    else if (value > recordNumber)
      high = middle - 1;
    else
      return int(middle);
  }
  return -1;
}

}  // namespace filelist
