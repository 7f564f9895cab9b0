#pragma once
// The in-document search of the document pane without a window: a case-blind
// Boyer-Moore-Horspool byte search, the scan of a whole file through a read-only mapping,
// the list of occurrences a search step walks through, and the step's two small rules
// (the viewer's selection length and the memo's highlight).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// Offset in data of the first occurrence of pattern at or after start, bytes compared after
// folding through the 1252 lower-case table; -1 when there is none. A negative start counts
// as 0; a pattern shorter than 1 byte or longer than the rest of the data finds nothing.
// It allocates nothing, so it may run under platform::guardedMappedRead.
int64_t FindTextBMHCaseless(const char* pattern, const unsigned char* data, int64_t patternLength,
                            int64_t start, int64_t dataLength);

// The offsets of the occurrences not yet visited, in ascending order. Held as numbers: a
// frequent pattern in a document of several GiB has millions of them.
class InDocumentHits {
 public:
  bool isEmpty() const { return next_ >= offsets_.size(); }
  int64_t count() const { return int64_t(offsets_.size() - next_); }
  int64_t first() const { return offsets_[next_]; }
  void removeFirst() { ++next_; }
  void clear();
  // Takes a scan's result (ascending offsets).
  void assign(std::vector<int64_t>&& offsets);

 private:
  std::vector<int64_t> offsets_;
  size_t next_ = 0;
};

namespace indocumentsearch {

// Every occurrence of pattern in data, overlapping ones included, ascending: the offsets
// repeated calls of FindTextBMHCaseless give, found with a vectorised filter.
void FindAllPositionsInMemory(const unsigned char* data, int64_t size, const QByteArray& pattern,
                              std::vector<int64_t>& offsets);
// Every occurrence of pattern in the file, overlapping ones included, as 64-bit offsets.
// False with no offsets when the file cannot be opened, is empty, cannot be mapped, has no
// occurrence, or fails while it is read (shortened by another program, out of memory).
bool FindAllPositions(const QString& windowsPath, const QByteArray& pattern,
                      std::vector<int64_t>& offsets);
}  // namespace indocumentsearch

// The scan of the search step: empties hits, then fills it with the file's occurrences.
bool FindAllPositionsAnsi(const QString& windowsPath, const QByteArray& pattern,
                          InDocumentHits& hits);

namespace indocumentsearch {

// Length of the viewer's selection for a found text: its characters plus half (rounded
// down) of what its UTF-8 form has more ("Stäße", 5 characters and 7 bytes, selects 6).
int64_t InDocumentSelectionLength(const QString& text);

// Where the memo highlights the text after the viewer moved to an occurrence. Positions are
// character indices in the memo text; both texts are compared lower-cased unit by unit.
struct MemoHighlight {
  int64_t firstMatchStart = -1;  // MemoFirstMatchStart: the text's first place in the memo
  int64_t selectionStart = -1;   // the highlight's start; -1: the memo does not hold the text
};
// selectedStart: the memo position of the occurrence the viewer selected (-1: not on the
// page). The highlight lies there, and only where the memo holds the text there: a page may
// hold the text more than once, and the viewer's occurrence may be broken over two memo lines.
MemoHighlight FindMemoHighlight(const QString& memoText, const QString& searchText,
                                int64_t selectedStart);

}  // namespace indocumentsearch
