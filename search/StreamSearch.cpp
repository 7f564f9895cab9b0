/*
 * Finds a text in a byte stream, ANSI or UTF-16 in either byte order, and reports the hit as a
 * byte offset. FindFirst stores the text, encoding and options. FindNext resumes one character
 * past the last hit, taking the options, and in search mode the text, anew from the
 * StreamSearchContext or, without one, from the search module state. FindInBlocks walks the stream
 * in overlapping blocks fetched by ReadBlock, which keeps a read-ahead window between steps only
 * while the stream's stamp is unchanged and settled. FindTextAnsi and FindTextWide match each
 * block through the shared findFirstAcceptable.
 */
#include "search/StreamSearch.h"

#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/SearchModuleState.h"
#include "platform/ClassLib.h"
#include "platform/CodePage.h"
#include "platform/WinFiles.h"

namespace {

// The file the component opens itself: read access, shared with every reader and writer.
class FileSearchStream : public TKvSearchStream {
 public:
  // All three share flags are passed, so other programs may keep reading, writing or deleting the
  // file while it is searched.
  bool open(const QString& name) {
    return file_.open(name, platform::Access::Read,
                      platform::ShareRead | platform::ShareWrite | platform::ShareDelete,
                      platform::Disposition::OpenExisting);
  }
  int lastError() const { return file_.lastError(); }
  int64_t size() override { return file_.size(); }
  bool seek(int64_t offset) override { return file_.seek(offset); }
  int64_t read(char* buffer, int64_t count) override { return file_.read(buffer, count); }
  // FindInBlocks compares this stamp between steps to decide whether bytes read earlier may be
  // reused.
  std::optional<platform::FileStamp> stamp() override { return file_.stamp(); }

 private:
  platform::WinFile file_;
};

class ModuleStateSearchContext : public StreamSearchContext {
 public:
  ModuleStateSearchContext(std::function<bool()> caseSensitive, std::function<bool()> wholeWords)
      : caseSensitive_(std::move(caseSensitive)), wholeWords_(std::move(wholeWords)) {}
  // A callback that is empty counts as false. The other three values are read from the module
  // state at each call, so FindNext sees changes made elsewhere.
  bool caseSensitive() const override { return caseSensitive_ && caseSensitive_(); }
  bool wholeWords() const override { return wholeWords_ && wholeWords_(); }
  bool searchModeActive() const override { return searchModuleState().SearchModeActive; }
  QString streamSearchText() const override { return searchModuleState().StreamSearchText; }
  QString documentMarkerPrefix() const override { return searchModuleState().DocumentMarkerPrefix; }

