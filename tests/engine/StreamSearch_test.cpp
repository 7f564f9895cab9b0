// The stream search against a plain, literal implementation of the block algorithm, plus the
// match rules as tables.
#include <gtest/gtest.h>

#include <QFile>
#include <QThread>
#include <filesystem>
#include <random>

#include "engine/StreamSearch.h"
#include "platform/classlib/ClassLib.h"
#include "platform/text/CodePage.h"
#include "tests/support/TempFolder.h"

namespace {

// An in-memory TKvSearchStream that counts its reads and can be set to fail every read reaching
// past a chosen offset.
class MemoryStream : public TKvSearchStream {
 public:
  explicit MemoryStream(QByteArray data) : data_(std::move(data)) {}
  int64_t size() override { return data_.size(); }
  // Seeking past the end is allowed; a read there then returns 0 bytes through the clamp below.
  bool seek(int64_t offset) override {
    if (offset < 0) return false;
    pos_ = offset;
    return true;
  }
  int64_t read(char* buffer, int64_t count) override {
    ++reads;
    // The whole read fails, even when it starts before the bad spot: with failFrom_ 65546, a read
    // of 65536 bytes at 0 ends at 65536 and succeeds, while the next block read at 65532 would end
    // at 131068 and fails.
    if (failFrom_ >= 0 && pos_ + count > failFrom_) return -1;  // a bad spot in the range
    // n is the number of bytes left, cut to count and never negative once pos_ is past the end.
    int64_t n = std::clamp<int64_t>(data_.size() - pos_, 0, count);
    memcpy(buffer, data_.constData() + pos_, size_t(n));
    pos_ += n;
    return n;
  }
  void failReadsFrom(int64_t offset) { failFrom_ = offset; }
  void setData(QByteArray data) { data_ = std::move(data); }
  int reads = 0;

