/*
 * Tests the code page 1252 conversions between single bytes and UTF-16 units, the byte and wide
 * case maps, the round trip through 1252 and the trim helpers. Exhaustive loops over all 256 bytes
 * prove that conversion and case mapping are one-to-one where they must be. Parameterised tables
 * pin single values, including the 0x80–0x9F range where 1252 places letters and symbols.
 * Wide-to-byte conversion reports through an out flag whether it had to write a '?' in place of a
 * character.
 */
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace platform;

// Every byte must come back unchanged without the default flag being set, so the byte-to-unit map
// must be one-to-one over all 256 values.
TEST(CodePage1252, EveryByteSurvivesTheRoundTrip) {
  for (int b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    const char16_t unit = ansiCharToWide(byte);
    bool usedDefault = false;
    EXPECT_EQ(wideCharToAnsi(unit, &usedDefault), byte) << "byte " << b;
    EXPECT_FALSE(usedDefault) << "byte " << b;
  }
  // The whole-string forms must agree with the per-character forms: 256 bytes give exactly 256
  // units and then the same 256 bytes.
  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(char(b));
  const QString wide = ansiToWide(all);
  ASSERT_EQ(wide.size(), 256);  // one unit per byte
  // The flag starts true, so the final check proves that wideToAnsi clears it instead of leaving
  // it as it was.
  bool usedDefault = true;
  EXPECT_EQ(wideToAnsi(wide, &usedDefault), all);
  EXPECT_FALSE(usedDefault);
}

// One row of the byte table: a 1252 byte and the unit it must map to in both directions.
struct AnsiCase {
  unsigned char byte;
  char16_t unit;
};
// Names a failing row by its byte in decimal, for example "byte 128" for the euro row.
void PrintTo(const AnsiCase& c, std::ostream* os) {
  *os << "byte " << int(c.byte);
}
class AnsiTable : public ::testing::TestWithParam<AnsiCase> {};
TEST_P(AnsiTable, ByteMapsToUnit) {
  EXPECT_EQ(ansiCharToWide(GetParam().byte), GetParam().unit);
  EXPECT_EQ(wideCharToAnsi(GetParam().unit), GetParam().byte);
}
// Rows cover ASCII, 1252 symbols in 0x80–0x9F (0x80 to U+20AC, 0x93 to U+201C, 0x9F to U+0178),
// the bytes in that range that map to the unit of the same number (0x81, 0x8D, 0x8F, 0x90, 0x9D),
// and the upper half.
INSTANTIATE_TEST_SUITE_P(Bytes, AnsiTable,
                         ::testing::Values(AnsiCase{0x41, u'A'}, AnsiCase{0x80, u'\u20AC'},
                                           AnsiCase{0x81, u'\u0081'}, AnsiCase{0x8A, u'\u0160'},
                                           AnsiCase{0x8D, u'\u008D'}, AnsiCase{0x8F, u'\u008F'},
                                           AnsiCase{0x90, u'\u0090'}, AnsiCase{0x93, u'\u201C'},
                                           AnsiCase{0x9D, u'\u009D'}, AnsiCase{0x9F, u'\u0178'},
                                           AnsiCase{0xA0, u'\u00A0'}, AnsiCase{0xE4, u'\u00E4'},
                                           AnsiCase{0xFF, u'\u00FF'}));

