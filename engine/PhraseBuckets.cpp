#include "engine/PhraseBuckets.h"

#include <algorithm>
#include <cstring>

#include "platform/classlib/ClassLib.h"
#include "platform/text/CodePage.h"
#include "platform/text/SortKeys.h"

namespace {

constexpr uint32_t kWide = 0x80000000u;

// Memory handed out in large blocks that never move, so entries can point into them.
class Arena {
 public:
  explicit Arena(size_t blockSize) : blockSize_(blockSize) {}
  uint8_t* room(size_t count) {
    if (count > left_) {
      const size_t size = std::max(blockSize_, count);
      blocks_.emplace_back(new uint8_t[size]);
      next_ = blocks_.back().get();
      left_ = size;
    }
    return next_;
  }
  void take(size_t count) {
    next_ += count;
    left_ -= count;
  }

 private:
  size_t blockSize_;
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  uint8_t* next_ = nullptr;
  size_t left_ = 0;
};

// The 1252 byte of each UTF-16 unit that has one (256 for none): texts of the ANSI and the
// UTF-8 kind are 1252 text throughout and are kept in one byte per unit.
struct NarrowTable {
  uint16_t byteOf[0x10000];
  NarrowTable() {
    std::fill(std::begin(byteOf), std::end(byteOf), uint16_t(256));
    for (int b = 0; b < 256; ++b) byteOf[platform::ansiCharToWide(uint8_t(b))] = uint16_t(b);
  }
};
const NarrowTable& narrowTable() {
  static const NarrowTable table;
  return table;
}

// A fast hash over bytes, eight at a time.
uint32_t hashBytes(const uint8_t* data, size_t size, uint64_t seed) {
  uint64_t h = seed ^ (size * 0x9E3779B97F4A7C15ull);
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t v;
    std::memcpy(&v, data + i, 8);
    h = (h ^ v) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  uint64_t v = 0;
  std::memcpy(&v, data + i, size - i);
  h = (h ^ v) * 0x94D049BB133111EBull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return uint32_t(h >> 32) | 1;  // never 0, so a slot of hash and index is never 0
}

int compareKeyBytes(const uint8_t* a, uint32_t aLength, const uint8_t* b, uint32_t bLength) {
  const int c = std::memcmp(a, b, std::min(aLength, bLength));
  return c != 0 ? c : (aLength < bLength ? -1 : aLength > bLength ? 1 : 0);
}

}  // namespace

struct SortedTextBucket::Storage {
  Arena texts{1 << 20};
  std::vector<uint8_t> narrow;  // the text being added, in 1252 bytes
};

SortedTextBucket::SortedTextBucket() : storage_(std::make_unique<Storage>()) {}
SortedTextBucket::~SortedTextBucket() = default;
SortedTextBucket::SortedTextBucket(SortedTextBucket&&) noexcept = default;
SortedTextBucket& SortedTextBucket::operator=(SortedTextBucket&&) noexcept = default;

void SortedTextBucket::Clear() {
  entries_ = {};
  table_ = {};
  order_ = {};
  sortedUpTo_ = 0;
  storage_ = std::make_unique<Storage>();
}

void SortedTextBucket::grow() {
  std::vector<uint64_t> table(std::max<size_t>(1024, table_.size() * 2), 0);
  const size_t mask = table.size() - 1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    size_t at = entries_[i].hash & mask;
    while (table[at] != 0) at = (at + 1) & mask;
    table[at] = uint64_t(entries_[i].hash) << 32 | uint64_t(i + 1);
  }
  table_ = std::move(table);
}

SortedTextBucket::Form SortedTextBucket::formOf(QStringView text) {
  const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
  const size_t count = size_t(text.size());
  std::vector<uint8_t>& narrow = storage_->narrow;
  narrow.resize(count);
  const NarrowTable& table = narrowTable();
  bool wide = false;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t b = units[i] < 0x80 ? units[i] : table.byteOf[units[i]];
    if (b > 255) {
      wide = true;
      break;
    }
    narrow[i] = uint8_t(b);
  }
  Form form;
  form.bytes = wide ? reinterpret_cast<const uint8_t*>(units) : narrow.data();
  form.size = wide ? 2 * count : count;
  form.length = uint32_t(count) | (wide ? kWide : 0);
  form.hash = hashBytes(form.bytes, form.size, wide ? 0x5bd1e995u : 0x27d4eb2fu);
  return form;
}

void SortedTextBucket::Prefetch(QStringView text, int stage) {
  if (table_.empty()) return;
  const size_t at = formOf(text).hash & (table_.size() - 1);
  if (stage == 0) {
    __builtin_prefetch(&table_[at]);
  } else if (table_[at] != 0) {
    __builtin_prefetch(&entries_[uint32_t(table_[at]) - 1]);
  }
}

