#include "engine/InDocumentSearch.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>

#include "engine/CandidateFilter.h"
#include "platform/files/FileMapping.h"
#include "platform/text/CodePage.h"
#include "platform/text/UnicodeUnit.h"

namespace {

// For every folded byte the bytes that fold to it (1252 case pairs: one or two each).
const std::array<candidatefilter::Candidates<unsigned char>, 256>& foldClasses() {
  static const auto classes = [] {
    std::array<candidatefilter::Candidates<unsigned char>, 256> table{};
    std::array<int, 256> members{};
    for (int b = 0; b < 256; ++b) {
      const unsigned char folded = platform::kAnsiLowerTable[size_t(b)];
      auto& set = table[folded];
      if (set.count < 3) set.values[set.count++] = static_cast<unsigned char>(b);
      ++members[folded];
    }
    for (int f = 0; f < 256; ++f)
      if (members[f] > 3) table[size_t(f)] = {};  // too many values: not filtered
    return table;
  }();
  return classes;
}

// The pattern prepared once for many searches over the same data. It points into the caller's
// pattern and owns nothing, so a search may run under a guarded read of a mapping and be left
// there when the read fails.
class CaselessPattern {
 public:
  CaselessPattern(const char* pattern, int64_t length)
      : m_(length), pattern_(reinterpret_cast<const unsigned char*>(pattern)) {
    if (m_ < 1) return;
    // Both cases of the pattern: the upper-case bytes and then the lower-case bytes set the
    // shifts, so a data byte of either case shifts alike; comparisons fold both sides.
    shift_.fill(m_);
    for (int64_t k = 0; k + 1 < m_; ++k) shift_[platform::ansiUpper(pattern_[k])] = m_ - 1 - k;
    for (int64_t k = 0; k + 1 < m_; ++k) shift_[platform::ansiLower(pattern_[k])] = m_ - 1 - k;
    // Patterns longer than an int are not filtered (the filter counts units in an int).
    if (m_ <= std::numeric_limits<int>::max()) {
      const auto& classes = foldClasses();
      filter_ = candidatefilter::chooseFilterUnits<unsigned char>(
          int(m_), [&](int k) { return classes[platform::ansiLower(pattern_[k])]; });
    }
  }

  // The same answer as find: candidates are the places where two bytes of the pattern (the
  // rarest) fold to the pattern's, 16 places at a time; only they are compared in full.
  int64_t findVectorised(const unsigned char* data, int64_t start, int64_t dataLength) const {
    if (start < 0) start = 0;
    const int64_t m = m_;
    if (m < 1 || m > dataLength - start) return -1;
    const auto& fold = platform::kAnsiLowerTable;
    const unsigned char* pattern = pattern_;
    auto matchesAt = [&](int64_t at) {
      for (int64_t j = 0; j < m; ++j)
        if (fold[data[at + j]] != fold[pattern[j]]) return false;
      return true;
    };
    int64_t p = start;
    if (const int64_t at =
            candidatefilter::findFilteredCandidate(data, p, dataLength - m, filter_, matchesAt);
        at >= 0)
      return at;
    for (; p + m <= dataLength; ++p)
      if (matchesAt(p)) return p;
    return -1;
  }

  int64_t find(const unsigned char* data, int64_t start, int64_t dataLength) const {
    if (start < 0) start = 0;
    const int64_t m = m_;
    if (m < 1 || m > dataLength - start) return -1;
    const auto& fold = platform::kAnsiLowerTable;
    const unsigned char* pattern = pattern_;
    const unsigned char anchor = fold[pattern[m - 1]];
    int64_t i = start + m - 1;
    while (i < dataLength) {
      if (fold[data[i]] != anchor) {
        i += shift_[data[i]];
        continue;
      }
      int64_t j = m - 1;
      int64_t k = i;
      for (;;) {
        if (j == 0) return i - (m - 1);
        --j;
        --k;
        if (fold[data[k]] != fold[pattern[j]]) break;
      }
      i = std::max(i + shift_[data[i]], k + shift_[data[k]]);
    }
    return -1;
  }

