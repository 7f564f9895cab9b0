/*
 * Keeps a set of texts that drops exact duplicates at once through an open-addressing hash table,
 * and orders them ignoring case only when they are read. Text and sort-key bytes live in arenas
 * whose blocks never move, so entries keep raw pointers into them. Count, forEach, entries and
 * Text all call sortPending first, which gives sort keys to the entries added since the last read.
 * It then sorts every kept entry and drops each case-insensitive duplicate after the first one
 * added. PhraseBucketNumberOf picks one of five buckets from a text's first character.
 */
#include "main/PhraseBuckets.h"

#include <QHash>
#include <algorithm>
#include <cstring>

#include "platform/ClassLib.h"
#include "platform/SortKeys.h"

namespace {

// Memory handed out in large blocks that never move, so entries can point into them.
template <typename T>
class Arena {
 public:
  explicit Arena(size_t blockSize) : blockSize_(blockSize) {}
  // room only makes space and returns where it starts, and take commits what was used, so a caller
  // may ask for more than it writes. A new block holds at least blockSize elements; what was left
  // of the old block is never used again.
  T* room(size_t count) {
    if (count > left_) {
      const size_t size = std::max(blockSize_, count);
      blocks_.emplace_back(new T[size]);
      next_ = blocks_.back().get();
      left_ = size;
    }
    return next_;
  }
  void take(size_t count) {
    next_ += count;
    left_ -= count;
  }
  T* store(const T* data, size_t count) {
    T* at = room(count);
    if (count) std::memcpy(at, data, count * sizeof(T));
    take(count);
    return at;
  }

 private:
  size_t blockSize_;
  std::vector<std::unique_ptr<T[]>> blocks_;
  T* next_ = nullptr;
  size_t left_ = 0;
};

// Bytes decide first; when one key is the start of the other, the shorter is smaller, so "ab"
// comes before "abc".
int compareKeyBytes(const uint8_t* a, int64_t aLength, const uint8_t* b, int64_t bLength) {
  const int c = std::memcmp(a, b, size_t(std::min(aLength, bLength)));
  return c != 0 ? c : (aLength < bLength ? -1 : aLength > bLength ? 1 : 0);
}

}  // namespace

struct SortedTextBucket::Storage {
  // 1 << 20 UTF-16 units of text and 4 << 20 key bytes per block; longer single items get a block
  // of their own size.
  Arena<char16_t> texts{1 << 20};
  Arena<uint8_t> keys{4 << 20};
  std::unique_ptr<platform::IgnoreCaseSortKeys> keyMaker;
  bool comparesTexts = false;  // an entry without a key: the whole bucket compares texts
};

SortedTextBucket::SortedTextBucket() : storage_(std::make_unique<Storage>()) {}
SortedTextBucket::~SortedTextBucket() = default;
SortedTextBucket::SortedTextBucket(SortedTextBucket&&) noexcept = default;
SortedTextBucket& SortedTextBucket::operator=(SortedTextBucket&&) noexcept = default;

void SortedTextBucket::Clear() {
  // A new Storage frees every text and key at once; the entries pointing into the old one are
  // cleared with it.
  entries_ = {};
  table_ = {};
  order_ = {};
  sortedUpTo_ = 0;
  storage_ = std::make_unique<Storage>();
}

// The table size is a power of two, so masking the hash gives the home slot. A slot holds 0 when
// empty, otherwise the entry index plus 1. Add keeps the table at most half full, so an empty slot
// always ends the probe.
SortedTextBucket::Entry* SortedTextBucket::find(QStringView text, uint32_t hash) {
  if (table_.empty()) return nullptr;
  const size_t mask = table_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const uint32_t slot = table_[at];
    if (slot == 0) return nullptr;
    Entry& entry = entries_[slot - 1];
    if (entry.hash == hash && entry.length == uint32_t(text.size()) &&
        std::memcmp(entry.text, text.utf16(), size_t(text.size()) * 2) == 0)
      return &entry;
  }
}

void SortedTextBucket::grow() {
  // Every entry is reinserted, dropped ones included, so the table keeps finding texts that
  // sorting has dropped.
  std::vector<uint32_t> table(std::max<size_t>(1024, table_.size() * 2), 0);
  const size_t mask = table.size() - 1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    size_t at = entries_[i].hash & mask;
    while (table[at] != 0) at = (at + 1) & mask;
    table[at] = uint32_t(i + 1);
  }
  table_ = std::move(table);
}