 private:
  std::function<bool()> caseSensitive_;
  std::function<bool()> wholeWords_;
};

// Codes 48–57, 65–90, 95 and 97–122 stay false: the ASCII digits, letters and the underscore.
// Every other code below 128 separates words.
constexpr std::array<bool, 128> makeDelimiterTable() {
  std::array<bool, 128> table{};
  for (int c = 0; c <= 47; ++c) table[c] = true;
  for (int c = 58; c <= 64; ++c) table[c] = true;
  for (int c = 91; c <= 94; ++c) table[c] = true;
  table[96] = true;
  for (int c = 123; c <= 127; ++c) table[c] = true;
  return table;
}
constexpr std::array<bool, 128> kDelimiters = makeDelimiterTable();

// Any unit of 128 or above is never a delimiter, so every non-ASCII byte or UTF-16 unit counts as
// part of a word.
inline bool isDelimiter(unsigned code) {
  return code < 128 && kDelimiters[code];
}

// Case tables: the 1252 lower-case mapping for bytes, the Unicode simple mapping for units,
// and for every lowered value the units that lower to it (the candidates of a scan).
struct AnsiTables {
  std::array<unsigned char, 256> lower{};
  // preimages[v] lists every byte whose lowered value is v, in ascending byte order.
  std::array<std::vector<unsigned char>, 256> preimages;
  AnsiTables() {
    for (int b = 0; b < 256; ++b) {
      lower[b] = platform::ansiLower(static_cast<unsigned char>(b));
      preimages[lower[b]].push_back(static_cast<unsigned char>(b));
    }
  }
};
// The tables are built once, on the first call; the function-local static makes that
// initialisation happen only once even across threads.
const AnsiTables& ansiTables() {
  static const AnsiTables tables;
  return tables;
}

struct WideTables {
  std::vector<char16_t> lower;
  std::vector<std::vector<char16_t>> preimages;
  // These are two tables of 65536 entries each. FindTextWide asks for them only in a
  // case-insensitive search, so a case-sensitive run never builds them.
  WideTables() : lower(65536), preimages(65536) {
    for (int u = 0; u < 65536; ++u) {
      lower[u] = platform::wideLower(static_cast<char16_t>(u));
      preimages[lower[u]].push_back(static_cast<char16_t>(u));
    }
  }
};
const WideTables& wideTables() {
  static const WideTables tables;
  return tables;
}

// Up to three values a unit may have to count as a given (lowered) character.
template <typename Unit>
struct Candidates {
  // A count of 0 means the set is unusable: the value has more than three preimages, so the scan
  // compares through the lower table instead of through SIMD.
  int count = 0;
  Unit values[3] = {};
  bool contains(Unit u) const {
    for (int k = 0; k < count; ++k)
      if (values[k] == u) return true;
    return false;
  }
};

#if defined(__SSE2__)
inline __m128i splat(unsigned char v) {
  return _mm_set1_epi8(static_cast<char>(v));
}
inline __m128i splat(char16_t v) {
  return _mm_set1_epi16(static_cast<short>(v));
}
inline __m128i equalTo(__m128i data, unsigned char v) {
  return _mm_cmpeq_epi8(data, splat(v));
}
inline __m128i equalTo(__m128i data, char16_t v) {
  return _mm_cmpeq_epi16(data, splat(v));
}
// The set must hold at least one value, since values[0] is always compared; callers enable SIMD
// only when both counts are above 0.
template <typename Unit>
inline __m128i matchAny(__m128i data, const Candidates<Unit>& set) {
  __m128i m = equalTo(data, set.values[0]);
  for (int k = 1; k < set.count; ++k) m = _mm_or_si128(m, equalTo(data, set.values[k]));
  return m;
}
#endif

// The generic matcher of both routines: the first 0-based position i (in ascending order)
// where SubText compares equal and the whole-word rule holds, or -1. Candidates are found by
// comparing the first and the last character of SubText at once, 16 bytes at a time; only
// those are compared in full.
template <typename Unit, typename Lower, typename Delim>
int findFirstAcceptable(const Unit* sub, int subLength, const Unit* text, int textLength,
                        bool lastBlock, bool caseSensitive, bool wholeWords, Lower lower,
                        const Candidates<Unit>& first, const Candidates<Unit>& last, bool simd,
                        Delim delimiter) {
  // This is the last start at which sub still fits. For a text of 10 units and a sub of 3, it is
  // 7.
  const int lastIndex = textLength - subLength;  // N - 1
  if (lastIndex < 0) return -1;
  // When the search ignores case, sub was lowered by the caller, so only text units need lowering
  // here.
  auto lowered = [&](Unit u) { return caseSensitive ? u : lower(u); };
  // Unit 0 is skipped because the scan already matched it. For whole words, a hit at lastIndex of
  // a block that is not the last is refused, because the unit after it lies outside the block; the
  // block overlap brings that hit back at index 1 of the next block. At index 0 of a block no
  // preceding unit is checked.
  auto accept = [&](int i) -> bool {
    for (int k = 1; k < subLength; ++k)
      if (lowered(text[i + k]) != sub[k]) return false;
    if (!wholeWords) return true;
    if (i == lastIndex && !lastBlock) return false;
    if (i > 0 && !delimiter(text[i - 1])) return false;
    if (i < lastIndex && !delimiter(text[i + subLength])) return false;
    return true;
  };
  int i = 0;
#if defined(__SSE2__)
  // A register holds 16 bytes or 8 UTF-16 units.
  constexpr int lanes = 16 / sizeof(Unit);
  if (simd) {
    // Lane j of b holds the unit where a candidate starting at i + j would end. The loop bound
    // keeps both loads inside text.
    const Unit* tail = text + subLength - 1;
    for (; i + lanes - 1 <= lastIndex; i += lanes) {
      __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail + i));
      // movemask yields one bit per byte, so a matching 16-bit lane sets two adjacent bits.
      unsigned mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_and_si128(matchAny(a, first), matchAny(b, last))));
      while (mask != 0) {
        // The lowest bit comes first, which keeps hits in ascending order. For UTF-16, bit 6 means
        // unit i + 3.
        int bit = __builtin_ctz(mask);
        int at = i + bit / static_cast<int>(sizeof(Unit));
        if (accept(at)) return at;
        // This clears the bit of a byte lane, or both bits of a 16-bit lane, so a lane is tried
        // only once.
        mask &= ~((sizeof(Unit) == 1 ? 1u : 3u) << bit);
      }
    }
  }
