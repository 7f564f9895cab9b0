/*
 * Steps a font one point at a time, converting pixel sizes to points at 96 per inch, until its
 * line height differs from the starting one; ZoomFontSize takes its starting size from
 * FontSizeInPoints.
 */
#include "viewer/ViewerFontZoom.h"

#include <QFontMetrics>
#include <cmath>

namespace viewerfontzoom {

namespace {
constexpr int kPixelsPerInch = 96;
}

int FontSizeInPoints(const QFont& font) {
  if (font.pixelSize() > 0) return int(std::lround(font.pixelSize() * 72.0 / kPixelsPerInch));
  return int(std::lround(font.pointSizeF()));
}

bool ZoomFontSize(QFont& font, bool larger) {
  const bool pixelSized = font.pixelSize() > 0;
  const int h0 = QFontMetrics(font).height();
  int size = FontSizeInPoints(font);
  QFont probe = font;
  for (;;) {
    if (larger ? size >= 72 : size <= 1) return false;
    size += larger ? 1 : -1;
    // Example: 16 pixels count as 12 points; one point larger is 13, set back as lround(17.33) =
    // 17 pixels.
    if (pixelSized)
      probe.setPixelSize(std::max(1, int(std::lround(size * double(kPixelsPerInch) / 72))));
    else
      probe.setPointSize(size);
    if (QFontMetrics(probe).height() != h0) {
      font = probe;
      return true;
    }
  }
}

}  // namespace viewerfontzoom