 private:
  QByteArray data_;
  int64_t pos_ = 0;
  int64_t failFrom_ = -1;
};

// A stream with a stamp, as an open file has; every rewrite changes it. Its times lie long in
// the past, so the search may keep what it read for later steps.
class StampedStream : public MemoryStream {
 public:
  using MemoryStream::MemoryStream;
  std::optional<platform::FileStamp> stamp() override {
    ++stamps;
    // The size follows the current data and the last field grows with each rewrite, so even a
    // rewrite of equal length gives a different stamp.
    return platform::FileStamp{1, 2, size(), 1'000'000'000, 1'000'000'000 + rewrites};
  }
  void rewrite(QByteArray data) {
    setData(std::move(data));
    ++rewrites;
  }
  int stamps = 0;
  int rewrites = 0;
};

// --- the reference: every step as written, copies and lower-casing included -----------------
bool refDelimiter(unsigned c) {
  // Codes 0–47, 58–64, 91–94, 96 and 123–127 are delimiters; letters, digits, '_' (95) and every
  // code above 127 are word characters, so "_Wort" or "äWort" is no whole word.
  return c <= 47 || (c >= 58 && c <= 64) || (c >= 91 && c <= 94) || c == 96 ||
         (c >= 123 && c <= 127);
}

// Returns the 1-based position of the first match in text, or 0; sub and text are taken by value,
// so lower-casing changes only these copies.
template <typename Str>
int refFind(Str sub, Str text, bool lastBlock, bool cs, bool ww) {
  if (sub.isEmpty() || text.isEmpty()) return 0;
  Str origText = text;
  if (!cs) {
    if constexpr (std::is_same_v<Str, QByteArray>) {
      platform::CharLowerBuffA(sub.data(), sub.size());
      platform::CharLowerBuffA(text.data(), text.size());
    } else {
      platform::CharLowerBuffW(reinterpret_cast<char16_t*>(sub.data()), sub.size());
      platform::CharLowerBuffW(reinterpret_cast<char16_t*>(text.data()), text.size());
    }
  }
  // The whole-word test reads the text as it was before lower-casing; bytes are read as unsigned,
  // so those of 128 and above count as codes above 127.
  auto code = [&](qsizetype i) -> unsigned {
    if constexpr (std::is_same_v<Str, QByteArray>)
      return static_cast<unsigned char>(origText[i]);
    else
      return origText[i].unicode();
  };
  // n is the number of start positions: a text of 5 with a sub of 2 gives 4.
  const qsizetype n = text.size() - sub.size() + 1;
  for (qsizetype i = 1; i <= n; ++i) {
    bool equal = true;
    for (qsizetype k = 0; k < sub.size() && equal; ++k) equal = text[i - 1 + k] == sub[k];
    if (!equal) continue;
    if (ww) {
      // A match ending at the block's end has an unknown next character unless this is the last
      // block; the overlap of the next block finds it again. Position 1 has no character before it
      // and passes.
      if (i == n && !lastBlock) continue;
      if (i > 1 && !refDelimiter(code(i - 2))) continue;
      if (i < n && !refDelimiter(code(i - 1 + sub.size()))) continue;
    }
    return int(i);
  }
  return 0;
}

// Gives the byte offset of the first hit at or after start, rounded down to whole characters, or
// -1.
int64_t refBlocks(const QByteArray& file, const QString& t, int c, bool cs, bool ww,
                  int64_t start) {
  if (t.isEmpty()) return -1;
  const int64_t size = file.size();
  if (size < c) return -1;
  // last is the start of the last whole character: for c = 2 and 7 bytes, 6 − 2 = 4; for c = 1 and
  // "abc", 2, so a start of 3 misses.
  int64_t last = std::max<int64_t>(size / c * c - c, 0) / c * c;
  int64_t pos = start / c * c;
  if (pos > last) return -1;
  // A negative start is checked against last first and then taken as 0: -5 searches from 0.
  if (pos < 0) pos = 0;
  for (;;) {
    QByteArray block = file.mid(pos, 65536);
    const int64_t r = block.size();
    // A block shorter than 65536 bytes is taken as the file's last one, where its end counts as a
    // word boundary.
    const bool lastBlock = r < 65536;
    int i;
    if (c == 2) {
      // Decodes little-endian byte pairs; an odd trailing byte is dropped by r / 2 and can't be
      // part of a hit.
      QString wide(r / 2, Qt::Uninitialized);
      for (int64_t k = 0; k < r / 2; ++k)
        wide[k] = QChar(char16_t(uchar(block.at(2 * k)) | (uchar(block.at(2 * k + 1)) << 8)));
      i = refFind<QString>(t, wide, lastBlock, cs, ww);
    } else {
      i = refFind<QByteArray>(platform::wideToAnsi(t), block, lastBlock, cs, ww);
    }
    // Turns the 1-based character index into a byte offset.
    if (i >= 1) return pos + int64_t(i - 1) * c;
    // The next block starts term length + 1 characters before this one's end, so a hit across the
    // seam lies whole in it. For "Wort" with c = 1 the next block starts at 65531 and finds a hit
    // at 65533.
    pos = (pos + 65536 - (t.size() + 1) * c) / c * c;
    if (pos < 0 || pos > last) return -1;
    if (r != 65536) return -1;
  }
}

// A context whose answers are plain fields; tests keep a raw pointer after handing it over so they
// can change the answers between steps.
struct FixedContext : StreamSearchContext {
  bool cs = false, ww = false, active = false;
  QString text, prefix;
  bool caseSensitive() const override { return cs; }
  bool wholeWords() const override { return ww; }
  bool searchModeActive() const override { return active; }
  QString streamSearchText() const override { return text; }
  QString documentMarkerPrefix() const override { return prefix; }
};

// Collects FindFirst from 0 and then FindNext until a miss or limit hits. The context copies the
// option bits because FindNext outside search mode takes the whole-word choice from the context.
QList<int64_t> allHits(TKvStreamSearch& search, const QString& term, TKvEncoding enc,
                       TKvStreamSearchOptions options, int limit = 100000) {
  QList<int64_t> hits;
  auto context = std::make_unique<FixedContext>();
  context->cs = options & ssoCaseSensitive;
  context->ww = options & ssoWholeWords;
  search.SetContext(std::move(context));
  if (!search.FindFirst(term, enc, options, 0)) return hits;
  hits << search.FoundStart();
  while (hits.size() < limit && search.FindNext()) hits << search.FoundStart();
  return hits;
}

// Each next search starts one character after the last hit, so overlapping hits count: "aa" in
// "aaaa" gives 0, 1 and 2.
QList<int64_t> refHits(const QByteArray& file, const QString& term, int c, bool cs, bool ww,
                       int limit = 100000) {
  QList<int64_t> hits;
  int64_t at = refBlocks(file, term, c, cs, ww, 0);
  while (at >= 0 && hits.size() < limit) {
    hits << at;
    at = refBlocks(file, term, c, cs, ww, at + c);
  }
  return hits;
}

}  // namespace

