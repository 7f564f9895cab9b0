// Utf8ByteText and the Unicode unit's UTF-8 conversions it is made of.
#include "common/Utf8ByteText.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "platform/text/UnicodeUnit.h"

namespace {

// Each case gives a text and its byte text; every UTF-8 byte of the text becomes the code-page
// 1252 character for that byte.
struct ByteTextCase {
  const char* name;
  std::u16string text;
  std::u16string byteText;  // one 1252 character per UTF-8 byte
};
void PrintTo(const ByteTextCase& c, std::ostream* os) {
  *os << c.name;
}

class Utf8ByteTextForms : public ::testing::TestWithParam<ByteTextCase> {};

// Checks both directions on the same pair, so each case is a round trip.
TEST_P(Utf8ByteTextForms, MakeAndDecode) {
  const QString text = QString::fromStdU16String(GetParam().text);
  const QString byteText = QString::fromStdU16String(GetParam().byteText);
  EXPECT_EQ(makeUtf8ByteText(text), byteText);
  EXPECT_EQ(decodeUtf8ByteText(byteText), text);
}

// The test name for each case comes from its name field, so a failure shows which case broke.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8ByteTextForms,
    ::testing::Values(ByteTextCase{"ascii_path", u"C:\\Akten\\a.pdf", u"C:\\Akten\\a.pdf"},
                      ByteTextCase{"a_umlaut", u"\u00E4", u"\u00C3\u00A4"},
                      // 9F is U+0178 in 1252
                      ByteTextCase{"sharp_s", u"\u00DF", u"\u00C3\u0178"},
                      // E2 82 AC: 82 is U+201A, AC stays
                      ByteTextCase{"euro", u"\u20AC", u"\u00E2\u201A\u00AC"},
                      // the Unicode unit encodes U+0000 as the byte 00
                      ByteTextCase{"zero", std::u16string(1, u'\0'), std::u16string(1, u'\0')},
                      // 81 and 8D are undefined in 1252 and stay as U+0081 / U+008D
                      ByteTextCase{"undefined_1252_bytes", u"\u0441\u034D",
                                   u"\u00D1\u0081\u00CD\u008D"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case gives raw bytes and the text the Unicode unit is expected to make of them.
struct DecodeCase {
  const char* name;
  QByteArray bytes;
  std::u16string text;
};
void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.name;
}

class UnicodeUnitDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(UnicodeUnitDecode, MatchesTheTable) {
  EXPECT_EQ(platform::Utf8Decode(GetParam().bytes), QString::fromStdU16String(GetParam().text));
}

// The cases fix a lenient decoder. Continuation bytes are not checked, and a stray continuation
// byte stays as itself. Surrogate halves encoded one by one join into the pair. Values beyond
// Unicode, and a five-byte form's value aside, become U+FFFD. A sequence cut off at the end
// becomes a single U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Bytes, UnicodeUnitDecode,
    ::testing::Values(DecodeCase{"valid_mixed", "a\xC3\xA4\xE2\x82\xAC", u"a\u00E4\u20AC"},
                      DecodeCase{"four_bytes_as_pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
                      DecodeCase{"halves_encoded_separately", "\xED\xA0\xBD\xED\xB8\x80",
                                 u"\xD83D\xDE00"},
                      DecodeCase{"continuation_not_tested",
                                 "\xC3"
                                 "A",
                                 u"\u00C1"},
                      DecodeCase{"stray_continuation_as_itself",
                                 "\x80"
                                 "a",
                                 u"\u0080a"},
                      DecodeCase{"beyond_unicode_is_fffd", "\xF7\xBF\xBF\xBF", u"\uFFFD"},
                      DecodeCase{"five_bytes",
                                 "\xF8\x80\x80\x81\x81"
                                 "b",
                                 u"\u0041b"},
                      DecodeCase{"six_bytes_beyond", "\xFD\xBF\xBF\xBF\xBF\xBF", u"\uFFFD"},
                      DecodeCase{"cut_off_at_end", "ab\xE2\x82", u"ab\uFFFD"},
                      DecodeCase{"cut_off_four", "\xF0\x9F\x98", u"\uFFFD"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the Unicode unit encodes it decodes back, whatever the units (lone halves and U+0000
// included).
TEST(UnicodeUnit, RoundTripOfAnyUnits) {
  // The fixed seed makes every run draw the same texts, so a failure can be reproduced.
  QRandomGenerator random(4711);
  for (int round = 0; round < 200; ++round) {
    // Lengths run from 0 to 63, and each unit is drawn from ASCII, the two-byte range, the
    // surrogate range (so lone halves occur) or any 16-bit value.
    QString text(int(random.bounded(64)), Qt::Uninitialized);
    for (QChar& c : text) {
      const int kind = random.bounded(4);
      c = QChar(char16_t(kind == 0   ? random.bounded(0x80)
                         : kind == 1 ? random.bounded(0x800)
                         : kind == 2 ? 0xD800 + random.bounded(0x800)
                                     : random.bounded(0x10000)));
    }
    // Covers both the unit's own encode and decode and the byte-text pair built on them.
    ASSERT_EQ(platform::Utf8Decode(platform::Utf8Encode(text)), text);
    ASSERT_EQ(decodeUtf8ByteText(makeUtf8ByteText(text)), text);
  }
}

// U+0000 becomes the single byte 00, and each half of a surrogate pair gets its own three-byte
// sequence; this matches the decode case halves_encoded_separately.
TEST(UnicodeUnit, EncodesZeroAsOneByte) {
  EXPECT_EQ(platform::Utf8Encode(QString(3, QChar(0))), QByteArray(3, '\0'));
  EXPECT_EQ(platform::Utf8Encode(u"\xD83D\xDE00").toHex(' '), QByteArray("ed a0 bd ed b8 80"));
}

}  // namespace
