#pragma once
// The list builder's buckets: lists of texts in the user's locale order without regard to case
// in which, of texts equal under that order, the first one added stays (what a sorted string
// list that ignores duplicates holds). A text costs one hash lookup when added; the order is
// made by one sort over sort keys when the list is read, not by an insertion per text.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class SortedTextBucket {
 public:
  SortedTextBucket();
  ~SortedTextBucket();
  SortedTextBucket(SortedTextBucket&&) noexcept;
  SortedTextBucket& operator=(SortedTextBucket&&) noexcept;

  void Add(QStringView text);
  // Asks the memory that an Add of the text will read into the cache: stage 0 its place in
  // the table, stage 1 (after stage 0 of the other texts) the entry found there.
  void Prefetch(QStringView text, int stage);
  void Clear();
  // The number of entries (texts equal to an earlier one do not count).
  qsizetype Count();
  // The entries in order.
  void forEach(const std::function<void(QStringView entry)>& entry);
  QStringList entries();
  // Every entry followed by CR LF, as a string list's text.
  QString Text();

 private:
  struct Entry {
    const uint8_t* text;  // 1252 bytes, or UTF-16 units when wide
    uint32_t length;      // units; the top bit marks a wide text
    uint32_t hash;
  };
  struct Storage;
  // The text as it is stored (1252 bytes, or UTF-16 when wide) and its hash.
  struct Form {
    const uint8_t* bytes;
    size_t size;
    uint32_t length;
    uint32_t hash;
  };
  Form formOf(QStringView text);
  void sortPending();
  QStringView view(const Entry& entry, std::u16string& buffer) const;
  void grow();

  std::vector<Entry> entries_;   // in the order added
  std::vector<uint64_t> table_;  // open addressing: hash << 32 | entry index + 1, 0 free
  std::vector<uint32_t> order_;  // the kept entries in their order
  size_t sortedUpTo_ = 0;        // entries_ below this index are in order_ already
  std::unique_ptr<Storage> storage_;
};

// The six buckets: 1 to 5 phrases and words by their first character, 6 the marker lines of
// the documents that exist. Numbered 1 to 6 as the list names them.
class PhraseBucketSet {
 public:
  SortedTextBucket& Bucket(int number) { return buckets_.at(size_t(number - 1)); }
  void Clear(int number) { Bucket(number).Clear(); }

 private:
  std::array<SortedTextBucket, 6> buckets_;
};

// The bucket (1 to 5) of a phrase or word by its first character: A-F, a-f, Ä, ä 1; G-L, g-l
// 2; M-R, m-r, Ö, ö 3; S-Z, s-z, Ü, ü 4; anything else 5.
int PhraseBucketNumberOf(QChar first);
