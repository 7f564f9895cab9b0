#include "engine/StreamSearch.h"

#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include "engine/DocumentReader.h"
#include "platform/classlib/ClassLib.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"

namespace {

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

inline bool isDelimiter(unsigned code) {
  return code < 128 && kDelimiters[code];
}

// Case tables: the 1252 lower-case mapping for bytes, the Unicode simple mapping for units,
// and for every lowered value the units that lower to it (the candidates of a scan).
struct AnsiTables {
  static constexpr const std::array<unsigned char, 256>& lower = platform::kAnsiLowerTable;
  std::array<std::vector<unsigned char>, 256> preimages;
  AnsiTables() {
    for (int b = 0; b < 256; ++b) preimages[lower[b]].push_back(static_cast<unsigned char>(b));
  }
};
const AnsiTables& ansiTables() {
  static const AnsiTables tables;
  return tables;
}

struct WideTables {
  std::vector<char16_t> lower;
  std::vector<std::vector<char16_t>> preimages;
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
  int count = 0;
  Unit values[3] = {};
  bool contains(Unit u) const {
    for (int k = 0; k < count; ++k)
      if (values[k] == u) return true;
    return false;
  }
};

// How a 16-byte filter tests one unit of the text sought: the unit ORed with a mask equals a value
// (one value, or two that differ in one bit, as the two cases of most letters do), or the unit
// is one of up to three values.
template <typename Unit>
struct EndTest {
  bool masked = false;
  Unit mask = 0, value = 0;
  Unit values[3] = {};
  explicit EndTest(const Candidates<Unit>& set) {
    const unsigned differ = set.count == 2 ? unsigned(set.values[0] ^ set.values[1]) : 0;
    if (set.count == 1 || (differ != 0 && (differ & (differ - 1)) == 0)) {
      masked = true;
      mask = Unit(differ);
      value = Unit(set.values[0] | mask);
    }
    for (int k = 0; k < 3; ++k) values[k] = set.values[k < set.count ? k : 0];
  }
};

#if defined(__SSE2__)
inline __m128i splat(unsigned char v) {
  return _mm_set1_epi8(static_cast<char>(v));
}
inline __m128i splat(char16_t v) {
  return _mm_set1_epi16(static_cast<short>(v));
}
template <typename Unit>
inline __m128i equalUnits(__m128i a, __m128i b) {
  if constexpr (sizeof(Unit) == 1)
    return _mm_cmpeq_epi8(a, b);
  else
    return _mm_cmpeq_epi16(a, b);
}

// The splatted form of an EndTest, made once per scan.
template <typename Unit, bool Masked>
struct EndFilter {
  __m128i v0, v1, v2;  // masked: the mask and the value
  explicit EndFilter(const EndTest<Unit>& test) {
    if constexpr (Masked) {
      v0 = splat(test.mask);
      v1 = splat(test.value);
      v2 = v1;
    } else {
      v0 = splat(test.values[0]);
      v1 = splat(test.values[1]);
      v2 = splat(test.values[2]);
    }
  }
  __m128i operator()(__m128i data) const {
    if constexpr (Masked)
      return equalUnits<Unit>(_mm_or_si128(data, v0), v1);
    else
      return _mm_or_si128(_mm_or_si128(equalUnits<Unit>(data, v0), equalUnits<Unit>(data, v1)),
                          equalUnits<Unit>(data, v2));
  }
};

// Runs over text[from..lastIndex] 16 bytes at a time and hands every place where the units
// at firstAt and lastAt (within the text sought) both pass their test to accept (in ascending
// order) until it takes one; returns that place, or -1 with from set to the first place not yet
// looked at.
template <typename Unit, bool FirstMasked, bool LastMasked, typename Accept>
int scanCandidates(const Unit* text, int& from, int lastIndex, int firstAt, int lastAt,
                   const EndTest<Unit>& firstTest, const EndTest<Unit>& lastTest,
                   const Accept& accept) {
  constexpr int lanes = 16 / sizeof(Unit);
  const EndFilter<Unit, FirstMasked> first(firstTest);
  const EndFilter<Unit, LastMasked> last(lastTest);
  const Unit* head = text + firstAt;
  const Unit* tail = text + lastAt;
  auto candidates = [&](int at) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(head + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail + at));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(first(a), last(b))));
  };
  // The candidates of a mask in ascending order, until accept takes one (-1: none).
  auto take = [&](uint32_t mask, int base) {
    while (mask != 0) {
      const int bit = __builtin_ctz(mask);
      const int at = base + bit / static_cast<int>(sizeof(Unit));
      if (accept(at)) return at;
      mask &= ~((sizeof(Unit) == 1 ? 1u : 3u) << bit);
    }
    return -1;
  };
  int i = from;
  // Two filters of 16 bytes at a time: one test of both covers the stretches without a
  // candidate.
  for (; i + 2 * lanes - 1 <= lastIndex; i += 2 * lanes)
    if (const uint32_t mask = candidates(i) | candidates(i + lanes) << 16; mask != 0)
      if (const int at = take(mask, i); at >= 0) return at;
  for (; i + lanes - 1 <= lastIndex; i += lanes)
    if (const int at = take(candidates(i), i); at >= 0) return at;
  from = i;
  return -1;
}
#endif

