// The selection rules of the viewer's mouse handling: word and line bounds, the click state
// of double and triple clicks and shift-clicks, the edges of a drag and the auto-scroll step.
#include <gtest/gtest.h>

#include <QString>

#include "viewer/ViewerSelection.h"

namespace {

using viewerselection::Direction;
using viewerselection::MouseState;
using viewerselection::PressResult;
using viewerselection::Range;

// Every UTF-16 code unit from 0 to 0xFFFF is tried, so the total of 36 delimiters fails as soon as
// one is added to or dropped from the set; control characters such as CR, LF and TAB count as
// delimiters while backspace (8) does not.
TEST(ViewerDelimiters, WordDelimitersAreTheThirtySixCharacters) {
  int count = 0;
  for (int c = 0; c < 0x10000; ++c)
    if (viewerselection::IsWordDelimiter(char16_t(c))) ++count;
  EXPECT_EQ(count, 36);
  for (const char16_t c :
       {u' ', u'!', u'/', u':', u'@', u'[', u'^', u'`', u'{', u'\x7f', u'\r', u'\n', u'\t'})
    EXPECT_TRUE(viewerselection::IsWordDelimiter(c)) << int(c);
  for (const char16_t c : {u'a', u'Z', u'0', u'9', u'_', u'\x80', u'\u00e4', u'\u00df', u'\x8'})
    EXPECT_FALSE(viewerselection::IsWordDelimiter(c)) << int(c);
  EXPECT_TRUE(viewerselection::IsLineDelimiter(u'\r'));
  EXPECT_TRUE(viewerselection::IsLineDelimiter(u'\n'));
  EXPECT_FALSE(viewerselection::IsLineDelimiter(u'\t'));
}

// Describes one bounds case: at is a character index that the test scales by the character size,
// maxLength is passed through unchanged, and selected is the text the returned range must cover.
struct BoundsCase {
  const char* name;
  const char16_t* text;
  int at;
  bool word;
  int maxLength;
  const char16_t* selected;
};

class LineOrWordTable : public ::testing::TestWithParam<BoundsCase> {};

// The text stands for the loaded window: outside it, charAt gives -1.
TEST_P(LineOrWordTable, SelectsTheExpectedCharacters) {
  const BoundsCase& c = GetParam();
  const QString text = QString::fromUtf16(c.text);
  // Each case runs with 1-byte and 2-byte characters; charAt returns -1 for a negative, misaligned
  // or past-the-end offset, so the range must be found without reading beyond the text.
  for (const int charSize : {1, 2}) {
    SCOPED_TRACE(charSize);
    auto charAt = [&](int64_t offset) {
      if (offset < 0 || offset % charSize != 0 || offset / charSize >= text.size()) return -1;
      return int(text[offset / charSize].unicode());
    };
    const Range range = viewerselection::LineOrWordAround(int64_t(c.at) * charSize, c.word,
                                                          charSize, c.maxLength, charAt);
    // The start must fall on a character boundary before it is divided back into a character index
    // for the comparison.
    ASSERT_EQ(range.start % charSize, 0);
    EXPECT_EQ(text.mid(range.start / charSize, range.length / charSize),
              QString::fromUtf16(c.selected));
  }
}

// In LineIsCutAtMaxLength the expected "defgh" is indexes 3 to 7, two characters either side of 5;
// in CrOfCrLfWithItsLine the CR at 5 is selected with the line before it; in BlankWithBothWords
// the blank at 9 selects both neighbouring words.
INSTANTIATE_TEST_SUITE_P(
    Texts, LineOrWordTable,
    ::testing::Values(
        BoundsCase{"WordInTheMiddle", u"eins zwei, drei", 6, true, 2048, u"zwei"},
        BoundsCase{"WordAtTheWindowStart", u"eins zwei", 0, true, 2048, u"eins"},
        BoundsCase{"WordAtTheWindowEnd", u"eins zwei", 8, true, 2048, u"zwei"},
        BoundsCase{"BlankWithBothWords", u"eins zwei drei", 9, true, 2048, u"zwei drei"},
        BoundsCase{"UmlautsAndUnderscoreBelongToWords", u"(\u00e4u\u00dfer_1)", 3, true, 2048,
                   u"\u00e4u\u00dfer_1"},
        BoundsCase{"LineOfCrLf", u"erste\r\nzweite Zeile\r\ndritte", 10, false, 2048,
                   u"zweite Zeile"},
        BoundsCase{"CrOfCrLfWithItsLine", u"erste\r\nzweite", 5, false, 2048, u"erste\r"},
        BoundsCase{"LineIsCutAtMaxLength", u"abcdefghij", 5, false, 2, u"defgh"}),
    [](const auto& info) { return std::string(info.param.name); });

// Between puts the smaller end first and uses the difference as the length, so 14 and 10 give
// start 10 and length 4, and equal ends give an empty range.
TEST(ViewerSelectionRanges, BetweenIsAscendingAndLeavesTheLargerEndOut) {
  EXPECT_EQ(viewerselection::Between(10, 14), (Range{10, 4}));
  EXPECT_EQ(viewerselection::Between(14, 10), (Range{10, 4}));
  EXPECT_EQ(viewerselection::Between(7, 7), (Range{7, 0}));
}

struct EdgeCase {
  int x, y;
  Direction direction;
};

class EdgeTable : public ::testing::TestWithParam<EdgeCase> {};

// A client area of 300 x 200 with the left margin 2 and the top margin 0.
TEST_P(EdgeTable, NamesTheEdgeReached) {
  // The last four arguments are the top margin, the left margin, the width and the height.
  const EdgeCase& c = GetParam();
  EXPECT_EQ(viewerselection::EdgeDirection(c.x, c.y, 0, 2, 300, 200), c.direction)
      << c.x << "," << c.y;
}

// From the table, y at or above 0 is Up and y from 199 on is Down, x at or left of 2 is Left and x
// from 299 on is Right; the corners (-20,0) and (-5,500) show that the vertical edge wins over the
// horizontal one.
INSTANTIATE_TEST_SUITE_P(
    Points, EdgeTable,
    ::testing::Values(EdgeCase{150, 100, Direction::None}, EdgeCase{150, 0, Direction::Up},
                      EdgeCase{150, -40, Direction::Up}, EdgeCase{150, 1, Direction::None},
                      EdgeCase{150, 198, Direction::None}, EdgeCase{150, 199, Direction::Down},
                      EdgeCase{-5, 500, Direction::Down}, EdgeCase{2, 100, Direction::Left},
                      EdgeCase{3, 100, Direction::None}, EdgeCase{-20, 0, Direction::Up},
                      EdgeCase{298, 100, Direction::None}, EdgeCase{299, 100, Direction::Right},
                      EdgeCase{900, 100, Direction::Right}));

struct StepCase {
  int dx, dy;
  viewerselection::AutoScrollStep step;
};

class AutoScrollTable : public ::testing::TestWithParam<StepCase> {};

TEST_P(AutoScrollTable, GivesCursorAndDistance) {
  const StepCase& c = GetParam();
  EXPECT_EQ(viewerselection::AutoScrollStepFor(c.dx, c.dy), c.step) << c.dx << "," << c.dy;
}

using S = viewerselection::AutoScrollStep;
// From the table, offsets of at most 16 give no step, while dy 17 gives one line and dy 40 gives
// two; the equal offsets (-30,-30) go up, so ties count as vertical; horizontal steps come in
// multiples of 16, as 40 gives 16 and -70 gives -32.
INSTANTIATE_TEST_SUITE_P(
    Offsets, AutoScrollTable,
    ::testing::Values(StepCase{0, 0, S{viewerselection::crAbMove, 0, 0}},
                      StepCase{0, 16, S{viewerselection::crAbMove, 0, 0}},
                      StepCase{-11, 11, S{viewerselection::crAbMove, 0, 0}},
                      StepCase{0, 40, S{viewerselection::crAbMoveDown, 2, 0}},
                      StepCase{0, -40, S{viewerselection::crAbMoveUp, -2, 0}},
                      StepCase{0, 17, S{viewerselection::crAbMoveDown, 1, 0}},
                      StepCase{30, 31, S{viewerselection::crAbMoveDown, 1, 0}},
                      StepCase{-30, -30, S{viewerselection::crAbMoveUp, -1, 0}},
                      StepCase{40, 10, S{viewerselection::crAbMoveRight, 0, 16}},
                      StepCase{-70, 0, S{viewerselection::crAbMoveLeft, 0, -32}}));

// Press, double click and further presses, each with its tick and the expected outcome.
struct Step {
  enum Kind { Press, Double, Release } kind;
  int64_t p;
  uint32_t tick;
  PressResult::Kind result;  // presses only
  int64_t lineAt;            // SelectLine only
};

// The press at boundary 21 with character size 1 gives ClickPos 20, the character before it; the
// release clears SelAnchor but keeps 21 as ShiftAnchor, and the third press at 1700 is exactly 500
// after the armed press at 1200 and still selects the line around the old ClickPos 20.
TEST(ViewerClicks, DoubleClickSelectsTheWordAndAThirdPressInTimeTheLine) {
  MouseState s;
  // First press on the right half of the character at 20: the boundary 21.
  EXPECT_EQ(viewerselection::LeftPress(s, 21, 1, 1000, 500).kind, PressResult::ClearSelection);
  EXPECT_TRUE(s.MouseSelecting);
  EXPECT_EQ(s.SelAnchor, 21);
  EXPECT_EQ(s.ClickPos, 20);
  viewerselection::LeftRelease(s);
  EXPECT_FALSE(s.MouseSelecting);
  EXPECT_EQ(s.SelAnchor, -1);
  EXPECT_EQ(s.ShiftAnchor, 21);
  // The double click selects the word around 20; the press reported with it arms the triple.
  ASSERT_TRUE(viewerselection::DoubleClick(s));
  EXPECT_EQ(viewerselection::LeftPress(s, 21, 1, 1200, 500).kind, PressResult::KeepSelection);
  EXPECT_TRUE(s.TripleClickArmed);
  EXPECT_FALSE(s.DoubleClickPending);
  viewerselection::LeftRelease(s);
  const PressResult third = viewerselection::LeftPress(s, 22, 1, 1700, 500);
  EXPECT_EQ(third.kind, PressResult::SelectLine);
  EXPECT_EQ(third.lineAt, 20);
  EXPECT_FALSE(s.TripleClickArmed);
  EXPECT_EQ(s.ClickPos, 21);
  // A fourth press is an ordinary one again.
  viewerselection::LeftRelease(s);
  EXPECT_EQ(viewerselection::LeftPress(s, 22, 1, 1750, 500).kind, PressResult::ClearSelection);
}

// The ticks are unsigned 32-bit, so 0xFFFFFF80 to 0x100 is 0x180 (384) ticks, within 500, while
// 0x200 is 0x280 (640), too late; ClickPos 8 is the boundary 10 minus the character size 2.
TEST(ViewerClicks, APressAfterTheDoubleClickTimeClearsInsteadOfSelectingTheLine) {
  MouseState s;
  viewerselection::LeftPress(s, 10, 2, 0xFFFFFF00u, 500);  // the tick count wraps in between
  viewerselection::LeftRelease(s);
  ASSERT_TRUE(viewerselection::DoubleClick(s));
  viewerselection::LeftPress(s, 10, 2, 0xFFFFFF80u, 500);
  viewerselection::LeftRelease(s);
  // A copy lets the in-time and the late third press both start from the same armed state.
  MouseState inTime = s;
  EXPECT_EQ(viewerselection::LeftPress(inTime, 10, 2, 0x00000100u, 500).kind,
            PressResult::SelectLine);
  EXPECT_EQ(viewerselection::LeftPress(s, 10, 2, 0x00000200u, 500).kind,
            PressResult::ClearSelection);
  EXPECT_EQ(s.ClickPos, 8);
}

// At boundary 0 there is no character before the press, so ClickPos is -1 and the double click
// finds no word.
TEST(ViewerClicks, ADoubleClickBeforeTheFirstCharacterSelectsNothing) {
  MouseState s;
  viewerselection::LeftPress(s, 0, 1, 0, 500);
  EXPECT_EQ(s.ClickPos, -1);
  EXPECT_FALSE(viewerselection::DoubleClick(s));
  EXPECT_FALSE(s.DoubleClickPending);
}

// Before any press the fixed end is 0; after the press at 30 every shift-click measures from 30, a
// negative position is refused, and shift-clicks never move ShiftAnchor.
TEST(ViewerClicks, ShiftClicksKeepTheFirstClicksPoint) {
  MouseState s;
  Range range;
  // Before any press the fixed end is the start of the file.
  ASSERT_TRUE(viewerselection::ShiftPress(s, 12, range));
  EXPECT_EQ(range, (Range{0, 12}));
  viewerselection::LeftPress(s, 30, 1, 0, 500);
  viewerselection::LeftRelease(s);
  ASSERT_TRUE(viewerselection::ShiftPress(s, 45, range));
  EXPECT_EQ(range, (Range{30, 15}));
  ASSERT_TRUE(viewerselection::ShiftPress(s, 5, range));
  EXPECT_EQ(range, (Range{5, 25}));
  EXPECT_FALSE(viewerselection::ShiftPress(s, -1, range));
  EXPECT_EQ(s.ShiftAnchor, 30);
}

}  // namespace
