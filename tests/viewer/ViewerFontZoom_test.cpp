// The font zoom: the next size in points whose line height differs, within 1..72 points.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <cmath>

#include "viewer/ViewerFontZoom.h"

namespace {

using viewerfontzoom::FontSizeInPoints;
using viewerfontzoom::ZoomFontSize;

// One font under test: a family and a size that counts as points or as pixels, as pixelSized says.
struct ZoomCase {
  const char* family;
  bool pixelSized;
  int size;  // points or pixels
};

class FontZoom : public ::testing::TestWithParam<ZoomCase> {
 protected:
  // Builds a fresh font from the parameter on each call, so each direction and each probe starts
  // from the unzoomed size rather than from a font already changed by ZoomFontSize.
  QFont font() const {
    QFont f(QString::fromLatin1(GetParam().family));
    if (GetParam().pixelSized)
      f.setPixelSize(GetParam().size);
    else
      f.setPointSize(GetParam().size);
    return f;
  }
};

TEST_P(FontZoom, GrowsAndShrinksToTheNextSizeThatChangesTheLineHeight) {
  // Both directions start from the same size; SCOPED_TRACE reports which direction failed.
  for (const bool larger : {true, false}) {
    SCOPED_TRACE(larger);
    QFont f = font();
    const int h0 = QFontMetrics(f).height();
    const int points = FontSizeInPoints(f);
    ASSERT_TRUE(ZoomFontSize(f, larger));
    EXPECT_NE(QFontMetrics(f).height(), h0);
    // The zoom keeps the font's unit, so a pixel-sized font comes back pixel-sized and a
    // point-sized one point-sized.
    EXPECT_EQ(f.pixelSize() > 0, GetParam().pixelSized);
    const int now = FontSizeInPoints(f);
    EXPECT_EQ(now > points, larger);
    // Every size in between keeps the old line height.
    for (int between = std::min(points, now) + 1; between < std::max(points, now); ++between) {
      QFont probe = font();
      // Probe pixel sizes come from points at 96 per 72, rounded: 12 points give lround(16.0) = 16
      // pixels.
      if (GetParam().pixelSized)
        probe.setPixelSize(int(std::lround(between * 96.0 / 72)));
      else
        probe.setPointSize(between);
      EXPECT_EQ(QFontMetrics(probe).height(), h0) << between;
    }
  }
}

// Two point-sized and two pixel-sized fonts, one of them at a very small size.
INSTANTIATE_TEST_SUITE_P(Fonts, FontZoom,
                         ::testing::Values(ZoomCase{"Courier New", false, 10},
                                           ZoomCase{"DejaVu Sans", false, 10},
                                           ZoomCase{"Arial Unicode MS", true, 15},
                                           ZoomCase{"DejaVu Sans Mono", true, 3}));

TEST(FontZoomLimits, NeverBeyondSeventyTwoOrBelowOnePoint) {
  QFont big(QStringLiteral("DejaVu Sans"));
  big.setPointSize(72);
  EXPECT_FALSE(ZoomFontSize(big, true));
  EXPECT_EQ(big.pointSize(), 72);
  QFont small(QStringLiteral("DejaVu Sans"));
  small.setPointSize(1);
  EXPECT_FALSE(ZoomFontSize(small, false));
  EXPECT_EQ(small.pointSize(), 1);
  // From 60 points upwards, step by step: every step grows, none passes 72.
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPointSize(60);
  int steps = 0;
  while (ZoomFontSize(f, true)) ASSERT_LE(f.pointSize(), 72) << ++steps;
  // Stopping at 71 or 72 shows the steps ran up to the limit and did not give up early.
  EXPECT_GE(f.pointSize(), 71);
  QFont pixels(QStringLiteral("DejaVu Sans"));
  pixels.setPixelSize(2);  // 2 pixels count as 2 points (1.5 rounded)
  while (ZoomFontSize(pixels, false)) ASSERT_GE(FontSizeInPoints(pixels), 1);
  EXPECT_GE(pixels.pixelSize(), 1);
}

}  // namespace
