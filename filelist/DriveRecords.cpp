#include "filelist/DriveRecords.h"

#include <algorithm>
#include <chrono>

#include "filelist/RecordIndex.h"
#include "platform/classlib/MessagePump.h"
#include "platform/text/UnicodeUnit.h"

namespace filelist {
namespace {

constexpr size_t kBlock = 1 << 20;  // the arena grows by blocks of this size
constexpr uint64_t kDone = uint64_t(1) << 60;
constexpr uint64_t kOnChain = uint64_t(1) << 59;
constexpr uint64_t kMissing = uint64_t(1) << 58;

// The list's UTF-8 of a name back to its UTF-16 units: every unit was encoded by itself.
void decodeUnits(const char* bytes, size_t size, std::u16string& out) {
  const size_t start = out.size();
  out.resize(start + size);  // never more units than bytes
  char16_t* to = out.data() + start;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes);
  const uint8_t* end = p + size;
  while (p < end) {
    const uint8_t b = *p;
    if (b < 0x80) {
      *to++ = char16_t(b);
      ++p;
    } else if (b < 0xE0) {
      *to++ = char16_t(((b & 0x1F) << 6) | (p[1] & 0x3F));
      p += 2;
    } else {
      *to++ = char16_t(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
      p += 3;
    }
  }
  out.resize(size_t(to - out.data()));
}

// The UTF-16 units of a name in the list's UTF-8: one for every byte that does not continue
// a unit.
uint64_t unitsOf(const char* bytes, size_t size) {
  uint64_t units = 0;
  for (size_t i = 0; i < size; ++i) units += (uint8_t(bytes[i]) & 0xC0) != 0x80;
  return units;
}

}  // namespace

DriveRecords::DriveRecords() = default;
DriveRecords::~DriveRecords() = default;

void DriveRecords::Scan(TNTFSVolume& volume, const std::function<void()>& processMessages) {
  volume.WalkMft(
      [this](uint64_t records) {
        // Room for the whole walk at once; pages that stay unused are never touched.
        nodes_.reserve(nodes_.size() + size_t(std::min<uint64_t>(records, 1 << 22)));
      },
      [this](TFileID& entry) { append(entry); }, processMessages);
  finishWalk();
}

void DriveRecords::append(const TFileID& entry) {
  const auto* units = reinterpret_cast<const char16_t*>(entry.Name.constData());
  const size_t count = size_t(std::min<qsizetype>(entry.Name.size(), 0xFFFF / 3));
  const size_t room = 3 * count;
  if (blocks_.empty() || kBlock - blockUsed_ < room) {
    blocks_.emplace_back(new char[kBlock]);
    blockUsed_ = 0;
  }
  const size_t size = size_t(
      platform::encodeUtf8Units(units, qsizetype(count), blocks_.back().get() + blockUsed_, true));
  const uint64_t place = uint64_t(blocks_.size() - 1) * kBlock + blockUsed_;
  blockUsed_ += size;
  nodes_.push_back({entry.RecordNumber, entry.ParentRecordNumber,
                    (place << 24) | (uint64_t(size) << 8) | entry.FileKind});
}

void DriveRecords::finishWalk() {
  std::reverse(nodes_.begin(), nodes_.end());
}

int DriveRecords::find(uint64_t record) const {
  return indexOfRecord(nodes_, record, [](const Node& node) { return node.record; });
}

void DriveRecords::BuildFullPaths(const std::function<void()>& processMessages) {
  platform::ThrottledMessagePump pump(std::chrono::milliseconds(10), processMessages);
  // The parent of every record, as an index.
  for (Node& node : nodes_) {
    pump.tick();
    if (node.parent == 5) {
      node.parent = kTopLevel;
      continue;
    }
    const int parent = find(node.parent);
    node.parent = parent < 0 ? kMissing : uint64_t(parent);
  }
  // Whether each chain reaches the root: climb to the first record already known, the root,
  // or a break in the chain, then give every record on the way that answer.
  for (size_t i = 0; i < nodes_.size(); ++i) {
    pump.tick();
    if (nodes_[i].parent & kDone) continue;
    chain_.clear();
    bool rooted = false;
    size_t at = i;
    for (;;) {
      Node& node = nodes_[at];
      node.parent |= kOnChain;
      chain_.push_back(int32_t(at));
      if (node.parent & kTopLevel) {
        rooted = true;
        break;
      }
      if (node.parent & kMissing) break;
      const size_t parent = size_t(node.parent & kIndexMask);
      const uint64_t state = nodes_[parent].parent;
      if (state & kDone) {
        rooted = (state & kRooted) != 0;
        break;
      }
      if (state & kOnChain) break;  // the chain comes back to itself
      at = parent;
    }
    // The length of each path on the chain, from the top down, so that a path longer than
    // the list takes is known without putting it together.
    uint64_t above = 0;
    const uint64_t top = nodes_[size_t(chain_.back())].parent;
    if (rooted && !(top & kTopLevel))
      above = (nodes_[size_t(top & kIndexMask)].parent >> kLengthShift) & kLengthLimit;
    for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) {
      Node& node = nodes_[size_t(*it)];
      const uint64_t place = node.name >> 24;
      const uint64_t length =
          rooted ? std::min(above + unitsOf(blocks_[size_t(place / kBlock)].get() + place % kBlock,
                                            size_t((node.name >> 8) & 0xFFFF)),
                            kLengthLimit)
                 : kLengthLimit;
      node.parent =
          (node.parent & ~kOnChain) | kDone | (rooted ? kRooted : 0) | (length << kLengthShift);
      above = length;
    }
  }
  cachedFolder_ = -1;
}