template <typename Unit, typename Preimages>
Candidates<Unit> candidatesOf(Unit lowered, const Preimages& preimages) {
  Candidates<Unit> set;
  const auto& list = preimages[lowered];
  if (list.size() > 3) return set;  // count 0: compare through the table
  for (auto u : list) set.values[set.count++] = u;
  return set;
}

// How often a unit stands in German or English text, per 10,000 units (letters by their
// share in German, capitals a tenth of that, a UTF-8 lead byte of the umlauts as often as
// they are): the filter tests the two rarest units of the text sought.
constexpr std::array<uint16_t, 256> makeUnitFrequencies() {
  std::array<uint16_t, 256> f{};
  for (auto& v : f) v = 5;
  const char* letters = "abcdefghijklmnopqrstuvwxyz";
  constexpr uint16_t german[26] = {651, 189, 306, 508, 1740, 166, 301, 476, 755,
                                   27,  121, 344, 253, 978,  251, 79,  2,   700,
                                   727, 615, 435, 67,  189,  3,   4,   113};
  for (int k = 0; k < 26; ++k) {
    f[static_cast<unsigned char>(letters[k])] = german[k];
    f[static_cast<unsigned char>(letters[k] - 32)] = uint16_t(german[k] / 10 + 1);
  }
  f[' '] = 1500;
  f['\r'] = f['\n'] = 150;
  f['.'] = f[','] = 100;
  for (int d = '0'; d <= '9'; ++d) f[d] = 30;
  for (int b = 0x80; b < 0x100; ++b) f[b] = 3;
  f[0xC3] = 100;
  return f;
}
constexpr std::array<uint16_t, 256> kUnitFrequencies = makeUnitFrequencies();

// The search text made ready once for any number of blocks: lowered unless the case counts,
// and for two of its units (the rarest) the values they may have in the text.
template <typename Unit>
struct Matcher {
  QVarLengthArray<Unit, 128> sub;
  const Unit* lowerTable = nullptr;  // null: the case counts
  bool simd = false;
  int firstAt = 0, lastAt = 0;  // the tested units, firstAt <= lastAt
  Candidates<Unit> first;       // the values of the unit at firstAt (count 0: through the table)
  EndTest<Unit> firstTest{first}, lastTest{first};