// A fixed seed makes every failure repeatable. Files of up to 200,000 bytes span up to four blocks
// and mix cases, delimiters, line breaks and bytes above 127.
TEST(StreamSearchProperty, FastSearchEqualsThePlainAlgorithmOnRandomData) {
  std::mt19937 random(20261215);
  const QByteArray alphabet(
      "aAbB .,_\xE4\xC4\xC3\xA4"
      "1(\r\n\xA0x",
      18);
  const QStringList terms = {"a",
                             "ab",
                             "aA",
                             "Ab",
                             "aa",
                             "a b",
                             "b.",
                             "\xE4"
                             "a",
                             "_a",
                             "aaa",
                             "ba",
                             "x",
                             QString(QChar(0xC4)) + "b"};
  for (int round = 0; round < 60; ++round) {
    const int size = std::uniform_int_distribution<int>(0, 200000)(random);
    QByteArray file(size, 'a');
    for (auto& b : file) b = alphabet[std::uniform_int_distribution<int>(0, 17)(random)];
    for (int enc = 0; enc < 2; ++enc) {
      const int c = enc == 0 ? 1 : 2;
      const QString term = terms[std::uniform_int_distribution<int>(0, terms.size() - 1)(random)];
      // The reference reads bit 1 as case-sensitive and bit 2 as whole words, while the search
      // gets the same bits as TKvStreamSearchOptions.
      const int optionBits = std::uniform_int_distribution<int>(0, 3)(random);
      MemoryStream stream(file);
      TKvStreamSearch search;
      search.SetStream(&stream);
      // The 3000-hit cap bounds the run on files full of one-letter hits.
      const auto fast = allHits(search, term, c == 1 ? vEncANSI : vEncUnicodeLE, optionBits, 3000);
      const auto plain = refHits(file, term, c, optionBits & 1, optionBits & 2, 3000);
      ASSERT_EQ(fast, plain) << "round " << round << " size " << size << " term "
                             << term.toStdString() << " options " << optionBits << " c " << c;
    }
  }
}

TEST(StreamSearchProperty, LongChainsOverSeveralMegabytesEqualThePlainAlgorithm) {
  std::mt19937 random(99);
  // Just over 3 MiB, about 48 blocks. The alphabet has none of the letters of "wort", so "wort"
  // occurs only in the 2500 " Wort " pieces laid over it.
  QByteArray file(3 * 1024 * 1024 + 777, 'x');
  for (auto& b : file) b = "abcdefgh ,.XYZ"[random() % 14];
  for (int k = 0; k < 2500; ++k) file.replace(int(random() % (file.size() - 8)), 6, " Wort ");
  for (int optionBits = 0; optionBits < 4; ++optionBits) {
    MemoryStream stream(file);
    TKvStreamSearch search;
    search.SetStream(&stream);
    const auto fast = allHits(search, "wort", vEncANSI, optionBits);
    EXPECT_EQ(fast, refHits(file, "wort", 1, optionBits & 1, optionBits & 2)) << optionBits;
    // The only "wort" text is capitalised, so a case-sensitive search must find nothing and any
    // other must find hits.
    EXPECT_EQ(fast.isEmpty(), bool(optionBits & 1));
    // The same ANSI bytes are read as UTF-16 pairs.
    const auto wide = allHits(search, "Wo", vEncUnicodeLE, optionBits, 5000);
    EXPECT_EQ(wide, refHits(file, "Wo", 2, optionBits & 1, optionBits & 2, 5000)) << optionBits;
  }
}

// Checks the block matchers directly against refFind on short texts, including empty ones, with
// terms of 1 to 3 bytes; the wide texts come from the same bytes through ansiToWide.
TEST(StreamSearchProperty, MatchersEqualThePlainRulesOnShortTexts) {
  std::mt19937 random(7);
  const QByteArray alphabet("aAbB.\xE4\xC4_\x8A\x9A\xFF\x9F", 12);
  for (int round = 0; round < 20000; ++round) {
    QByteArray text(std::uniform_int_distribution<int>(0, 40)(random), 'a');
    for (auto& b : text) b = alphabet[std::uniform_int_distribution<int>(0, 11)(random)];
    QByteArray sub(std::uniform_int_distribution<int>(1, 3)(random), 'a');
    for (auto& b : sub) b = alphabet[std::uniform_int_distribution<int>(0, 11)(random)];
    const bool last = random() & 1, cs = random() & 1, ww = random() & 1;
    ASSERT_EQ(FindTextAnsi(sub, text, last, cs, ww), refFind<QByteArray>(sub, text, last, cs, ww))
        << text.toHex().toStdString() << " / " << sub.toHex().toStdString();
    const QString wtext = platform::ansiToWide(text), wsub = platform::ansiToWide(sub);
    ASSERT_EQ(FindTextWide(wsub, wtext, last, cs, ww), refFind<QString>(wsub, wtext, last, cs, ww));
  }
}

// --- seam, overlap, ends ---------------------------------------------------------------------