#else
  (void)simd;
#endif
  // This covers the positions left after the vector loop, or all of them when simd is false. With
  // an unusable first set, it compares the lowered unit with sub[0].
  for (; i <= lastIndex; ++i) {
    if (first.count > 0 ? !first.contains(text[i]) : lowered(text[i]) != sub[0]) continue;
    if (accept(i)) return i;
  }
  return -1;
}

// A case-sensitive search needs only the unit itself. Otherwise every unit that lowers to it is a
// candidate, but only up to three.
template <typename Unit, typename Preimages>
Candidates<Unit> candidatesOf(Unit lowered, bool caseSensitive, const Preimages& preimages) {
  Candidates<Unit> set;
  if (caseSensitive) {
    set.count = 1;
    set.values[0] = lowered;
    return set;
  }
  const auto& list = preimages[lowered];
  if (list.size() > 3) return set;  // count 0: compare through the table
  for (auto u : list) set.values[set.count++] = u;
  return set;
}

}  // namespace

std::unique_ptr<StreamSearchContext> makeModuleStateSearchContext(
    std::function<bool()> caseSensitive, std::function<bool()> wholeWords) {
  return std::make_unique<ModuleStateSearchContext>(std::move(caseSensitive),
                                                    std::move(wholeWords));
}

bool IsSearchWordDelimiter(char16_t c) {
  return isDelimiter(c);
}

// The result is the 1-based index of the first acceptable hit, or 0. An empty text or sub, or a
// sub longer than the text, gives 0 at once, and a miss (-1 from the matcher) also becomes 0.
int FindTextAnsi(QByteArrayView SubText, QByteArrayView Text, bool LastBlock, bool CaseSensitive,
                 bool WholeWords) {
  if (SubText.isEmpty() || Text.isEmpty() || SubText.size() > Text.size()) return 0;
  const AnsiTables& tables = ansiTables();
  const auto* text = reinterpret_cast<const unsigned char*>(Text.data());
  // sub is a copy, so lowering it leaves the caller's bytes untouched. Up to 128 bytes stay
  // inline.
  QVarLengthArray<unsigned char, 128> sub(SubText.begin(), SubText.end());
  if (!CaseSensitive)
    for (auto& b : sub) b = tables.lower[b];
  auto lower = [&](unsigned char b) { return tables.lower[b]; };
  auto first = candidatesOf<unsigned char>(sub.front(), CaseSensitive, tables.preimages);
  auto last = candidatesOf<unsigned char>(sub.back(), CaseSensitive, tables.preimages);
  // The vector pre-filter needs usable sets at both ends; otherwise the scalar loop checks every
  // position.
  bool simd = first.count > 0 && last.count > 0;
  int at = findFirstAcceptable<unsigned char>(
      sub.data(), int(sub.size()), text, int(Text.size()), LastBlock, CaseSensitive, WholeWords,
      lower, first, last, simd, [](unsigned char b) { return isDelimiter(b); });
  return at + 1;
}