  template <typename Tables>
  Matcher(const Unit* text, qsizetype length, bool caseSensitive, const Tables* tables)
      : sub(text, text + length) {
    if (!caseSensitive) {
      lowerTable = tables->lower.data();
      for (auto& u : sub) u = lowerTable[u];
    }
    auto valuesAt = [&](int k) {
      if (!caseSensitive) return candidatesOf<Unit>(sub[k], tables->preimages);
      Candidates<Unit> set;
      set.count = 1;
      set.values[0] = sub[k];
      return set;
    };
    auto frequency = [&](const Candidates<Unit>& set) {
      int sum = 0;
      for (int v = 0; v < set.count; ++v)
        sum += set.values[v] < 256 ? kUnitFrequencies[set.values[v]] : 3;
      return sum;
    };
    // The rarest unit, then the rarest not next to it (neighbours such as the two bytes of
    // one UTF-8 character tend to come together), else the rarest other one.
    const int n = int(sub.size());
    auto rarest = [&](auto allowed) {
      int best = -1, bestFrequency = 0;
      for (int k = 0; k < n; ++k) {
        const Candidates<Unit> set = valuesAt(k);
        if (set.count == 0 || !allowed(k)) continue;
        const int f = frequency(set);
        if (best < 0 || f < bestFrequency) best = k, bestFrequency = f;
      }
      return best;
    };
    const int one = rarest([](int) { return true; });
    first = valuesAt(0);
    if (one < 0) return;  // no unit with few enough values: no filter
    int two = rarest([one](int k) { return k < one - 1 || k > one + 1; });
    if (two < 0) two = rarest([one](int k) { return k != one; });
    if (two < 0) two = one;
    firstAt = std::min(one, two);
    lastAt = std::max(one, two);
    firstTest = EndTest<Unit>(valuesAt(firstAt));
    lastTest = EndTest<Unit>(valuesAt(lastAt));
    simd = true;
  }

  // The first 0-based position i (in ascending order) where the text compares equal and the
  // whole-word rule holds, or -1. Candidates are found by testing two units of the text
  // sought at once, 16 bytes at a time; only those are compared in full.
  int find(const Unit* text, int textLength, bool lastBlock, bool wholeWords) const {
    const int subLength = int(sub.size());
    const int lastIndex = textLength - subLength;  // N - 1
    if (lastIndex < 0) return -1;
    const Unit* want = sub.data();
    const Unit* table = lowerTable;
    auto lowered = [table](Unit u) { return table ? table[u] : u; };
    auto accept = [&](int i) -> bool {
      // The case rule is tested once, outside the loop over the units.
      const Unit* at = text + i;
      if (table) {
        for (int k = 0; k < subLength; ++k)
          if (table[at[k]] != want[k]) return false;
      } else if (std::memcmp(at, want, size_t(subLength) * sizeof(Unit)) != 0) {
        return false;
      }
      if (!wholeWords) return true;
      if (i == lastIndex && !lastBlock) return false;
      if (i > 0 && !isDelimiter(text[i - 1])) return false;
      if (i < lastIndex && !isDelimiter(text[i + subLength])) return false;
      return true;
    };
    int i = 0;
#if defined(__SSE2__)
    if (simd) {
      int at;
      if (firstTest.masked && lastTest.masked)
        at = scanCandidates<Unit, true, true>(text, i, lastIndex, firstAt, lastAt, firstTest,
                                              lastTest, accept);
      else if (firstTest.masked)
        at = scanCandidates<Unit, true, false>(text, i, lastIndex, firstAt, lastAt, firstTest,
                                               lastTest, accept);
      else if (lastTest.masked)
        at = scanCandidates<Unit, false, true>(text, i, lastIndex, firstAt, lastAt, firstTest,
                                               lastTest, accept);
      else
        at = scanCandidates<Unit, false, false>(text, i, lastIndex, firstAt, lastAt, firstTest,
                                                lastTest, accept);
      if (at >= 0) return at;
    }
#endif
    for (; i <= lastIndex; ++i) {
      if (first.count > 0 ? !first.contains(text[i]) : lowered(text[i]) != want[0]) continue;
      if (accept(i)) return i;
    }
    return -1;
  }
};
using AnsiMatcher = Matcher<unsigned char>;
using WideMatcher = Matcher<char16_t>;

}  // namespace