struct HitCase {
  const char* name;
  QByteArray file;
  QString term;
  TKvStreamSearchOptions options;
  // The expected hits as byte offsets, in order.
  QList<int64_t> hits;
};
class StreamSearchHits : public ::testing::TestWithParam<HitCase> {};
TEST_P(StreamSearchHits, FindsExactlyTheseOffsets) {
  MemoryStream stream(GetParam().file);
  TKvStreamSearch search;
  search.SetStream(&stream);
  EXPECT_EQ(allHits(search, GetParam().term, vEncANSI, GetParam().options), GetParam().hits);
}

// Fills size bytes with fill and overwrites them from at with piece.
QByteArray withAt(int size, int64_t at, const QByteArray& piece, char fill = 'x') {
  QByteArray file(size, fill);
  file.replace(at, piece.size(), piece);
  return file;
}

// AcrossTheSeamWholeWord puts "Wort" at 65534–65537 across the seam at 65536. WholeWordAtFileEnd
// ends it at byte 69999, where the file's end is the word boundary. In
// CaseInsensitiveAsciiOnlyInUtf8 only the second word, at 7, differs from the term just in ASCII
// letters.
INSTANTIATE_TEST_SUITE_P(
    Table, StreamSearchHits,
    ::testing::Values(
        HitCase{"OverlappingHits", "aaaa", "aa", 0, {0, 1, 2}},
        HitCase{"AcrossTheSeam", withAt(100000, 65533, "Wort"), "Wort", 0, {65533}},
        HitCase{"AcrossTheSeamWholeWord",
                withAt(100000, 65533, " Wort "),
                "wort",
                ssoWholeWords,
                {65534}},
        HitCase{
            "EndingAtTheBlockEnd", withAt(100000, 65532, " Wort "), "Wort", ssoWholeWords, {65533}},
        HitCase{
            "WholeWordAtFileEnd", withAt(70000, 69995, " Wort"), "Wort", ssoWholeWords, {69996}},
        HitCase{"WholeWordAtFileStart", "Wort und", "wort", ssoWholeWords, {0}},
        HitCase{"CaseSensitiveMisses", "WORT wort", "Wort", ssoCaseSensitive, {}},
        HitCase{"CaseInsensitiveAsciiOnlyInUtf8",
                "\xC3\x84rger \xC3\xA4RGER",
                platform::ansiToWide("\xC3\xA4rger"),
                0,
                {7}},
        HitCase{"TextLongerThanFile", "abc", "abcd", 0, {}}, HitCase{"EmptyFile", "", "a", 0, {}},
        HitCase{"OneByteFile", "a", "a", 0, {0}}, HitCase{"HitAtLastPosition", "xxa", "a", 0, {2}}),
    [](const auto& info) { return std::string(info.param.name); });

struct WordCase {
  QString text;
  bool hit;
};
class WholeWordRules : public ::testing::TestWithParam<WordCase> {};
TEST_P(WholeWordRules, AnsiAndWideAgree) {
  const QString& text = GetParam().text;
  // Arguments: last block, case-insensitive, whole words; a result above 0 is a hit. "a\x7FWort~",
  // "@Wort`" and "{Wort}" hit because 127, 126, 64, 96, 123 and 125 are delimiters. Umlauts,
  // U+00A0 and the typographic quotes are above 127 and so count as word characters.
  EXPECT_EQ(FindTextWide(u"Wort", text, true, false, true) > 0, GetParam().hit)
      << text.toStdString();
  const QByteArray ansi = platform::wideToAnsi(text);
  EXPECT_EQ(FindTextAnsi("Wort", ansi, true, false, true) > 0, GetParam().hit)
      << text.toStdString();
  // In UTF-8 every byte of a non-ASCII neighbour is a word character too.
  EXPECT_EQ(FindTextAnsi("Wort", text.toUtf8(), true, false, true) > 0, GetParam().hit);
}
INSTANTIATE_TEST_SUITE_P(Table, WholeWordRules,
                         ::testing::Values(WordCase{"das Wort.", true}, WordCase{"(Wort)", true},
                                           WordCase{"Wort", true}, WordCase{"ein Wortes", false},
                                           WordCase{"_Wort", false}, WordCase{"Wort1", false},
                                           WordCase{u"\u00E4Wort"_qs, false},
                                           WordCase{u"Wort\u00A0x"_qs, false},
                                           WordCase{u"\u201EWort\u201C"_qs, false},
                                           WordCase{"a\x7FWort~", true}, WordCase{"@Wort`", true},
                                           WordCase{"{Wort}", true}));

