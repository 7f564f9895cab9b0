/*
 * Checks three byte-string helpers: PosExAnsi, a one-based byte search from a start position that
 * returns 0 when nothing is found; IsAsciiText; and HexEscapeAnsi, which writes each byte in the
 * #$XX form.
 */
#include "search/ByteStrings.h"

#include <gtest/gtest.h>

// start and position are one-based, and a position of 0 means not found.
struct PosCase {
  const char* name;
  QByteArray pattern;
  QByteArray text;
  int start;
  int position;
};
class PosExAnsiTable : public ::testing::TestWithParam<PosCase> {};
TEST_P(PosExAnsiTable, FindsBytes) {
  EXPECT_EQ(PosExAnsi(GetParam().pattern, GetParam().text, GetParam().start), GetParam().position);
}
// A start below 1, past the text, or too near the end to fit the pattern gives 0, and so does an
// empty pattern. Matching is byte-exact, so case, bytes above 0x7F and NUL are compared as they
// are.
INSTANTIATE_TEST_SUITE_P(
    Table, PosExAnsiTable,
    ::testing::Values(
        PosCase{"AtStart", "ab", "abcab", 1, 1}, PosCase{"AfterStart", "ab", "abcab", 2, 4},
        PosCase{"StartOnHit", "ab", "abcab", 4, 4}, PosCase{"RestTooShort", "ab", "abcab", 5, 0},
        PosCase{"StartBeyondText", "a", "abc", 9, 0}, PosCase{"StartBelowOne", "a", "abc", 0, 0},
        PosCase{"EmptyPattern", "", "abc", 1, 0}, PosCase{"EmptyText", "a", "", 1, 0},
        PosCase{"CaseMatters", "A", "abc", 1, 0},
        PosCase{"HighBytes", "\xE4\xFC", "x\xE4\xE4\xFC", 1, 3},
        PosCase{"NulInside", QByteArray("b\0c", 3), QByteArray("ab\0c", 4), 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ByteStrings, IsAsciiText) {
  // An empty string counts as ASCII. 0x7F passes and 0x80 fails, so the bound is 0x7F inclusive; a
  // surrogate pair fails too.
  EXPECT_TRUE(IsAsciiText(QString()));
  EXPECT_TRUE(IsAsciiText(u"Haus \x7F"_qs));
  EXPECT_FALSE(IsAsciiText(u"Häuser"_qs));
  EXPECT_FALSE(IsAsciiText(QString(QChar(0x80))));
  EXPECT_FALSE(IsAsciiText(u"\U0001F600"_qs));
}

TEST(ByteStrings, HexEscapeAnsi) {
  // Each byte becomes "#$" and two upper-case hex digits. NUL survives because the length 3 is
  // given explicitly.
  EXPECT_EQ(HexEscapeAnsi("ab"), "#$61#$62");
  EXPECT_EQ(HexEscapeAnsi(""), "");
  EXPECT_EQ(HexEscapeAnsi(QByteArray("\xE4\x00\x0F", 3)), "#$E4#$00#$0F");
}