void SortedTextBucket::Add(QStringView text) {
  // The same text again can never be the first of its kind; only new texts are kept.
  const uint32_t hash = uint32_t(qHash(text, 0x5bd1e995u));
  if (find(text, hash)) return;
  // An empty table grows to 1024 slots on the first Add. A table of 1024 takes 512 entries; the
  // 513th doubles it to 2048 before inserting.
  if ((entries_.size() + 1) * 2 > table_.size()) grow();
  const char16_t* stored =
      storage_->texts.store(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
  entries_.push_back(Entry{stored, uint32_t(text.size()), hash, nullptr, 0, 0, false});
  const size_t mask = table_.size() - 1;
  size_t at = hash & mask;
  while (table_[at] != 0) at = (at + 1) & mask;
  table_[at] = uint32_t(entries_.size());
}

void SortedTextBucket::sortPending() {
  // Entries sorted earlier keep their keys; only those added since get one.
  if (sortedUpTo_ == entries_.size()) return;
  Storage& storage = *storage_;
  if (!storage.keyMaker) storage.keyMaker = std::make_unique<platform::IgnoreCaseSortKeys>();
  for (size_t i = sortedUpTo_; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    order_.push_back(uint32_t(i));
    if (storage.comparesTexts) continue;
    const QStringView text(entry.text, qsizetype(entry.length));
    // The key is written straight into the arena. A key longer than the first room is made a
    // second time with exactly its length. A negative length, or one still too long, switches the
    // whole bucket to text comparison, and the keys made before are then unused.
    int64_t room = 2 * int64_t(entry.length) + 64;
    int64_t length = storage.keyMaker->keyOf(text, storage.keys.room(size_t(room)), room);
    if (length > room) {
      room = length;
      length = storage.keyMaker->keyOf(text, storage.keys.room(size_t(room)), room);
    }
    if (length < 0 || length > room) {
      storage.comparesTexts = true;
      continue;
    }
    // room(0) never opens a new block, so it returns the address that keyOf just wrote to.
    entry.key = storage.keys.room(0);
    entry.keyLength = length;
    storage.keys.take(size_t(length));
    // keyStart packs the first 8 key bytes big-endian. A 2-byte key 12 34 becomes
    // 0x1234000000000000, so comparing keyStart orders like comparing those bytes.
    for (int64_t k = 0; k < 8; ++k)
      entry.keyStart = (entry.keyStart << 8) | (k < length ? entry.key[k] : 0);
  }
  sortedUpTo_ = entries_.size();

  const bool byKeys = !storage.comparesTexts;
  const auto compare = [this, byKeys](uint32_t a, uint32_t b) {
    const Entry& x = entries_[a];
    const Entry& y = entries_[b];
    if (byKeys) {
      // Where the first 8 bytes differ they decide (a shorter key padded with zeros is the
      // start of the longer one and so the smaller).
      if (x.keyStart != y.keyStart) return x.keyStart < y.keyStart ? -1 : 1;
      return compareKeyBytes(x.key, x.keyLength, y.key, y.keyLength);
    }
    return platform::compareTextIgnoreCase(
        QString::fromRawData(reinterpret_cast<const QChar*>(x.text), qsizetype(x.length)),
        QString::fromRawData(reinterpret_cast<const QChar*>(y.text), qsizetype(y.length)));
  };
  // Equal texts stay in the order they were added, so the first added is the first of each
  // run of equal ones and the one kept.
  std::sort(order_.begin(), order_.end(), [&compare](uint32_t a, uint32_t b) {
    const int c = compare(a, b);
    return c != 0 ? c < 0 : a < b;
  });
  // After sorting, equal texts are neighbours; each is compared with the last one kept, flagged as
  // dropped and removed from order_.
  size_t kept = 0;
  for (size_t i = 0; i < order_.size(); ++i) {
    if (kept > 0 && compare(order_[kept - 1], order_[i]) == 0) {
      entries_[order_[i]].dropped = true;
      continue;
    }
    order_[kept++] = order_[i];
  }
  order_.resize(kept);
}

qsizetype SortedTextBucket::Count() {
  sortPending();
  return qsizetype(order_.size());
}

void SortedTextBucket::forEach(const std::function<void(QStringView entry)>& entry) {
  sortPending();
  for (const uint32_t index : order_)
    entry(QStringView(entries_[index].text, qsizetype(entries_[index].length)));
}

QStringList SortedTextBucket::entries() {
  QStringList list;
  forEach([&list](QStringView entry) { list << entry.toString(); });
  return list;
}

QString SortedTextBucket::Text() {
  sortPending();
  qsizetype size = 0;
  // Two extra units per entry hold the CR LF, so the reserve covers the whole result.
  for (const uint32_t index : order_) size += qsizetype(entries_[index].length) + 2;
  QString text;
  text.reserve(size);
  forEach([&text](QStringView entry) {
    text += entry;
    text += QLatin1String("\r\n");
  });
  return text;
}

// Bucket 1 holds A–F and Ä, 2 holds G–L, 3 holds M–R and Ö, and 4 holds S–Z and Ü, each in either
// case. Everything else goes to bucket 5: digits, 'ß', an empty first character.
int PhraseBucketNumberOf(QChar first) {
  const char16_t c = first.unicode();
  if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == u'Ä' || c == u'ä') return 1;
  if ((c >= 'G' && c <= 'L') || (c >= 'g' && c <= 'l')) return 2;
  if ((c >= 'M' && c <= 'R') || (c >= 'm' && c <= 'r') || c == u'Ö' || c == u'ö') return 3;
  if ((c >= 'S' && c <= 'Z') || (c >= 's' && c <= 'z') || c == u'Ü' || c == u'ü') return 4;
  return 5;
}