TKvStreamSearchOptions stepOptions(const QString& text, const QString& documentMarkerPrefix,
                                   TKvStreamSearchOptions options) {
  if (!documentMarkerPrefix.isEmpty() && text.startsWith(documentMarkerPrefix))
    options &= ssoCaseSensitive;
  return options;
}

bool IsSearchWordDelimiter(char16_t c) {
  return isDelimiter(c);
}

int FindTextAnsi(QByteArrayView SubText, QByteArrayView Text, bool LastBlock, bool CaseSensitive,
                 bool WholeWords) {
  if (SubText.isEmpty() || Text.isEmpty() || SubText.size() > Text.size()) return 0;
  const AnsiMatcher matcher(reinterpret_cast<const unsigned char*>(SubText.data()), SubText.size(),
                            CaseSensitive, &ansiTables());
  return matcher.find(reinterpret_cast<const unsigned char*>(Text.data()), int(Text.size()),
                      LastBlock, WholeWords) +
         1;
}

int FindTextWide(QStringView SubText, QStringView Text, bool LastBlock, bool CaseSensitive,
                 bool WholeWords) {
  if (SubText.isEmpty() || Text.isEmpty() || SubText.size() > Text.size()) return 0;
  const WideMatcher matcher(reinterpret_cast<const char16_t*>(SubText.utf16()), SubText.size(),
                            CaseSensitive, CaseSensitive ? nullptr : &wideTables());
  return matcher.find(reinterpret_cast<const char16_t*>(Text.utf16()), int(Text.size()), LastBlock,
                      WholeWords) +
         1;
}

TKvStreamSearch::TKvStreamSearch(QObject* AOwner) : QObject(AOwner) {}

TKvStreamSearch::~TKvStreamSearch() {
  FreeStream();
}

void TKvStreamSearch::FreeStream() {
  DropWindow();
  if (OwnsStream_ && Stream_) {
    reader_.reset();
    Stream_ = nullptr;
  }
}

void TKvStreamSearch::SetFileName(const QString& Name) {
  FreeStream();
  if (Name.isEmpty()) return;
  SearchString_.clear();
  Encoding_ = vEncANSI;
  Options_ = 0;
  FileName_ = Name;
  OwnsStream_ = true;
  auto file = std::make_shared<DocumentReader>();
  if (!file->open(Name))
    throw platform::VclError(
        QStringLiteral("Cannot open file \"%1\". Error %2").arg(Name).arg(file->lastError()));
  reader_ = std::move(file);
  Stream_ = reader_.get();
}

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

void TKvStreamSearch::DoFindFirst() {
  FoundStart_ = -1;
  FoundLength_ = 0;
  FoundStart_ = FindInBlocks(SearchString_, Encoding_, Options_, StartPosition_);
  FoundLength_ = FoundStart_ >= 0 ? int64_t(SearchString_.size()) * CharSize_ : 0;
}

void TKvStreamSearch::DoFindNext() {
  if (!context_) {
    FindNext(SearchString_, Options_);
    return;
  }
  // Asked at every step, without a copy of the stored text; an empty shared text (outside a
  // run) costs no copy either.
  const QString sharedText = context_->streamSearchText();
  const TKvStreamSearchOptions options =
      stepOptions(sharedText, sharedText.isEmpty() ? QString() : context_->documentMarkerPrefix(),
                  streamSearchOptions(context_->caseSensitive(), context_->wholeWords()));
  FindNext(context_->searchModeActive() ? sharedText : SearchString_, options);
}

namespace {
// Equal texts; the same shared storage (the usual case from one step to the next) needs no
// comparison, since shared storage is never changed in place.
bool sameText(const QString& a, const QString& b) {
  return (a.data_ptr().isSharedWith(b.data_ptr()) && a.constData() == b.constData() &&
          a.size() == b.size()) ||
         a == b;
}
}  // namespace

