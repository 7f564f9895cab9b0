#pragma once
// The NTFS master-file-table reader: every in-use file record of a volume, fetched one by one
// with FSCTL_GET_NTFS_FILE_RECORD from the highest down to record 0, with name, parent, kind,
// attributes, sizes and times, and the full path of each record built from the parents.
// Records are parsed as the volume returns them: no run lists, no fix-ups here.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "filelist/VolumeAccess.h"
#include "platform/ntfs/NtfsControlCodes.h"

namespace filelist {

// One record of the list.
struct TFileID {
  uint64_t RecordNumber = 0;
  uint64_t BaseRecordNumber = 0;    // == RecordNumber for a base record
  uint64_t ParentRecordNumber = 5;  // 48-bit; 5 (the root) without $FILE_NAME
  QString Name;          // "\" + file name while paths are built, then the file name alone
  QString FullPath;      // "\Daten\Bericht.pdf"; the root itself "\."
  uint8_t FileKind = 0;  // 1 file, 2 directory, 4 metafile (records 0-15 but 11), 6 record 11
  uint32_t Attributes = 0;
  uint64_t DataSize = 0;
  uint64_t AllocatedSize = 0;
  int64_t CreationTime = 0;
  int64_t ModificationTime = 0;
  int64_t LastAccessTime = 0;
};

// The record list; it owns its entries.
class TFileIDs {
 public:
  std::vector<TFileID> Items;
  int32_t Count() const { return int32_t(Items.size()); }
};

// NTFS_VOLUME_DATA_BUFFER as the volume answers it (96 bytes).
using NtfsVolumeData = platform::NtfsVolumeDataBuffer;

class TNTFSVolume {
 public:
  // drive: its first character is the letter ("E:\", "e").
  explicit TNTFSVolume(const QString& drive, VolumeApi& api = systemVolumeApi());
  ~TNTFSVolume();

  QString root() const { return root_; }              // "E:"
  QString devicePath() const { return devicePath_; }  // "\\.\..." or empty
  QString fileSystemName() const { return fileSystemName_; }
  const NtfsVolumeData& volumeData() const { return volumeData_; }

  // Walks all in-use records from the top down and leaves them in ascending record order.
  // processMessages is called while the walk runs (the windows stay alive).
  void ScanMft(TFileIDs& list, const std::function<void()>& processMessages);
  // The same walk, handing every entry to `take` as it is read, from the highest record down
  // (the entry is reused for the next record once `take` returns); `expect` is told first how
  // many records the walk may bring at most.
  void WalkMft(const std::function<void(uint64_t records)>& expect,
               const std::function<void(TFileID& entry)>& take,
               const std::function<void()>& processMessages);
  void BuildFullPaths(TFileIDs& list, const std::function<void()>& processMessages);
  static void StripNamePrefixes(TFileIDs& list);
  static int FindFileIDByRecord(const TFileIDs& list, int64_t recordNumber);

  // 0 to 100: how far the walk has come; read at any time during ScanMft.
  double ScanProgress = 0;

 private:
  bool lastRecord(uint64_t& last);
  bool readRecord(VolumeHandle& handle, uint64_t wanted, std::vector<uint8_t>& buffer,
                  uint64_t& returned);
  bool parseBaseRecord(uint64_t wanted, bool reachedThroughBase, TFileID& entry, bool& directory);
  void readExtensionSizes(uint64_t number, TFileID& entry);

  VolumeApi& api_;
  QString root_;
  QString devicePath_;
  QString fileSystemName_;
  NtfsVolumeData volumeData_;
  std::vector<uint8_t> peekBuffer_;
  std::vector<uint8_t> parseBuffer_;
  QString dosName_;  // reused: a walk meets a DOS name in most records of a Windows drive
  std::unique_ptr<VolumeHandle> walkHandle_;
};

}  // namespace filelist