// One conversion row: the input units, the expected bytes, and whether a '?' replacement must be
// reported.
struct WideCase {
  std::u16string in;
  QByteArray out;
  bool usedDefault;
};
void PrintTo(const WideCase& c, std::ostream* os) {
  *os << QString::fromStdU16String(c.in).toUtf8().toHex().constData();
}
class WideToAnsiTable : public ::testing::TestWithParam<WideCase> {};
// The flag starts false, so the rows that expect true prove the conversion sets it.
TEST_P(WideToAnsiTable, ConvertsWithCompositeCheck) {
  bool usedDefault = false;
  const QString in = QString::fromStdU16String(GetParam().in);
  EXPECT_EQ(wideToAnsi(in, &usedDefault), GetParam().out);
  EXPECT_EQ(usedDefault, GetParam().usedDefault);
}
// A base letter plus a combining mark becomes one precomposed byte when 1252 has one (a + U+0308
// gives 0xE4). Otherwise the pair becomes a single '?', and so does a surrogate pair or a lone
// half. U+0080 gives '?' although byte 0x80 reads as the euro sign.
INSTANTIATE_TEST_SUITE_P(
    Texts, WideToAnsiTable,
    ::testing::Values(WideCase{u"Gr\u00FC\u00DFe \u20AC",
                               "Gr\xFC\xDF"
                               "e \x80",
                               false},
                      WideCase{u"\u0416x", "?x", true},  // Cyrillic: not in 1252
                      WideCase{u"a\u0308b",
                               "\xE4"
                               "b",
                               false},                       // a + diaeresis composed
                      WideCase{u"E\u0301", "\xC9", false},   // E + acute composed
                      WideCase{u"q\u0308", "?", true},       // no composition in 1252
                      WideCase{u"\U0001F600!", "?!", true},  // a pair is one character
                      WideCase{u"\u0080", "?", true},        // C1 control 1252 lacks
                      WideCase{std::u16string(1, char16_t(0xD800)), "?", true},  // lone half
                      WideCase{u"", "", false}));

// One case pair, checked in both directions.
struct CaseRow {
  unsigned char upper;
  unsigned char lower;
};
void PrintTo(const CaseRow& c, std::ostream* os) {
  *os << "upper " << int(c.upper);
}
class AnsiCaseTable : public ::testing::TestWithParam<CaseRow> {};
TEST_P(AnsiCaseTable, LowerAndUpperArePairs) {
  EXPECT_EQ(ansiLower(GetParam().upper), GetParam().lower);
  EXPECT_EQ(ansiUpper(GetParam().lower), GetParam().upper);
}
// Besides A–Z and the 0xC0–0xDE block, the pairs include 0x8A/0x9A, 0x8C/0x9C, 0x8E/0x9E and
// 0x9F/0xFF.
INSTANTIATE_TEST_SUITE_P(Pairs, AnsiCaseTable,
                         ::testing::Values(CaseRow{'A', 'a'}, CaseRow{'Z', 'z'},
                                           CaseRow{0xC0, 0xE0}, CaseRow{0xC4, 0xE4},
                                           CaseRow{0xDE, 0xFE}, CaseRow{0x8A, 0x9A},
                                           CaseRow{0x8C, 0x9C}, CaseRow{0x8E, 0x9E},
                                           CaseRow{0x9F, 0xFF}));

TEST(CodePage1252, CaseTablesLeaveEverythingElseAlone) {
  // Exactly the table's pairs change; D7/F7 (multiply, divide), DF (sharp s), B5 (micro) stay.
  int lowered = 0, raised = 0;
  // Counts the bytes each map changes. That is 26 ASCII letters, 30 in the upper block (0xC0–0xDE
  // is 31 values minus 0xD7), and 4 in 0x8A–0x9F, which gives 60 for each map.
  for (int b = 0; b < 256; ++b) {
    if (ansiLower(uchar(b)) != b) ++lowered;
    if (ansiUpper(uchar(b)) != b) ++raised;
  }
  EXPECT_EQ(lowered, 26 + 30 + 4);
  EXPECT_EQ(raised, 26 + 30 + 4);
  // 0x80, 0x81 and '1' have no case, like the symbols named above.
  for (int same : {0xD7, 0xF7, 0xDF, 0xB5, 0x80, 0x81, 0x31}) {
    EXPECT_EQ(ansiLower(uchar(same)), same);
    EXPECT_EQ(ansiUpper(uchar(same)), same);
  }
  // The literal is split after \x8A so that the following 'A' is not read as part of the hex
  // escape. The explicit length 8 keeps the byte count fixed.
  QByteArray text(
      "\xC4rger \x8A"
      "A",
      8);
  // Lowers in place over the given length; the space is left alone.
  CharLowerBuffA(text.data(), text.size());
  EXPECT_EQ(text, QByteArray("\xE4rger \x9A"
                             "a",
                             8));
  CharUpperBuffA(text.data(), text.size());
  EXPECT_EQ(text, QByteArray("\xC4RGER \x8A"
                             "A",
                             8));
}