bool TKvStreamSearch::FindNext(const QString& text, TKvStreamSearchOptions options) {
  const int64_t start = FoundStart_ + CharSize_;
  if (&text != &SearchString_ && !sameText(text, SearchString_)) SearchString_ = text;
  FoundStart_ = FindInBlocks(SearchString_, Encoding_, options, start);
  FoundLength_ = FoundStart_ >= 0 ? int64_t(SearchString_.size()) * CharSize_ : 0;
  return FoundStart_ >= 0;
}

void TKvStreamSearch::DropWindow() {
  windowPos_ = -1;
  windowLength_ = 0;
  windowStream_ = nullptr;
  windowStamp_.reset();
  windowVouched_ = false;
}

inline int64_t TKvStreamSearch::StepClock() const {
  if (stepClock_) return stepClock_();
#if defined(__x86_64__) || defined(__i386__)
  // A third of the system clock's cost here, and the steps of a dense chain ask at every hit.
  return int64_t(__rdtsc());
#else
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
#endif
}

void TKvStreamSearch::TakeStamp(int64_t now) {
  // A file written within the clock's tick before the stamp could be written again with the
  // same times, so a window read under such a stamp is never kept.
  constexpr int64_t tick = 100'000'000;  // well above the file systems' timestamp granularity
  const int64_t wallClock = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
  stamp_ = Stream_ ? Stream_->stamp() : std::nullopt;
  stampSettled_ =
      stamp_ && stamp_->writeTime < wallClock - tick && stamp_->changeTime < wallClock - tick;
  stampTakenAt_ = now;
  windowVouched_ = windowStamp_ && windowStamp_ == stamp_;
  stampBeforeRead_ = true;
}

inline const char* TKvStreamSearch::ReadBlock(int64_t pos, int64_t& read, bool firstOfStep) {
  const int64_t windowEnd = windowPos_ + windowLength_;
  if (windowStream_ == Stream_ && windowPos_ >= 0 && pos >= windowPos_ && pos <= windowEnd &&
      (pos + BlockSize <= windowEnd || windowReachesEnd_)) {
    read = std::min<int64_t>(BlockSize, windowEnd - pos);
    return window_.data() + (pos - windowPos_);
  }
  return ReadWindow(pos, read, firstOfStep);
}

const char* TKvStreamSearch::ReadWindow(int64_t pos, int64_t& read, bool firstOfStep) {
  DropWindow();
  // The stamp a window keeps is one taken before its bytes were read.
  if (!stampBeforeRead_) TakeStamp(StepClock());
  stampBeforeRead_ = false;
  // Only a window that a later step may use is read ahead from the step's first block on.
  const bool keep = stamp_ && stampSettled_;
  const int64_t windowSize = firstOfStep && !keep ? BlockSize : 16 * int64_t(BlockSize);
  window_.resize(size_t(16 * int64_t(BlockSize)));
  int64_t got = -1;
  if (Stream_->seek(pos)) got = Stream_->read(window_.data(), windowSize);
  if (got >= 0) {
    windowPos_ = pos;
    windowLength_ = got;
    windowReachesEnd_ = got < windowSize;
    windowStream_ = Stream_;
    if (keep) {
      windowStamp_ = stamp_;
      windowVouched_ = true;
    }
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

// The text made ready for the blocks of the steps that search it; kept while the text, its
// case rule and the character size stay the same.
struct TKvStreamSearch::Pattern {
  QString text;
  int charSize;
  bool caseSensitive;
  std::optional<AnsiMatcher> ansi;
  std::optional<WideMatcher> wide;
  int length;  // L, in characters
  Pattern(const QString& t, int c, bool cs) : text(t), charSize(c), caseSensitive(cs) {
    if (c == 1) {
      const QByteArray bytes = platform::wideToAnsi(text);
      ansi.emplace(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), cs,
                   &ansiTables());
    } else {
      wide.emplace(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), cs,
                   cs ? nullptr : &wideTables());
    }
    length = int(text.size());
  }
  bool serves(const QString& t, int c, bool cs) const {
    return charSize == c && caseSensitive == cs && sameText(text, t);
  }
};