void SortedTextBucket::Add(QStringView text) {
  // Only a text not added before in exactly this form can be the first of its kind; the
  // order decides about the others when the list is read.
  const Form form = formOf(text);
  if ((entries_.size() + 1) * 2 > table_.size()) grow();
  const size_t mask = table_.size() - 1;
  size_t at = form.hash & mask;
  for (; table_[at] != 0; at = (at + 1) & mask) {
    if (uint32_t(table_[at] >> 32) != form.hash) continue;
    const Entry& entry = entries_[uint32_t(table_[at]) - 1];
    if (entry.length == form.length && std::memcmp(entry.text, form.bytes, form.size) == 0) return;
  }
  // A UTF-16 text is read in place as units later, so it starts at an even address.
  if ((form.length & kWide) &&
      (reinterpret_cast<uintptr_t>(storage_->texts.room(form.size + 1)) & 1))
    storage_->texts.take(1);
  uint8_t* stored = storage_->texts.room(form.size);
  if (form.size) std::memcpy(stored, form.bytes, form.size);
  storage_->texts.take(form.size);
  entries_.push_back(Entry{stored, form.length, form.hash});
  table_[at] = uint64_t(form.hash) << 32 | uint64_t(entries_.size());
}

QStringView SortedTextBucket::view(const Entry& entry, std::u16string& buffer) const {
  const size_t count = entry.length & ~kWide;
  if (entry.length & kWide)
    return QStringView(reinterpret_cast<const char16_t*>(entry.text), qsizetype(count));
  buffer.resize(count);
  for (size_t i = 0; i < count; ++i) buffer[i] = platform::ansiCharToWide(entry.text[i]);
  return QStringView(buffer.data(), qsizetype(count));
}

void SortedTextBucket::sortPending() {
  if (sortedUpTo_ == entries_.size()) return;
  for (size_t i = sortedUpTo_; i < entries_.size(); ++i) order_.push_back(uint32_t(i));
  sortedUpTo_ = entries_.size();

  // The keys are made for this sort only and freed after it: they take more room than the
  // texts, and a later sort (texts added after reading) makes them again.
  struct Item {
    uint64_t keyStart;  // the first 8 key bytes as a big-endian number, zeros after the key
    const uint8_t* key;
    uint32_t keyLength;
    uint32_t index;
  };
  std::vector<Item> items;
  items.reserve(order_.size());
  Arena keys(4 << 20);
  platform::IgnoreCaseSortKeys keyMaker;
  std::u16string buffer;
  bool byKeys = true;
  for (const uint32_t index : order_) {
    Item item{0, nullptr, 0, index};
    if (byKeys) {
      const QStringView text = view(entries_[index], buffer);
      int64_t room = 2 * int64_t(text.size()) + 64;
      int64_t length = keyMaker.keyOf(text, keys.room(size_t(room)), room);
      if (length > room) {
        room = length;
        length = keyMaker.keyOf(text, keys.room(size_t(room)), room);
      }
      if (length < 0 || length > room || length > INT32_MAX) {
        byKeys = false;
      } else {
        item.key = keys.room(0);
        item.keyLength = uint32_t(length);
        keys.take(size_t(length));
        for (int64_t k = 0; k < 8; ++k)
          item.keyStart = (item.keyStart << 8) | (k < length ? item.key[k] : 0);
      }
    }
    items.push_back(item);
  }

  std::u16string left, right;
  const auto compare = [&](const Item& x, const Item& y) {
    if (byKeys) {
      // Where the first 8 bytes differ they decide (a shorter key padded with zeros is the
      // start of the longer one and so the smaller).
      if (x.keyStart != y.keyStart) return x.keyStart < y.keyStart ? -1 : 1;
      return compareKeyBytes(x.key, x.keyLength, y.key, y.keyLength);
    }
    // A text without a key: the whole bucket is ordered by the locale comparison itself.
    return platform::compareTextIgnoreCase(view(entries_[x.index], left).toString(),
                                           view(entries_[y.index], right).toString());
  };
  // Equal texts stay in the order they were added, so the first added is the first of each
  // run of equal ones and the one kept.
  std::sort(items.begin(), items.end(), [&compare](const Item& a, const Item& b) {
    const int c = compare(a, b);
    return c != 0 ? c < 0 : a.index < b.index;
  });
  order_.clear();
  for (size_t i = 0; i < items.size(); ++i)
    if (i == 0 || compare(items[i - 1], items[i]) != 0) order_.push_back(items[i].index);
  order_.shrink_to_fit();
}

qsizetype SortedTextBucket::Count() {
  sortPending();
  return qsizetype(order_.size());
}

void SortedTextBucket::forEach(const std::function<void(QStringView entry)>& entry) {
  sortPending();
  std::u16string buffer;
  for (const uint32_t index : order_) entry(view(entries_[index], buffer));
}

QStringList SortedTextBucket::entries() {
  QStringList list;
  forEach([&list](QStringView entry) { list << entry.toString(); });
  return list;
}

QString SortedTextBucket::Text() {
  QString text;
  forEach([&text](QStringView entry) {
    text += entry;
    text += QLatin1String("\r\n");
  });
  return text;
}

int PhraseBucketNumberOf(QChar first) {
  const char16_t c = first.unicode();
  if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == u'Ä' || c == u'ä') return 1;
  if ((c >= 'G' && c <= 'L') || (c >= 'g' && c <= 'l')) return 2;
  if ((c >= 'M' && c <= 'R') || (c >= 'm' && c <= 'r') || c == u'Ö' || c == u'ö') return 3;
  if ((c >= 'S' && c <= 'Z') || (c >= 's' && c <= 'z') || c == u'Ü' || c == u'ü') return 4;
  return 5;
}