int FindTextWide(QStringView SubText, QStringView Text, bool LastBlock, bool CaseSensitive,
                 bool WholeWords) {
  if (SubText.isEmpty() || Text.isEmpty() || SubText.size() > Text.size()) return 0;
  const auto* text = reinterpret_cast<const char16_t*>(Text.utf16());
  QVarLengthArray<char16_t, 128> sub(SubText.size());
  std::memcpy(sub.data(), SubText.utf16(), sub.size() * sizeof(char16_t));
  // With a null table pointer, the lower lambda is the identity, and the matcher does not call it
  // in a case-sensitive search.
  const WideTables* tables = CaseSensitive ? nullptr : &wideTables();
  if (tables)
    for (auto& u : sub) u = tables->lower[u];
  auto lower = [tables](char16_t u) { return tables ? tables->lower[u] : u; };
  Candidates<char16_t> first, last;
  // Without tables, the sets are filled here directly instead of through candidatesOf.
  if (CaseSensitive) {
    first.count = last.count = 1;
    first.values[0] = sub.front();
    last.values[0] = sub.back();
  } else {
    first = candidatesOf<char16_t>(sub.front(), false, tables->preimages);
    last = candidatesOf<char16_t>(sub.back(), false, tables->preimages);
  }
  bool simd = first.count > 0 && last.count > 0;
  int at = findFirstAcceptable<char16_t>(sub.data(), int(sub.size()), text, int(Text.size()),
                                         LastBlock, CaseSensitive, WholeWords, lower, first, last,
                                         simd, [](char16_t u) { return isDelimiter(u); });
  return at + 1;
}

TKvStreamSearch::TKvStreamSearch(QObject* AOwner) : QObject(AOwner) {}

TKvStreamSearch::~TKvStreamSearch() {
  FreeStream();
}

// Only a stream this object opened itself is deleted. A stream given through SetStream stays with
// the caller.
void TKvStreamSearch::FreeStream() {
  DropWindow();
  if (OwnsStream_ && Stream_) {
    delete Stream_;
    Stream_ = nullptr;
  }
}

// An empty name only frees the current stream. If opening fails, VclError carries the name and the
// OS error code, and the unique_ptr frees the file object.
void TKvStreamSearch::SetFileName(const QString& Name) {
  FreeStream();
  if (Name.isEmpty()) return;
  SearchString_.clear();
  Encoding_ = vEncANSI;
  Options_ = 0;
  FileName_ = Name;
  OwnsStream_ = true;
  auto file = std::make_unique<FileSearchStream>();
  if (!file->open(Name))
    throw platform::VclError(
        QStringLiteral("Cannot open file \"%1\". Error %2").arg(Name).arg(file->lastError()));
  Stream_ = file.release();
}

// The caller keeps ownership of AStream and must keep it alive while it is in use. The previous
// search state is cleared as in SetFileName.
void TKvStreamSearch::SetStream(TKvSearchStream* AStream) {
  FreeStream();
  SearchString_.clear();
  Encoding_ = vEncANSI;
  Options_ = 0;
  FileName_.clear();
  OwnsStream_ = false;
  Stream_ = AStream;
  DropWindow();
}

// The previous context is handed back so the caller can restore or dispose of it.
std::unique_ptr<StreamSearchContext> TKvStreamSearch::SetContext(
    std::unique_ptr<StreamSearchContext> context) {
  std::swap(context_, context);
  return context;
}

bool TKvStreamSearch::FindFirst(const QString& AText, TKvEncoding AEncoding,
                                TKvStreamSearchOptions AOptions, int64_t AStartPos) {
  SearchString_ = AText;
  Encoding_ = AEncoding;
  Options_ = AOptions;
  StartPosition_ = AStartPos;
  DropWindow();  // a new search reads the file afresh
  DoFindFirst();
  return FoundStart_ >= 0;
}

bool TKvStreamSearch::FindNext() {
  DoFindNext();
  return FoundStart_ >= 0;
}

// FoundLength_ is in bytes. "abc" in UTF-16 gives 6.
void TKvStreamSearch::DoFindFirst() {
  FoundStart_ = -1;
  FoundLength_ = 0;
  FoundStart_ = FindInBlocks(SearchString_, Encoding_, Options_, StartPosition_);
  FoundLength_ = FoundStart_ >= 0 ? int64_t(SearchString_.size()) * CharSize_ : 0;
}