const TKvStreamSearch::Pattern& TKvStreamSearch::PatternFor(const QString& text, int charSize,
                                                            bool caseSensitive) {
  // Two kept patterns serve a run that alternates between the term and the document start.
  auto& [recent, older] = patterns_;
  if (recent && recent->serves(text, charSize, caseSensitive)) return *recent;
  std::swap(recent, older);
  if (!recent || !recent->serves(text, charSize, caseSensitive))
    recent = std::make_unique<Pattern>(text, charSize, caseSensitive);
  return *recent;
}

int64_t TKvStreamSearch::FindInBlocks(const QString& text, TKvEncoding encoding,
                                      TKvStreamSearchOptions options, int64_t startPos) {
  if (text.isEmpty()) return -1;
  StartPosition_ = startPos;
  // The bytes read by an earlier step serve this one only while the file is unchanged: same
  // file, size, write and change time. One stamp serves the steps of a short while (a chain
  // of many hits would otherwise spend most of its time asking for it); a file rewritten
  // since is seen by the first step after that while, or by the first that reads.
  const int64_t now = StepClock();
  // A clock that went back (another processor's counter) counts as the while being over.
  if (!windowVouched_ || uint64_t(now - stampTakenAt_) >= uint64_t(StampServesFor)) {
    TakeStamp(now);
    if (!windowVouched_) DropWindow();
  }
  StreamSize_ = !Stream_ ? 0 : stamp_ ? stamp_->size : Stream_->size();
  CharSize_ = CharSizeOf(encoding);
  const int64_t c = CharSize_;
  // Rounded toward zero to a multiple of the character size (1 or 2; no division per step).
  auto whole = [c](int64_t offset) { return c == 2 ? offset / 2 * 2 : offset; };
  if (StreamSize_ < c) return -1;
  int64_t last = std::max<int64_t>(whole(StreamSize_) - c, 0);
  last = whole(last);
  int64_t pos = whole(startPos);
  if (pos > last) return -1;
  if (pos < 0) pos = 0;

  auto progressContinues = [&](int64_t at) {
    if (!OnProgress) return true;
    bool go = true;
    OnProgress(at, StreamSize_, go);
    return go;
  };
  if (!progressContinues(pos)) return -1;

  const bool caseSensitive = options & ssoCaseSensitive;
  const bool wholeWords = options & ssoWholeWords;
  const Pattern& pattern = PatternFor(text, CharSize_, caseSensitive);
  const int64_t advance = BlockSize - (int64_t(pattern.length) + 1) * c;

  for (bool firstOfStep = true;; firstOfStep = false) {
    int64_t read = -1;
    const char* data = ReadBlock(pos, read, firstOfStep);
    const bool lastBlock = read < BlockSize;
    int found = -1;
    if (c == 2) {
      const char* units = data;
      if (encoding == vEncUnicodeBE) {
        if (!block_) block_ = std::make_unique<char[]>(BlockSize);
        char* block = block_.get();
        for (int64_t k = 0; k + 1 < read; k += 2) {
          const char first = data[k], second = data[k + 1];
          block[k] = second;
          block[k + 1] = first;
        }
        units = block;
      }
      if (read >= 2)
        found = pattern.wide->find(reinterpret_cast<const char16_t*>(units), int(read / 2),
                                   lastBlock, wholeWords);
    } else if (read >= 1) {
      found = pattern.ansi->find(reinterpret_cast<const unsigned char*>(data), int(read), lastBlock,
                                 wholeWords);
    }
    if (found >= 0) return pos + int64_t(found) * c;
    if (!progressContinues(pos)) return -1;
    // A text whose overlap fills a whole block cannot move on: only the first block counts.
    if (advance <= 0) return -1;
    pos = whole(pos + advance);
    if (pos < 0 || pos > last) return -1;
    if (read != BlockSize) return -1;
  }
}