// After a miss, FoundStart is -1 and FoundLength 0, and the next FindNext starts again from offset
// 0.
TEST(StreamSearch, FindNextAfterAMissStartsAgainAtTheBeginning) {
  MemoryStream stream("ab ab");
  TKvStreamSearch search;
  search.SetStream(&stream);
  search.SetContext(std::make_unique<FixedContext>());
  ASSERT_TRUE(search.FindFirst("ab", vEncANSI, 0, 0));
  ASSERT_TRUE(search.FindNext());
  EXPECT_EQ(search.FoundStart(), 3);
  EXPECT_FALSE(search.FindNext());
  EXPECT_EQ(search.FoundStart(), -1);
  EXPECT_EQ(search.FoundLength(), 0);
  ASSERT_TRUE(search.FindNext());
  EXPECT_EQ(search.FoundStart(), 0);
  EXPECT_EQ(search.FoundLength(), 2);
}

TEST(StreamSearch, Utf16OddLastByteIsNeverPartOfAHit) {
  // Seven bytes: three UTF-16 characters and a lone 'd' that forms no character; a one-byte file
  // holds no character at all.
  QByteArray file = QByteArray("a\0b\0c\0", 6) + QByteArray("d", 1);
  MemoryStream stream(file);
  TKvStreamSearch search;
  search.SetStream(&stream);
  EXPECT_TRUE(search.FindFirst("c", vEncUnicodeLE, 0, 0));
  EXPECT_EQ(search.FoundStart(), 4);
  EXPECT_EQ(search.FoundLength(), 2);
  EXPECT_FALSE(search.FindFirst("d", vEncUnicodeLE, 0, 0));
  MemoryStream one(QByteArray("a", 1));
  search.SetStream(&one);
  EXPECT_FALSE(search.FindFirst("a", vEncUnicodeLE, 0, 0));
}