void TKvStreamSearch::DoFindNext() {
  // Starting one character past the last hit finds overlapping hits: with ANSI, "aa" in "aaa" is
  // found at 0 and then at 1. After a miss, FoundStart_ is -1, and the start is aligned back down
  // to 0.
  const int64_t start = FoundStart_ + CharSize_;
  TKvStreamSearchOptions options;
  QString sharedText;
  bool modeActive;
  QString prefix;
  // A context supplies fresh options at each call. Without one, the options stored by FindFirst
  // stay.
  if (context_) {
    sharedText = context_->streamSearchText();
    modeActive = context_->searchModeActive();
    prefix = context_->documentMarkerPrefix();
    options = (context_->caseSensitive() ? ssoCaseSensitive : 0) |
              (context_->wholeWords() ? ssoWholeWords : 0);
  } else {
    const SearchModuleState& state = searchModuleState();
    sharedText = state.StreamSearchText;
    modeActive = state.SearchModeActive;
    prefix = state.DocumentMarkerPrefix;
    options = Options_;
  }
  // A search for a document start never asks for whole words.
  if (!prefix.isEmpty() && sharedText.startsWith(prefix)) options &= ssoCaseSensitive;
  // In search mode the shared text replaces the stored one, while the encoding stays as FindFirst
  // set it.
  if (modeActive) SearchString_ = sharedText;
  FoundStart_ = FindInBlocks(SearchString_, Encoding_, options, start);
  FoundLength_ = FoundStart_ >= 0 ? int64_t(SearchString_.size()) * CharSize_ : 0;
}

void TKvStreamSearch::DropWindow() {
  windowPos_ = -1;
  windowLength_ = 0;
  windowStream_ = nullptr;
  windowStamp_.reset();
}

// A request is served from the window when it comes from the same stream, lies inside the window,
// and either a full block follows or the window already reaches the stream's end. The pointer it
// returns is valid until the next read.
const char* TKvStreamSearch::ReadBlock(int64_t pos, int64_t& read, bool firstOfStep) {
  const int64_t windowEnd = windowPos_ + windowLength_;
  if (windowStream_ == Stream_ && windowPos_ >= 0 && pos >= windowPos_ && pos <= windowEnd &&
      (pos + BlockSize <= windowEnd || windowReachesEnd_)) {
    read = std::min<int64_t>(BlockSize, windowEnd - pos);
    return window_.data() + (pos - windowPos_);
  }
  DropWindow();
  // Only a window that a later step may use is read ahead from the step's first block on.
  const bool keep = stepStamp_ && stepStampSettled_;
  // An unsettled or unstamped step reads only one block at its start. A window of 16 blocks serves
  // the steps's later blocks.
  const int64_t windowSize = firstOfStep && !keep ? BlockSize : 16 * int64_t(BlockSize);
  // The buffer is always sized for 16 blocks, so a later large read fits without reallocating.
  window_.resize(size_t(16 * int64_t(BlockSize)));
  int64_t got = -1;
  if (Stream_->seek(pos)) got = Stream_->read(window_.data(), windowSize);
  if (got >= 0) {
    windowPos_ = pos;
    windowLength_ = got;
    // A short read means the window holds the stream's end, so the last, shorter block is served
    // from it.
    windowReachesEnd_ = got < windowSize;
    windowStream_ = Stream_;
    // Without keep, windowStamp_ stays empty, and the next FindInBlocks drops the window.
    if (keep) windowStamp_ = stepStamp_;
    read = std::min<int64_t>(BlockSize, got);
    return window_.data();
  }
  // The large read failed: read just this block, so the error names the block that fails.
  if (!block_) block_ = std::make_unique<char[]>(BlockSize);
  read = -1;
  if (Stream_->seek(pos)) read = Stream_->read(block_.get(), BlockSize);
  if (read < 0) throw platform::VclError(QStringLiteral("Read error at offset %1").arg(pos));
  return block_.get();
}

