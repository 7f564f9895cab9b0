// The rule for stored window sizes and places: what fits no screen counts as absent.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>

#include "main/WindowFit.h"

using namespace windowfit;

namespace {

// The design size is what a rejected dimension falls back to; the screen size is the limit a
// stored size must fit within.
const QSize kDesign(900, 506);
const QSize kScreen(1280, 1024);

struct SizeCase {
  const char* what;
  QSize stored;
  QSize restored;
};
std::ostream& operator<<(std::ostream& out, const SizeCase& c) {
  return out << c.what;
}

class StoredSize : public ::testing::TestWithParam<SizeCase> {};
// The cases show each dimension judged on its own. A width of 1281 becomes 900 while a height of
// 700 stays; a height of 1025 becomes 506 while a width of 1000 stays. A non-positive or oversized
// value in both dimensions gives the whole design size.
TEST_P(StoredSize, FitsTheScreenOrIsTheDesignSize) {
  EXPECT_EQ(fittedSize(GetParam().stored, kDesign, kScreen), GetParam().restored);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredSize,
    ::testing::Values(SizeCase{"fits", {1000, 700}, {1000, 700}},
                      SizeCase{"as large as the screen", {1280, 1024}, {1280, 1024}},
                      SizeCase{"below the minimum, which the window raises", {1, 1}, {1, 1}},
                      SizeCase{"negative", {-900, -40000}, kDesign},
                      SizeCase{"zero", {0, 0}, kDesign}, SizeCase{"huge", {99999, 32767}, kDesign},
                      SizeCase{"one pixel too wide", {1281, 700}, {900, 700}},
                      SizeCase{"higher than the screen", {1000, 1025}, {1000, 506}},
                      SizeCase{"wide and negative height", {99999, -40000}, kDesign},
                      SizeCase{"largest integers", {INT_MAX, INT_MIN}, kDesign}));

struct PlaceCase {
  const char* what;
  QRect frame;
  QPoint placed;
};
std::ostream& operator<<(std::ostream& out, const PlaceCase& c) {
  return out << c.what;
}

// A screen that does not start at the origin, as a second screen would.
const QRect kPlaceScreen(100, 50, 1280, 1024);

class WindowPlace : public ::testing::TestWithParam<PlaceCase> {};
// A frame lying wholly on the screen keeps its top left. Otherwise it is centred: x = 100 + (1280
// - 900) / 2 = 290 and y = 50 + (1024 - 506) / 2 = 309. A dimension larger than the screen is
// pinned to the screen's left or top edge instead, 100 or 50.
TEST_P(WindowPlace, StaysOrIsCentredOnTheScreen) {
  EXPECT_EQ(placedOnScreen(GetParam().frame, kPlaceScreen), GetParam().placed);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPlace,
    ::testing::Values(PlaceCase{"fits", {300, 200, 900, 506}, {300, 200}},
                      PlaceCase{"fills the screen", {100, 50, 1280, 1024}, {100, 50}},
                      PlaceCase{"partly beyond the right edge", {800, 200, 900, 506}, {290, 309}},
                      PlaceCase{"partly below the bottom", {300, 900, 900, 506}, {290, 309}},
                      PlaceCase{"partly above the top", {300, 0, 900, 506}, {290, 309}},
                      PlaceCase{"on no screen at all", {-5000, -5000, 900, 506}, {290, 309}},
                      PlaceCase{"wider than the screen", {0, 0, 2000, 506}, {100, 309}},
                      PlaceCase{"higher than the screen", {0, 0, 900, 2000}, {290, 50}}));

}  // namespace
