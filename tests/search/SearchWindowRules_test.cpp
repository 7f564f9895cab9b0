/*
 * Checks the search window's sizing rules as pure functions: the window size raised to a minimum,
 * the width of tool button 1, and the left pane width taken from stored splitter text.
 */
#include "search/SearchWindowRules.h"

#include <gtest/gtest.h>

using namespace searchwindow;

TEST(SearchWindowRules, MinimumSize) {
  EXPECT_EQ(raisedToMinimum({900, 480}), QSize(1043, 500));
  EXPECT_EQ(raisedToMinimum({1043, 500}), QSize(1043, 500));
  EXPECT_EQ(raisedToMinimum({1200, 747}), QSize(1200, 747));
  // Negative and zero sizes are raised too; only dimensions already above 1043 x 500 stay as
  // given.
  EXPECT_EQ(raisedToMinimum({-5, 0}), QSize(1043, 500));
}

TEST(SearchWindowRules, ToolButton1Width) {
  EXPECT_EQ(toolButton1Width(1043, 42, 172), 747);
  // Both cases leave the button 296 pixels narrower than the width passed.
  EXPECT_EQ(toolButton1Width(1300, 42, 172), 1004);
}

struct SplitterCase {
  const char* name;
  QString stored;
  int width;
};
class SplitterPosTable : public ::testing::TestWithParam<SplitterCase> {};
TEST_P(SplitterPosTable, GivesTheLeftPane) {
  // A window 1043 wide: the right pane keeps 460 beside a 2-pixel handle.
  EXPECT_EQ(leftPaneWidth(GetParam().stored, 1043, 2), GetParam().width);
}
// Text that is not a plain decimal integer in range gives 483. Numbers are clamped to 460..581,
// where 581 = 1043 - 2 - 460.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitterPosTable,
    ::testing::Values(SplitterCase{"Empty", "", 483}, SplitterCase{"Stored", "500", 500},
                      SplitterCase{"NoNumber", "breit", 483}, SplitterCase{"Hex", "$200", 483},
                      SplitterCase{"Fraction", "500.5", 483}, SplitterCase{"Negative", "-20", 460},
                      SplitterCase{"BelowMinimum", "100", 460},
                      SplitterCase{"WiderThanWindow", "5000", 581},
                      SplitterCase{"Huge", "99999999999999", 483}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SearchWindowRules, NarrowSplitterKeepsTheLeftMinimum) {
  // At 700 wide the upper bound is 700 - 2 - 460 = 238, below the 460 minimum, and the minimum
  // wins.
  EXPECT_EQ(leftPaneWidth("600", 700, 2), 460);
}
