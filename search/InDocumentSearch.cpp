/*
 * Finds a byte pattern in a document without regard to ANSI case: a Boyer-Moore-Horspool scan with
 * case-folded comparisons runs over a read-only mapping of the file and collects every match
 * offset. FindAllPositions maps the file, runs the scan under a guard for failed reads and empties
 * the list on any failure; FindAllPositionsAnsi hands the offsets to an InDocumentHitList, which
 * starts again at its first hit. The file also derives the selection length of a search text and
 * the memo highlight position.
 */
#include "search/InDocumentSearch.h"

#include <algorithm>
#include <array>
#include <new>

#include "platform/CodePage.h"
#include "platform/FileMapping.h"
#include "platform/UnicodeUnit.h"

namespace {

// Built once per process: each byte's ANSI lower case, so folding during the scan is a table
// lookup.
const std::array<unsigned char, 256>& foldTable() {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) t[size_t(b)] = platform::ansiLower(static_cast<unsigned char>(b));
    return t;
  }();
  return table;
}

}  // namespace

int64_t FindTextBMHCaseless(const char* pattern, const unsigned char* data, int64_t patternLength,
                            int64_t start, int64_t dataLength) {
  if (start < 0) start = 0;
  const int64_t m = patternLength;
  // An empty pattern, or one longer than the data left after start, finds nothing.
  if (m < 1 || m > dataLength - start) return -1;
  const auto& fold = foldTable();
  // The pattern in both cases: the upper-case bytes and then the lower-case bytes set the
  // shifts, so a data byte of either case shifts alike; comparisons use the lower case.
  QByteArray upper(pattern, qsizetype(m));
  QByteArray lower(pattern, qsizetype(m));
  platform::CharUpperBuffA(upper.data(), upper.size());
  platform::CharLowerBuffA(lower.data(), lower.size());
  const auto* low = reinterpret_cast<const unsigned char*>(lower.constData());
  const auto* up = reinterpret_cast<const unsigned char*>(upper.constData());
  std::array<int64_t, 256> shift;
  shift.fill(m);
  // The last pattern byte sets no shift, so it stays m. Example: for "abc" (m 3), "a" and "A"
  // shift 2, "b" and "B" shift 1, every other byte shifts 3.
  for (int64_t k = 0; k + 1 < m; ++k) shift[up[k]] = m - 1 - k;
  for (int64_t k = 0; k + 1 < m; ++k) shift[low[k]] = m - 1 - k;

  const unsigned char anchor = low[m - 1];
  int64_t i = start + m - 1;
  while (i < dataLength) {
    // i is the data byte under the pattern's last byte; when it differs even after folding, the
    // window jumps by that byte's shift.
    if (fold[data[i]] != anchor) {
      i += shift[data[i]];
      continue;
    }
    int64_t j = m - 1;
    int64_t k = i;
    for (;;) {
      // j reaching 0 means all m bytes matched, so the match starts m - 1 bytes before i.
      if (j == 0) return i - (m - 1);
      --j;
      --k;
      if (fold[data[k]] != low[j]) break;
    }
    // After a partial match the larger of two shifts is taken: the one for the window's last byte
    // and the one for the byte that failed.
    i = std::max(i + shift[data[i]], k + shift[data[k]]);
  }
  return -1;
}

void InDocumentHitList::clear() {
  offsets_.clear();
  // shrink_to_fit also gives back the memory of a long list, not only its entries.
  offsets_.shrink_to_fit();
  next_ = 0;
}

void InDocumentHitList::assign(std::vector<int64_t>&& offsets) {
  offsets_ = std::move(offsets);
  next_ = 0;
}

namespace {

struct ScanJob {
  const QByteArray* pattern;
  const unsigned char* data;
  int64_t size;
  std::vector<int64_t>* offsets;
  bool outOfMemory = false;
};

// Runs under the mapping's read guard: no owning locals, so a failed read may leave it.
void scanMapping(void* context) {
  auto& job = *static_cast<ScanJob*>(context);
  const char* pattern = job.pattern->constData();
  const int64_t length = job.pattern->size();
  try {
    // Each next search starts one byte past the last hit, so overlapping matches are all listed:
    // "aa" in "aaa" gives 0 and 1.
    for (int64_t at = FindTextBMHCaseless(pattern, job.data, length, 0, job.size); at >= 0;
         at = FindTextBMHCaseless(pattern, job.data, length, at + 1, job.size))
      job.offsets->push_back(at);
  } catch (const std::bad_alloc&) {
    // An allocation failure is flagged here instead of being thrown through the guarded read.
    job.outOfMemory = true;
  }
}

}  // namespace

bool FindAllPositions(const QString& windowsPath, const QByteArray& pattern,
                      std::vector<int64_t>& offsets) {
  offsets.clear();
  if (pattern.isEmpty()) return false;
  platform::ReadOnlyFileMapping mapping;
  if (!mapping.map(windowsPath)) return false;
  ScanJob job{&pattern, mapping.data(), mapping.size(), &offsets};
  const bool read = platform::guardedMappedRead(scanMapping, &job);
  if (!read || job.outOfMemory) {
    offsets.clear();
    offsets.shrink_to_fit();
    return false;
  }
  // True only when at least one hit was found; an empty pattern or an unmappable file gives false.
  return !offsets.empty();
}

bool FindAllPositionsAnsi(const QString& windowsPath, const QByteArray& pattern,
                          InDocumentHitList& hits) {
  hits.clear();
  std::vector<int64_t> offsets;
  const bool found = FindAllPositions(windowsPath, pattern, offsets);
  // The list is assigned even when nothing was found, which also puts its position back to the
  // first entry.
  hits.assign(std::move(offsets));
  return found;
}

int64_t InDocumentSelectionLength(const QString& text) {
  const int64_t characters = text.size();
  const int64_t bytes = platform::Utf8Encode(text).size();
  // Adds half the extra UTF-8 bytes, rounded down: "ää" has 2 characters and 4 bytes, giving 3;
  // "äb" gives 2 + 1/2 = 2.
  return characters + (bytes - characters) / 2;
}

MemoHighlight FindMemoHighlight(const QString& memoText, const QString& searchText,
                                int64_t previousHighlightStart) {
  MemoHighlight result;
  const QString memo = platform::wideLowerCase(memoText);
  const QString text = platform::wideLowerCase(searchText);
  if (text.isEmpty()) return result;
  result.firstMatchStart = memo.indexOf(text);
  if (result.firstMatchStart < 0) return result;
  result.selectionStart = result.firstMatchStart;
  const int64_t ahead = previousHighlightStart - result.firstMatchStart;
  // The previous highlight lay after the first match on the same page: go on from there.
  if (ahead > 0 && ahead < memo.size())
    result.selectionStart = memo.indexOf(text, qsizetype(previousHighlightStart - 1));
  return result;
}
