#pragma once
// The records of a walk as the drive file list needs them, in little memory: per record its
// number, its parent, its kind and its name, the names packed into one shared arena (each
// UTF-16 unit as the list's UTF-8 writes it). A full path is put together from the parents
// when it is asked for, so no record holds a text of its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filelist/MftReader.h"

namespace filelist {

class DriveRecords {
 public:
  DriveRecords();
  ~DriveRecords();
  DriveRecords(const DriveRecords&) = delete;
  DriveRecords& operator=(const DriveRecords&) = delete;

  // Walks the volume's table (TNTFSVolume::ScanMft) into the records, in ascending record
  // number.
  void Scan(TNTFSVolume& volume, const std::function<void()>& processMessages);
  // One record of a walk, from the highest down: its RecordNumber, ParentRecordNumber,
  // FileKind and Name ("\" + the name, as the reader gives it).
  void append(const TFileID& entry);
  // After the last append: the records in ascending record number.
  void finishWalk();
  // Finds the parent of every record and whether its chain of parents reaches the root. A
  // record whose parent is missing (deleted or reused during the walk) or whose chain comes
  // back to itself has no path on the drive; the reader puts those under a nameless root
  // folder, which the list leaves out.
  void BuildFullPaths(const std::function<void()>& processMessages);

  int32_t Count() const { return int32_t(nodes_.size()); }
  uint64_t recordNumber(int index) const { return nodes_[size_t(index)].record; }
  uint8_t fileKind(int index) const { return uint8_t(nodes_[size_t(index)].name & 0xFF); }
  // After BuildFullPaths: whether the record's chain of parents reaches the root.
  bool reachesRoot(int index) const { return nodes_[size_t(index)].parent & kRooted; }
  // After BuildFullPaths: the path from the root as the reader builds it ("\Daten\a.pdf", the
  // root's own record "\."), in place of what `path` held. Paths asked for one after another
  // in the same folder reuse the folder's path.
  void fullPath(int index, std::u16string& path) const;
  // After BuildFullPaths: the units of that path, for a record whose chain reaches the root
  // (65535 for any longer path), known without putting the path together.
  size_t pathLength(int index) const {
    return size_t((nodes_[size_t(index)].parent >> kLengthShift) & kLengthLimit);
  }
  // After BuildFullPaths, for two records whose chains reach the root: their paths below the
  // deepest folder both lie in, without the "\" that ends that folder ("b c\x.pdf" and
  // "c.pdf" for "\a\b c\x.pdf" and "\a\c.pdf"), each in place of what it held.
  void partsBelowCommonFolder(int a, int b, std::u16string& partA, std::u16string& partB) const;
  // The memory the records hold (their table and the name arena), in bytes.
  size_t bytesHeld() const;

 private:
  // record: the record number. parent: the parent's record number during the walk; from
  // BuildFullPaths on the parent's index (low 32 bits), the length of the path in units (the
  // 16 bits above them) and the flags below. name: the name's place in the
  // arena (upper 40 bits), its length in bytes (16 bits) and the file kind (8 bits).
  struct Node {
    uint64_t record;
    uint64_t parent;
    uint64_t name;
  };
  static constexpr uint64_t kRooted = uint64_t(1) << 62;    // the chain reaches the root
  static constexpr uint64_t kTopLevel = uint64_t(1) << 61;  // the parent is the root (5)
  static constexpr uint64_t kIndexMask = (uint64_t(1) << 32) - 1;
  static constexpr int kLengthShift = 32;
  static constexpr uint64_t kLengthLimit = 0xFFFF;
  int find(uint64_t record) const;
  void appendName(const Node& node, std::u16string& out) const;

  std::vector<Node> nodes_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t blockUsed_ = 0;
  // The folder path last put together and the record it belongs to.
  mutable int64_t cachedFolder_ = -1;
  mutable std::u16string cachedPath_;
  mutable std::vector<int32_t> chain_;
  mutable std::vector<int32_t> otherChain_;
};

}  // namespace filelist