 private:
  int64_t m_;
  const unsigned char* pattern_;
  std::array<int64_t, 256> shift_;
  candidatefilter::FilterUnits<unsigned char> filter_;
};

}  // namespace

int64_t FindTextBMHCaseless(const char* pattern, const unsigned char* data, int64_t patternLength,
                            int64_t start, int64_t dataLength) {
  return CaselessPattern(pattern, patternLength).find(data, start, dataLength);
}

void InDocumentHits::clear() {
  offsets_.clear();
  offsets_.shrink_to_fit();
  next_ = 0;
}

void InDocumentHits::assign(std::vector<int64_t>&& offsets) {
  offsets_ = std::move(offsets);
  next_ = 0;
}

namespace {

void collectOffsets(const CaselessPattern& searcher, const unsigned char* data, int64_t size,
                    std::vector<int64_t>& offsets) {
  for (int64_t at = searcher.findVectorised(data, 0, size); at >= 0;
       at = searcher.findVectorised(data, at + 1, size))
    offsets.push_back(at);
}

struct ScanJob {
  const CaselessPattern* searcher;
  const unsigned char* data;
  int64_t size;
  std::vector<int64_t>* offsets;
  bool outOfMemory = false;
};

// Runs under the mapping's read guard: no owning locals, so a failed read may leave it.
void scanMapping(void* context) {
  auto& job = *static_cast<ScanJob*>(context);
  try {
    collectOffsets(*job.searcher, job.data, job.size, *job.offsets);
  } catch (const std::bad_alloc&) {
    job.outOfMemory = true;
  }
}

}  // namespace

namespace indocumentsearch {

void FindAllPositionsInMemory(const unsigned char* data, int64_t size, const QByteArray& pattern,
                              std::vector<int64_t>& offsets) {
  offsets.clear();
  if (pattern.isEmpty()) return;
  collectOffsets(CaselessPattern(pattern.constData(), pattern.size()), data, size, offsets);
}

bool FindAllPositions(const QString& windowsPath, const QByteArray& pattern,
                      std::vector<int64_t>& offsets) {
  offsets.clear();
  if (pattern.isEmpty()) return false;
  platform::ReadOnlyFileMapping mapping;
  if (!mapping.map(windowsPath)) return false;
  const CaselessPattern searcher(pattern.constData(), pattern.size());
  ScanJob job{&searcher, mapping.data(), mapping.size(), &offsets};
  const bool read = platform::guardedMappedRead(scanMapping, &job);
  if (!read || job.outOfMemory) {
    offsets.clear();
    offsets.shrink_to_fit();
    return false;
  }
  return !offsets.empty();
}

}  // namespace indocumentsearch

bool FindAllPositionsAnsi(const QString& windowsPath, const QByteArray& pattern,
                          InDocumentHits& hits) {
  hits.clear();
  std::vector<int64_t> offsets;
  const bool found = indocumentsearch::FindAllPositions(windowsPath, pattern, offsets);
  hits.assign(std::move(offsets));
  return found;
}

namespace indocumentsearch {

int64_t InDocumentSelectionLength(const QString& text) {
  const int64_t characters = text.size();
  const int64_t bytes = platform::Utf8Encode(text).size();
  return characters + (bytes - characters) / 2;
}

MemoHighlight FindMemoHighlight(const QString& memoText, const QString& searchText,
                                int64_t selectedStart) {
  MemoHighlight result;
  const QString memo = platform::wideLowerCase(memoText);
  const QString text = platform::wideLowerCase(searchText);
  if (text.isEmpty()) return result;
  result.firstMatchStart = memo.indexOf(text);
  if (result.firstMatchStart < 0 || selectedStart < 0 || selectedStart > memo.size()) return result;
  if (QStringView(memo).mid(qsizetype(selectedStart)).startsWith(text))
    result.selectionStart = selectedStart;
  return result;
}

}  // namespace indocumentsearch