TEST(StreamSearch, Utf16CaseFoldsUmlautsAndSeamsWork) {
  // "Ärger" at character 32766 covers bytes 65532–65541, across the first block seam at 65536.
  // Case-insensitive, the capital Ä folds to match ä; case-sensitive, ärger misses.
  QString text(40000, u'x');
  text.replace(32766, 5, u"\u00C4rger"_qs);
  QByteArray file(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  MemoryStream stream(file);
  TKvStreamSearch search;
  search.SetStream(&stream);
  EXPECT_EQ(allHits(search, u"\u00E4RGER"_qs, vEncUnicodeLE, 0), QList<int64_t>{32766 * 2});
  EXPECT_EQ(allHits(search, u"\u00E4rger"_qs, vEncUnicodeLE, ssoCaseSensitive), QList<int64_t>{});
}

TEST(StreamSearch, ModeActiveSearchesTheSharedTextAndMarkerSearchIgnoresWholeWords) {
  // Offsets: "x" 0, first "#C:\" 1, "Text" 7, second "#C:\" 12.
  MemoryStream stream("x#C:\\a\nText\n#C:\\b\n");
  TKvStreamSearch search;
  search.SetStream(&stream);
  auto owned = std::make_unique<FixedContext>();
  FixedContext* context = owned.get();
  context->ww = true;
  context->prefix = "#C:\\";
  search.SetContext(std::move(owned));
  ASSERT_TRUE(search.FindFirst("Text", vEncANSI, ssoWholeWords, 0));
  EXPECT_EQ(search.FoundStart(), 7);
  context->active = true;
  // In search mode FindNext takes the context's text; since it equals the marker prefix, whole
  // words are not applied to it.
  context->text = "#C:\\";
  ASSERT_TRUE(search.FindNext());  // "#" after "x" would fail a whole-word test
  EXPECT_EQ(search.FoundStart(), 12);
  EXPECT_EQ(search.SearchString(), "#C:\\");
  ASSERT_FALSE(search.FindNext());
  // The miss ends the chain; the next FindNext starts over and finds the marker at 1.
  ASSERT_TRUE(search.FindNext());
  EXPECT_EQ(search.FoundStart(), 1);
  // Not in search mode: the stored text is searched, with the window's whole-word option.
  context->active = false;
  context->text = "Text";
  // With options 0 the first "x" is found at 0. The following FindNext uses the context's
  // whole-word setting, so the "x" inside "Text" at 9 fails.
  ASSERT_TRUE(search.FindFirst("x", vEncANSI, 0, 0));
  EXPECT_FALSE(search.FindNext());  // the "x" of "Text" is no whole word
  EXPECT_EQ(search.SearchString(), "x");
  context->ww = false;
  // This FindNext comes right after a miss, so it starts over and finds the "x" at 0.
  ASSERT_TRUE(search.FindNext());
  EXPECT_EQ(search.FoundStart(), 0);
}

// The first block reads bytes 0–65535. The second starts at 65536 − (3 + 1) = 65532 and reaches
// past the bad spot at 65546, so the error names 65532.
TEST(StreamSearch, ReadErrorNamesTheBlockOffset) {
  QByteArray file(200000, 'x');
  MemoryStream stream(file);
  stream.failReadsFrom(65536 + 10);
  TKvStreamSearch search;
  search.SetStream(&stream);
  try {
    search.FindFirst("abc", vEncANSI, 0, 0);
    FAIL() << "no error";
  } catch (const platform::VclError& error) {
    EXPECT_EQ(error.message(), "Read error at offset 65532");
  }
}

TEST(StreamSearch, ProgressCanStopTheSearch) {
  MemoryStream stream(withAt(200000, 150000, "Ziel"));
  TKvStreamSearch search;
  search.SetStream(&stream);
  int calls = 0;
  // The second call clears go, and the search stops without a hit although "Ziel" lies at 150,000;
  // maximal is the stream's size.
  search.OnProgress = [&](int64_t, int64_t maximal, bool& go) {
    EXPECT_EQ(maximal, 200000);
    go = ++calls < 2;
  };
  EXPECT_FALSE(search.FindFirst("Ziel", vEncANSI, 0, 0));
  search.OnProgress = nullptr;
  EXPECT_TRUE(search.FindFirst("Ziel", vEncANSI, 0, 0));
}

// SetFileName opens the file and owns the stream; a failed SetFileName throws but keeps the name,
// and FindFirst with no stream returns false.
TEST(StreamSearch, FileNameOpensSharedAndFailureRaises) {
  testing_support::TempFolder folder;
  QFile file(folder.hostPath("doc.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("eins zwei drei");
  file.close();
  TKvStreamSearch search;
  search.SetFileName(folder.windowsPath("doc.txt"));
  EXPECT_TRUE(search.OwnsStream());
  EXPECT_TRUE(search.FindFirst("zwei", vEncANSI, 0, 0));
  EXPECT_EQ(search.FoundStart(), 5);
  search.FreeStream();
  EXPECT_EQ(search.Stream(), nullptr);
  EXPECT_THROW(search.SetFileName(folder.windowsPath("fehlt.txt")), platform::VclError);
  EXPECT_EQ(search.FileName(), folder.windowsPath("fehlt.txt"));
  EXPECT_FALSE(search.FindFirst("zwei", vEncANSI, 0, 0));
}

TEST(StreamSearch, InitialStateAndStartBeyondTheEnd) {
  TKvStreamSearch search;
  EXPECT_EQ(search.StartPosition(), -1);
  EXPECT_EQ(search.FoundStart(), -1);
  EXPECT_EQ(search.CharSize(), 1);
  MemoryStream stream("abc");
  search.SetStream(&stream);
  // A start of 3 is past the last character start 2 of "abc", so it misses; -5 is taken as 0; an
  // empty term finds nothing.
  EXPECT_FALSE(search.FindFirst("c", vEncANSI, 0, 3));
  EXPECT_TRUE(search.FindFirst("c", vEncANSI, 0, -5));
  EXPECT_FALSE(search.FindFirst("", vEncANSI, 0, 0));
}

// A chain of many hits asks the file for its stamp when it reads and once per short while,
// not at every step; the first step after that while searches what the file holds now.
TEST(StreamSearch, AChainOfManyHitsAsksForTheStampOncePerWhile) {
  // 20,000 pieces of 9 bytes, with "Wort" at 9k + 4 in every piece k where k % every == 0:
  // pieces(1) has it in each piece, pieces(100) at 4, 904, and so on.
  auto pieces = [](int every) {
    QByteArray bytes;
    for (int k = 0; k < 20000; ++k) bytes += k % every == 0 ? "ein Wort " : "ein Wart ";
    return bytes;
  };
  StampedStream stream(pieces(1));
  TKvStreamSearch search;
  int64_t clock = 0;
  search.SetStepClock([&clock] { return clock; });
  search.SetStream(&stream);
  const QList<int64_t> hits = allHits(search, "Wort", vEncANSI, 0);
  EXPECT_EQ(hits.size(), 20000);
  EXPECT_EQ(hits, refHits(pieces(1), "Wort", 1, false, false));
  // The whole 180,000-byte file comes in one read, and the 20,000 steps ask for the stamp once.
  EXPECT_EQ(stream.reads, 1);
  EXPECT_EQ(stream.stamps, 1);

  ASSERT_TRUE(search.FindFirst("Wort", vEncANSI, 0, 0));
  for (int k = 0; k < 10; ++k) ASSERT_TRUE(search.FindNext());
  // One tick short of StampServesFor: the step asks for the stamp a second time in all and finds
  // the twelfth hit, 11·9 + 4 = 103.
  clock += TKvStreamSearch::StampServesFor - 1;
  ASSERT_TRUE(search.FindNext());
  EXPECT_EQ(search.FoundStart(), 11 * 9 + 4);
  EXPECT_EQ(stream.stamps, 2);
  stream.rewrite(pieces(100));
  // The clock now reaches StampServesFor, so the step asks again, gets the changed stamp and
  // searches the rewritten bytes: after 103, the next hit of pieces(100) is 100·9 + 4 = 904.
  clock += 1;
  ASSERT_TRUE(search.FindNext());
  EXPECT_EQ(search.FoundStart(), 100 * 9 + 4);
  EXPECT_EQ(stream.stamps, 3);
}

// A document rewritten while a FindFirst/FindNext chain still has it open: the chain never
// searches bytes the file no longer holds. Rewritten in place, the next step reads the new
// bytes; replaced by a new file (renamed over it), the chain keeps the file it opened, and the
// next SetFileName reads the new one.
enum class Rewrite { InPlace, InPlaceOldWriteTime, InPlaceShorter, RenamedOver };
struct RewriteCase {
  const char* name;
  Rewrite how;
  QList<int64_t> chainAfterRewrite;  // FindNext hits after the first hit at 100
};
void PrintTo(const RewriteCase& rewrite, std::ostream* out) {
  *out << rewrite.name;
}
class StreamSearchRewrite : public ::testing::TestWithParam<RewriteCase> {};
TEST_P(StreamSearchRewrite, NextStepSearchesWhatTheOpenFileHolds) {
  const RewriteCase& param = GetParam();
  constexpr int size = 3 * 1024 * 1024;
  auto content = [](int length, std::initializer_list<int> at) {
    QByteArray bytes(length, 'x');
    for (int offset : at) bytes.replace(offset, 4, "Wort");
    return bytes;
  };
  // The same first hit at 100 in both contents, then different later ones, shows which bytes a
  // step searched.
  const QByteArray before = content(size, {100, 200000, 400000});
  const QByteArray after = param.how == Rewrite::InPlaceShorter
                               ? content(300000, {100, 250000})
                               : content(size, {100, 250000, 450000});
  testing_support::TempFolder folder;
  const QString path = folder.hostPath("doc.txt");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(before);
  }
  // Let the file's times fall behind the clock, as for a document built a while ago.
  QThread::msleep(250);
  // Kept so that InPlaceOldWriteTime can put the old write time back after the rewrite.
  const auto written = std::filesystem::last_write_time(path.toStdString());

  TKvStreamSearch search;
  search.SetContext(std::make_unique<FixedContext>());
  search.SetFileName(folder.windowsPath("doc.txt"));
  ASSERT_TRUE(search.FindFirst("Wort", vEncANSI, 0, 0));
  ASSERT_EQ(search.FoundStart(), 100);

  if (param.how == Rewrite::RenamedOver) {
    QFile file(folder.hostPath("doc.new"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(after);
    file.close();
    // Renaming a new file over the path leaves the search's open file with the old bytes, so the
    // chain still finds 200,000 and 400,000.
    std::filesystem::rename(file.fileName().toStdString(), path.toStdString());
  } else {
    QFile file(path);
    // Opened without truncating, the write replaces the bytes from offset 0; for the shorter case
    // the resize then cuts off the old tail.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(after), after.size());
    if (param.how == Rewrite::InPlaceShorter) {
      ASSERT_TRUE(file.resize(after.size()));
    }
    file.close();
    // The write time as before, as a rewrite within one tick of the clock leaves it.
    if (param.how == Rewrite::InPlaceOldWriteTime)
      std::filesystem::last_write_time(path.toStdString(), written);
  }

  QList<int64_t> chain;
  while (chain.size() < 10 && search.FindNext()) chain << search.FoundStart();
  EXPECT_EQ(chain, param.chainAfterRewrite);
  // A new SetFileName always searches what the path names now.
  search.SetFileName(folder.windowsPath("doc.txt"));
  QList<int64_t> fresh;
  if (search.FindFirst("Wort", vEncANSI, 0, 0)) fresh << search.FoundStart();
  while (fresh.size() < 10 && search.FindNext()) fresh << search.FoundStart();
  const QList<int64_t> now = param.how == Rewrite::InPlaceShorter
                                 ? QList<int64_t>{100, 250000}
                                 : QList<int64_t>{100, 250000, 450000};
  EXPECT_EQ(fresh, now);
}
INSTANTIATE_TEST_SUITE_P(
    Table, StreamSearchRewrite,
    ::testing::Values(RewriteCase{"InPlace", Rewrite::InPlace, {250000, 450000}},
                      RewriteCase{
                          "InPlaceOldWriteTime", Rewrite::InPlaceOldWriteTime, {250000, 450000}},
                      RewriteCase{"InPlaceShorter", Rewrite::InPlaceShorter, {250000}},
                      RewriteCase{"RenamedOver", Rewrite::RenamedOver, {200000, 400000}}),
    [](const auto& info) { return std::string(info.param.name); });

// The texts are made ready once and kept for the following steps (two of them, for a run that
// alternates between the term and the document start): every step still searches the text and
// the case rule it is given, also when the caller's string changes in place, when an equal text
// comes in other storage and when a third text pushes out a kept one.
TEST(StreamSearch, KeptTextsFollowEveryChangeOfTextAndCaseBetweenSteps) {
  QByteArray file;
  for (int k = 0; k < 3000; ++k) file += k % 7 == 0 ? "#C:\\doc Plan " : "plan PLAN Plen ";
  MemoryStream stream(file);
  TKvStreamSearch search;
  search.SetStream(&stream);
  QString term = "Plan";
  const QString prefix = "#C:\\";
  struct Step {
    const char* change;  // what happens to term before the step
    bool prefixStep;     // this step searches the prefix instead of term
    bool caseSensitive;
  };
  // The steps alternate between term and prefix, switch the case rule, change term to other texts,
  // copy it into new storage, change one letter in place, and finally give a text that starts with
  // the prefix.
  const Step steps[] = {
      {"", false, true},     {"", true, true},      {"", false, true},       {"", true, true},
      {"", false, false},    {"", true, false},     {"Plen", false, true},   {"", true, true},
      {"Plen", false, true}, {"copy", false, true}, {"PLAN", false, true},   {"", true, false},
      {"raw", false, false}, {"", false, true},     {"#C:\\d", false, true}, {"", true, true},
  };
  ASSERT_TRUE(search.FindFirst(term, vEncANSI, ssoCaseSensitive, 0));
  int64_t at = search.FoundStart();
  ASSERT_EQ(at, refBlocks(file, term, 1, true, false, 0));
  int stepNo = 0;
  for (const Step& step : steps) {
    const QString change = QString::fromLatin1(step.change);
    if (change == "copy") {
      term = QString(term.constData(), term.size());  // equal text, other storage
    } else if (change == "raw") {
      term[0] = u'p';  // changed in place: the kept copy must not see it
    } else if (!change.isEmpty()) {
      term.replace(0, term.size(), change);
    }
    const QString& text = step.prefixStep ? prefix : term;
    const bool found =
        search.FindNext(text, step.caseSensitive ? TKvStreamSearchOptions(ssoCaseSensitive) : 0);
    // Each expected hit comes from the reference, one byte after the last hit, so a step that used
    // a stale kept text or case rule ends at a different offset.
    const int64_t expected = refBlocks(file, text, 1, step.caseSensitive, false, at + 1);
    ASSERT_EQ(search.FoundStart(), expected) << "step " << stepNo << " text " << text.toStdString();
    EXPECT_EQ(found, expected >= 0);
    EXPECT_EQ(search.SearchString(), text) << "step " << stepNo;
    at = search.FoundStart();
    ++stepNo;
  }
  // The owner's shared text changed in place between two steps of FindNext().
  auto owned = std::make_unique<FixedContext>();
  FixedContext* context = owned.get();
  search.SetContext(std::move(owned));
  context->active = true;
  context->cs = true;
  context->text = "Plan";
  // "doc" first appears at 4, so the next step searches from 5. In search mode with cs set, that
  // step takes "Plan" from the context.
  ASSERT_TRUE(search.FindFirst("doc", vEncANSI, 0, 0));
  ASSERT_TRUE(search.FindNext());
  EXPECT_EQ(search.FoundStart(), refBlocks(file, "Plan", 1, true, false, 5));
  at = search.FoundStart();
  // The context's string is changed letter by letter in place; the next step must search "PLAN",
  // not a kept copy of "Plan".
  context->text[1] = u'L';
  context->text[2] = u'A';
  context->text[3] = u'N';
  ASSERT_TRUE(search.FindNext());
  EXPECT_EQ(search.FoundStart(), refBlocks(file, "PLAN", 1, true, false, at + 1));
  EXPECT_EQ(search.SearchString(), "PLAN");
}