void DriveRecords::appendName(const Node& node, std::u16string& out) const {
  const uint64_t place = node.name >> 24;
  const size_t size = size_t((node.name >> 8) & 0xFFFF);
  decodeUnits(blocks_[size_t(place / kBlock)].get() + place % kBlock, size, out);
}

void DriveRecords::fullPath(int index, std::u16string& path) const {
  path.clear();
  const Node& node = nodes_[size_t(index)];
  if (!(node.parent & kRooted)) return;
  if (!(node.parent & kTopLevel)) {
    const int64_t folder = int64_t(node.parent & kIndexMask);
    if (folder != cachedFolder_) {
      // The folder's chain up to the record below the root, then its names from the top.
      chain_.clear();
      for (size_t at = size_t(folder);; at = size_t(nodes_[at].parent & kIndexMask)) {
        chain_.push_back(int32_t(at));
        if (nodes_[at].parent & kTopLevel) break;
      }
      cachedPath_.clear();
      for (auto it = chain_.rbegin(); it != chain_.rend(); ++it)
        appendName(nodes_[size_t(*it)], cachedPath_);
      cachedFolder_ = folder;
    }
    path = cachedPath_;
  }
  appendName(node, path);
}

void DriveRecords::partsBelowCommonFolder(int a, int b, std::u16string& partA,
                                          std::u16string& partB) const {
  const auto folderOf = [this](int64_t at) -> int64_t {
    const uint64_t parent = nodes_[size_t(at)].parent;
    return parent & kTopLevel ? -1 : int64_t(parent & kIndexMask);
  };
  const auto lengthOf = [this](int64_t at) -> uint64_t {
    return at < 0 ? 0 : (nodes_[size_t(at)].parent >> kLengthShift) & kLengthLimit;
  };
  // Paths grow down every chain, so the folder with the longer path is never above the other:
  // climb it (both when they are as long) until the two meet.
  chain_.clear();
  otherChain_.clear();
  int64_t x = folderOf(a), y = folderOf(b);
  while (x != y) {
    const uint64_t lengthX = lengthOf(x), lengthY = lengthOf(y);
    if (x >= 0 && lengthX >= lengthY) {
      chain_.push_back(int32_t(x));
      x = folderOf(x);
    }
    if (y >= 0 && lengthY >= lengthX) {
      otherChain_.push_back(int32_t(y));
      y = folderOf(y);
    }
  }
  const auto below = [this](const std::vector<int32_t>& chain, int record, std::u16string& part) {
    part.clear();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) appendName(nodes_[size_t(*it)], part);
    appendName(nodes_[size_t(record)], part);
    if (!part.empty() && part.front() == u'\\') part.erase(0, 1);
  };
  below(chain_, a, partA);
  below(otherChain_, b, partB);
}

size_t DriveRecords::bytesHeld() const {
  return nodes_.capacity() * sizeof(Node) + blocks_.size() * kBlock;
}

}  // namespace filelist
