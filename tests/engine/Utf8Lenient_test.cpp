// The build's lenient UTF-8 decoder, rule by rule.
#include "engine/Utf8Lenient.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <string>

namespace {

// One table row: the name serves as the test name and in failure output, the bytes are fed to the
// decoder, and the UTF-16 units are what it must return.
struct LenientCase {
  const char* name;
  QByteArray in;
  std::u16string out;
};
// Lets gtest print a failing row by its name instead of dumping the struct's raw bytes.
void PrintTo(const LenientCase& c, std::ostream* os) {
  *os << c.name;
}

class LenientDecode : public ::testing::TestWithParam<LenientCase> {};

TEST_P(LenientDecode, MatchesTheTable) {
  EXPECT_EQ(Utf8DecodeLenient(GetParam().in).toStdU16String(), GetParam().out);
}

// Literals such as "A\xE4" "B" are split so the hex escape stops at E4; written together, \xE4B
// would be read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Bytes, LenientDecode,
    ::testing::Values(
        LenientCase{"lone_high_byte_between_ascii",
                    "A\xE4"
                    "B",
                    u"A\u00E4B"},
        LenientCase{"two_bytes", "\xC3\xA4", u"\u00E4"},
        LenientCase{"three_bytes_cut_drops_continuation", "\xE2\x82", u"\u00E2"},
        LenientCase{"three_bytes_broken_third",
                    "\xE2\x82"
                    "A",
                    u"\u00E2A"},
        LenientCase{"lone_80_at_end", "\x80", u"\u0080"},
        LenientCase{"three_bytes", "\xE2\x82\xAC", u"\u20AC"},
        LenientCase{"three_bytes_second_not_continuation",
                    "\xE2"
                    "AB",
                    u"\u00E2AB"},
        LenientCase{"broken_third_starts_anew", "\xE2\x82\xC3\xA4", u"\u00E2\u00E4"},
        // A valid four-byte sequence is one character, held as its surrogate pair; every other
        // four-byte form keeps the three-byte rule and decodes its fourth byte anew.
        LenientCase{"four_bytes_give_the_pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        LenientCase{"four_bytes_mathematical_letter",
                    "a\xF0\x9D\x9C\x80"
                    "b",
                    u"a\U0001D700b"},
        LenientCase{"four_bytes_highest_character", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        LenientCase{"four_bytes_lowest_character", "\xF0\x90\x80\x80", u"\U00010000"},
        LenientCase{"four_bytes_overlong", "\xF0\x8F\xBF\xBF", u"\u03FF\u00BF"},
        LenientCase{"four_bytes_above_10FFFF", "\xF4\x90\x80\x80", u"\u4400\u0080"},
        LenientCase{"four_bytes_start_f5", "\xF5\x80\x80\x80", u"\u5000\u0080"},
        LenientCase{"four_bytes_start_f8", "\xF8\x88\x80\x80", u"\u8200\u0080"},
        LenientCase{"four_bytes_broken_fourth",
                    "\xF0\x9D\x9C"
                    "A",
                    u"\u075CA"},
        LenientCase{"four_bytes_cut_after_three", "\xF0\x9D\x9C", u"\u075C"},
        LenientCase{"four_bytes_fourth_starts_a_pair", "\xF0\x9D\x9C\xF0\x9D\x9C\x80",
                    u"\u075C\U0001D700"},
        LenientCase{"continuation_a0_starts_three", "\xA0\x80\x81", std::u16string{0x0001}},
        LenientCase{"continuation_80_starts_two",
                    "\x80\x81"
                    "x",
                    u"\u0001x"},
        LenientCase{"zero_byte_kept", QByteArray("a\0b", 3), std::u16string(u"a\0b", 3)},
        LenientCase{"two_bytes_second_not_continuation",
                    "\xC3"
                    "A",
                    u"\u00C3A"},
        LenientCase{"empty", "", u""}),
    [](const auto& info) { return std::string(info.param.name); });

// The rules written out one byte at a time, as the reference for the block-wise decoder.
std::u16string reference(const QByteArray& in) {
  // Each branch below either appends one unit and advances, appends a surrogate pair, or emits the
  // lead byte and stops at the end of the input.
  std::u16string out;
  const auto* s = reinterpret_cast<const unsigned char*>(in.data());
  const qsizetype n = in.size();
  auto cont = [](unsigned char b) { return b >= 0x80 && b <= 0xBF; };
  qsizetype i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      out += char16_t(b);
      ++i;
    } else if (i == n - 1) {
      out += char16_t(b);
      break;
    } else if (b & 0x20) {
      if (!cont(s[i + 1])) {
        out += char16_t(b);
        i += 1;
      } else if (i + 2 == n) {
        out += char16_t(b);
        break;
      } else if (!cont(s[i + 2])) {
        out += char16_t(b);
        i += 2;
      } else if (const char32_t value = i + 3 < n && cont(s[i + 3])
                                            ? ((b & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) |
                                                  ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F)
                                            : 0;
                 b >= 0xF0 && b <= 0xF4 && value >= 0x10000 && value <= 0x10FFFF) {
        // F0 9D 9C 80 gives 0x1D700; minus 0x10000 is 0xD700, whose top bits 0x35 give D835 and
        // low ten bits 0x300 give DF00.
        out += char16_t(0xD800 + ((value - 0x10000) >> 10));
        out += char16_t(0xDC00 + ((value - 0x10000) & 0x3FF));
        i += 4;
      } else {
        // The fourth byte is not consumed: F0 8F BF BF gives 0x3FF, then the lone final BF gives
        // U+00BF.
        out += char16_t(((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
        i += 3;
      }
    } else if (!cont(s[i + 1])) {
      out += char16_t(b);
      i += 1;
    } else {
      out += char16_t(((b & 0x1F) << 6) | (s[i + 1] & 0x3F));
      i += 2;
    }
  }
  return out;
}

// Mostly ASCII with high bytes sprinkled in, so the fast ASCII blocks meet every seam.
TEST(LenientDecode, AgreesWithTheRulesOnRandomText) {
  // A fixed seed makes a failing round repeat, and the assertion prints its input as hex.
  QRandomGenerator random(1234);
  for (int round = 0; round < 3000; ++round) {
    QByteArray in(int(random.bounded(80)), Qt::Uninitialized);
    // The share of high bytes per round runs from 1 to 39 percent, so some inputs are nearly pure
    // ASCII and others dense with sequences.
    const int highShare = int(random.bounded(1, 40));
    for (char& c : in)
      c = char(random.bounded(100) < highShare ? 0x80 + random.bounded(0x80)
                                               : random.bounded(0x80));
    ASSERT_EQ(Utf8DecodeLenient(in).toStdU16String(), reference(in)) << in.toHex(' ').data();
  }
}

TEST(Utf8ToUnicodeLenient, CountsTheTerminatorAndStopsAtTheRoom) {
  const QByteArray in =
      "abc\xC3\xA4"
      "defghijklmnopqrstuvwxyz0123456789";
  char16_t buffer[64];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  // The return counts the terminator: 38 bytes with one two-byte umlaut give 37 units plus the
  // terminator, so the terminator sits at index 37.
  EXPECT_EQ(Utf8ToUnicodeLenient(buffer, 64, in.data(), in.size()), 1 + in.size() - 1);
  EXPECT_EQ(buffer[3], u'\u00E4');
  EXPECT_EQ(buffer[in.size() - 1], u'\0');

  // Room 5: four units and the terminator, whatever follows (ASCII blocks too).
  for (qsizetype room : {1, 2, 5, 17, 20}) {
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    const qsizetype written = Utf8ToUnicodeLenient(buffer, room, in.data(), in.size());
    ASSERT_EQ(written, room);
    EXPECT_EQ(buffer[room - 1], u'\0');
    EXPECT_EQ(buffer[room], u'#') << "wrote past the room of " << room;
  }
  // A surrogate pair is written whole or not at all.
  const QByteArray pair = "ab\xF0\x9D\x9C\x80";
  // With room 4, 'a', 'b' and the two-unit pair plus the terminator would need 5, so the pair is
  // left out and 3 units are returned.
  for (const auto& [room, units] : {std::pair{3, 3}, {4, 3}, {5, 5}}) {
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    ASSERT_EQ(Utf8ToUnicodeLenient(buffer, room, pair.data(), pair.size()), units) << room;
    EXPECT_EQ(std::u16string(buffer, units), std::u16string(u"ab\U0001D700", units - 1) + u'\0');
    EXPECT_EQ(buffer[units], u'#');
  }
  EXPECT_EQ(Utf8ToUnicodeLenient(buffer, 64, nullptr, 5), 0);
  // An empty input still counts its terminator: 1, written at index 0.
  EXPECT_EQ(Utf8ToUnicodeLenient(buffer, 64, in.data(), 0), 1);
  EXPECT_EQ(buffer[0], u'\0');
}

}  // namespace