int64_t TKvStreamSearch::FindInBlocks(const QString& text, TKvEncoding encoding,
                                      TKvStreamSearchOptions options, int64_t startPos) {
  if (text.isEmpty()) return -1;
  StartPosition_ = startPos;
  // The bytes read by an earlier step serve this one only while the file is unchanged: same
  // file, size, write and change time. A file written within the clock's tick before the
  // stamp could be written again with the same times, so such a window is never kept.
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  stepStamp_ = Stream_ ? Stream_->stamp() : std::nullopt;
  constexpr int64_t tick = 100'000'000;  // well above the file systems' timestamp granularity
  // A file written 50 ms before the step is not settled: only one block is read at first, and its
  // window is not reused by a later step.
  stepStampSettled_ =
      stepStamp_ && stepStamp_->writeTime < now - tick && stepStamp_->changeTime < now - tick;
  if (!windowStamp_ || windowStamp_ != stepStamp_) DropWindow();
  // When a stamp is present, its size is taken, so that size belongs to the stamp the window is
  // checked against.
  StreamSize_ = !Stream_ ? 0 : stepStamp_ ? stepStamp_->size : Stream_->size();
  CharSize_ = CharSizeOf(encoding);
  const int64_t c = CharSize_;
  if (StreamSize_ < c) return -1;
  // This is the last character-aligned start. A size of 11 with 2-byte characters gives 8.
  int64_t last = std::max<int64_t>(StreamSize_ / c * c - c, 0);
  last = last / c * c;
  // Start offsets are rounded down to whole characters, so 7 becomes 6 for UTF-16.
  int64_t pos = startPos / c * c;
  if (pos > last) return -1;
  if (pos < 0) pos = 0;

  // OnProgress may clear go to cancel. It is called before the first block and after each block
  // without a hit.
  auto progressContinues = [&](int64_t at) {
    if (!OnProgress) return true;
    bool go = true;
    OnProgress(at, StreamSize_, go);
    return go;
  };
  if (!progressContinues(pos)) return -1;

  const bool caseSensitive = options & ssoCaseSensitive;
  const bool wholeWords = options & ssoWholeWords;
  // The ANSI conversion is cached by its source text, so repeated steps with one text convert it
  // only once.
  if (c == 1 && text != ansiSource_) {
    ansiSource_ = text;
    ansiText_ = platform::wideToAnsi(text);
  }
  const QByteArray& ansiText = ansiText_;
  // Consecutive blocks overlap by the text's length plus one character. That way a hit across a
  // block boundary lies wholly inside the next block, and one refused at a block's lastIndex
  // reappears at index 1 with both neighbours in view. With a BlockSize of 4096 and 3 UTF-16
  // characters, the step is 4088 bytes.
  const int64_t advance = BlockSize - (int64_t(text.size()) + 1) * c;
  if (!block_) block_ = std::make_unique<char[]>(BlockSize);
  char* block = block_.get();

  for (bool firstOfStep = true;; firstOfStep = false) {
    int64_t read = -1;
    const char* data = ReadBlock(pos, read, firstOfStep);
    const bool lastBlock = read < BlockSize;
    int found;
    if (c == 2) {
      const char* units = data;
      // Big-endian pairs are swapped into block, so FindTextWide always sees little-endian units;
      // an odd trailing byte is ignored.
      if (encoding == vEncUnicodeBE) {
        for (int64_t k = 0; k + 1 < read; k += 2) {
          const char first = data[k], second = data[k + 1];
          block[k] = second;
          block[k + 1] = first;
        }
        units = block;
      }
      found = FindTextWide(text, QStringView(reinterpret_cast<const char16_t*>(units), read / 2),
                           lastBlock, caseSensitive, wholeWords);
    } else {
      found =
          FindTextAnsi(ansiText, QByteArrayView(data, read), lastBlock, caseSensitive, wholeWords);
    }
    // found is a 1-based unit index. A hit at unit 5 of a UTF-16 block at pos gives pos + 8.
    if (found >= 1) return pos + int64_t(found - 1) * c;
    if (!progressContinues(pos)) return -1;
    // A text whose overlap fills a whole block cannot move on: only the first block counts.
    if (advance <= 0) return -1;
    pos = (pos + advance) / c * c;
    if (pos < 0 || pos > last) return -1;
    // A block shorter than BlockSize reached the stream's end, so the search stops there.
    if (read != BlockSize) return -1;
  }
}