// The wide maps go unit to unit, so the length never changes. U+0130 gives plain 'i', ß and U+FB01
// stay as they are, and lone surrogate halves come back unchanged.
TEST(WideText, SimpleCaseMappingKeepsTheLength) {
  EXPECT_EQ(wideLower(u'\u0130'), u'i');  // simple mapping, not "i" + dot
  EXPECT_EQ(wideLower(u'\u0416'), u'\u0436');
  EXPECT_EQ(wideLower(char16_t(0xD83D)), char16_t(0xD83D));
  EXPECT_EQ(wideUpperCase(u"stra\u00DFe"), u"STRA\u00DFE");  // no "SS"
  EXPECT_EQ(wideUpper(u'\u00DF'), u'\u00DF');                // the unit alone: no "SS", no "FI"
  EXPECT_EQ(wideUpper(u'\uFB01'), u'\uFB01');
  EXPECT_EQ(wideUpper(u'\u0131'), u'I');
  EXPECT_EQ(wideUpper(u'\u1F80'), u'\u1F88');
  EXPECT_EQ(wideUpper(char16_t(0xD801)), char16_t(0xD801));
  // U+1FB3 uppers to the single unit U+1FBC, not to the two-letter full mapping.
  EXPECT_EQ(wideUpperCase(u"\u1F80\u1FB3"), u"\u1F88\u1FBC");  // simple, not two letters
  // The string form does map a surrogate pair as one character: U+10400 lowers to U+10428.
  EXPECT_EQ(wideLowerCase(u"\u00C4RGER \U00010400"), u"\u00E4rger \U00010428");
  std::u16string buffer = u"\u00C9T\u00C9";
  // Lowers in place over the given count of units.
  CharLowerBuffW(buffer.data(), qsizetype(buffer.size()));
  EXPECT_EQ(buffer, u"\u00E9t\u00E9");
}

// Text that 1252 holds (ü, €, Ž) comes back unchanged. Each character it lacks comes back as one
// '?'.
TEST(WideText, ThroughAnsiKeepsWhat1252HoldsAndLosesTheRest) {
  const struct {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"Prüfung €5 Železnik", u"Prüfung €5 Železnik"}, {u"\u0101\u4E2D", u"??"}, {u"", u""}};
  for (const auto& c : cases) EXPECT_EQ(throughAnsi(c.in), QString::fromUtf16(c.out));
}

TEST(WideText, TrimRemovesBlanksAndControls) {
  // Every unit up to U+0020 counts as trimmable, including controls such as 0x01 and 0x1F. U+00A0
  // is kept.
  EXPECT_EQ(wideTrim(u"\t\r\n x y \x01\x1F"), u"x y");
  EXPECT_EQ(wideTrimLeft(u"  x "), u"x ");
  EXPECT_EQ(wideTrimRight(u"  x \n"), u"  x");
  EXPECT_EQ(wideTrim(u"\u00A0x\u00A0"), u"\u00A0x\u00A0");  // above U+0020: kept
  EXPECT_EQ(wideTrim(u" \t "), u"");
  // The view form trims alike and points into the given text.
  const QString text = QStringLiteral("\x02 x y\r\n");
  // The view points into text, so text must outlive it. The leading 0x02 and space are skipped,
  // hence the offset of 2.
  const QStringView view = wideTrimmedView(text);
  EXPECT_EQ(view, u"x y");
  EXPECT_EQ(view.data(), text.constData() + 2);
  EXPECT_TRUE(wideTrimmedView(u" \t ").isEmpty());
}
