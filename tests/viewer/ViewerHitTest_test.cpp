// The mapping between points of the drawn page and file offsets, on a page of recorded lines
// whose characters are 10 pixels wide (extents 0, 10, 20, ...).
#include <gtest/gtest.h>

#include <vector>

#include "viewer/ViewerHitTest.h"

namespace {

using viewerhittest::Line;

// Three lines of 4, 0 and 6 characters from offset 100, 16 pixels high, text from x 2; the
// empty line's extents cannot be measured when `brokenLine` names it.
std::vector<Line> page(int charSize) {
  // Line fields are start offset, character count, text x and top y. With charSize 1 the starts
  // 100, 106 and 108 leave two bytes of line break after each line (104..105, 106..107), and the
  // last line ends at 114; with charSize 2 the starts are 100, 112 and 116 and the page ends at
  // 128.
  return {Line{100, 4, 2, 0}, Line{100 + 6 * charSize, 0, 2, 16},
          Line{100 + 8 * charSize, 6, 2, 32}};
}

// Builds the measuring callback both hit-test functions use: for line `index` it fills e with one
// boundary per character edge, relative to the text's x, and reports whether the line could be
// measured.
viewerhittest::LineExtents tenPixelExtents(const std::vector<Line>& lines, int brokenLine = -1) {
  return [lines, brokenLine](int index, std::vector<int>& e) {
    // A line that cannot be measured makes the callers give no offset or coordinate for points or
    // offsets inside it.
    if (index == brokenLine) return false;
    // One more boundary than characters, the last being the line's right edge: 4 characters give
    // 0, 10, 20, 30, 40.
    e.assign(size_t(lines[size_t(index)].length) + 1, 0);
    for (size_t j = 0; j < e.size(); ++j) e[j] = int(j) * 10;
    return true;
  };
}

struct PointCase {
  const char* name;
  int charSize;
  int x, y;
  int64_t offset;
};

class PosFromCoordTable : public ::testing::TestWithParam<PointCase> {};

TEST_P(PosFromCoordTable, GivesTheNearestBoundary) {
  const PointCase& c = GetParam();
  const std::vector<Line> lines = page(c.charSize);
  // 16 is the line height that maps y to a line; charSize scales boundary indices to bytes. For
  // UnicodeRightHalf x 17 is past the middle of character 1 (12..22), so the boundary is 2
  // characters in: 100 + 2 * 2 = 104.
  EXPECT_EQ(viewerhittest::PosFromCoord(lines, 16, c.charSize, c.x, c.y, tenPixelExtents(lines)),
            c.offset);
}

// Character k of the first line spans x 2 + 10k .. 12 + 10k, its middle at 7 + 10k.
INSTANTIATE_TEST_SUITE_P(Points, PosFromCoordTable,
                         ::testing::Values(PointCase{"AboveTheFirstLine", 1, 30, -5, 100},
                                           PointCase{"LeftOfTheText", 1, 2, 3, 100},
                                           PointCase{"LeftHalfOfTheFirstCharacter", 1, 6, 3, 100},
                                           PointCase{"RightHalfOfTheFirstCharacter", 1, 7, 3, 101},
                                           PointCase{"LeftHalfOfTheThirdCharacter", 1, 26, 15, 102},
                                           PointCase{"RightHalfOfTheThirdCharacter", 1, 27, 15,
                                                     103},
                                           PointCase{"RightOfTheLineEnd", 1, 300, 0, 104},
                                           PointCase{"EmptyLine", 1, 50, 20, 106},
                                           PointCase{"LastLineMiddle", 1, 40, 40, 112},
                                           PointCase{"BelowAllLines", 1, 10, 48, 114},
                                           PointCase{"UnicodeRightHalf", 2, 17, 3, 104},
                                           PointCase{"UnicodeBelowAllLines", 2, 0, 500, 128}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PosFromCoord, WithoutLinesOrExtentsThereIsNoOffset) {
  EXPECT_EQ(viewerhittest::PosFromCoord({}, 16, 1, 5, 5, tenPixelExtents({})), -1);
  const std::vector<Line> lines = page(1);
  // y 33 lies in the third line (32..48), which cannot be measured here, and x 30 is inside its
  // text, so there is no offset.
  EXPECT_EQ(viewerhittest::PosFromCoord(lines, 16, 1, 30, 33, tenPixelExtents(lines, 2)), -1);
  // Left of a line that cannot be measured: its start, no measuring needed.
  EXPECT_EQ(viewerhittest::PosFromCoord(lines, 16, 1, 1, 33, tenPixelExtents(lines, 2)), 108);
}

// Expected x and y are checked only when found is true; brokenLine names the line whose extents
// fail, -1 for none.
struct OffsetCase {
  const char* name;
  int64_t offset;
  bool found;
  int x, y;
  int brokenLine;
};

class CoordFromPosTable : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(CoordFromPosTable, FindsTheFirstMeasurableLineThatHoldsTheOffset) {
  const OffsetCase& c = GetParam();
  const std::vector<Line> lines = page(1);
  // Seeded with -99 so outputs left untouched by a hit would show as a mismatch.
  int x = -99, y = -99;
  ASSERT_EQ(
      viewerhittest::CoordFromPos(lines, 1, c.offset, tenPixelExtents(lines, c.brokenLine), x, y),
      c.found);
  if (c.found) {
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

// Worked cases: 113 is character 5 of the line at 108, so x is 2 + 50 = 52 at y 32; 105 is the
// second byte of the first line's break, which no line holds; 110 falls in the third line, made
// unmeasurable.
INSTANTIATE_TEST_SUITE_P(Offsets, CoordFromPosTable,
                         ::testing::Values(OffsetCase{"LineStart", 100, true, 2, 0, -1},
                                           OffsetCase{"InsideTheLine", 102, true, 22, 0, -1},
                                           OffsetCase{"LineEnd", 104, true, 42, 0, -1},
                                           OffsetCase{"LineBreakIsNotDrawn", 105, false, 0, 0, -1},
                                           OffsetCase{"EmptyLine", 106, true, 2, 16, -1},
                                           OffsetCase{"LastCharacterOfThePage", 113, true, 52, 32,
                                                      -1},
                                           OffsetCase{"BeforeThePage", 99, false, 0, 0, -1},
                                           OffsetCase{"AfterThePage", 115, false, 0, 0, -1},
                                           OffsetCase{"UnmeasurableLine", 110, false, 0, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
