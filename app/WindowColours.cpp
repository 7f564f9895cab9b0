/*
 * Two colour helpers: a channel-wise brightness change returning a class-library colour, and a
 * copy of a picture whose opaque pure red becomes a brush colour.
 */
#include "app/WindowColours.h"

#include <cmath>

platform::TColor ChangeColorBrightness(platform::TColor color, int percent) {
  const QColor rgb = platform::toQColor(color);
  auto change = [percent](int x) {
    // Darkening scales toward 0 and truncates, while lightening moves toward 255 and rounds up. At
    // 200, −20 gives 160 and +20 gives 211.
    if (percent < 0) return int(std::trunc(x + (x * double(percent)) / 100.0));
    return int(std::ceil(x + ((255 - x) * double(percent)) / 100.0));
  };
  auto clamp = [](int x) { return x < 0 ? 0 : (x > 255 ? 255 : x); };
  const int r = clamp(change(rgb.red())), g = clamp(change(rgb.green())),
            b = clamp(change(rgb.blue()));
  // Red goes in the low byte, blue in the third.
  return platform::TColor(r | (g << 8) | (b << 16));
}

namespace windowcolours {

QImage replacePureRed(const QImage& picture, const QColor& brush) {
  QImage result = picture.convertToFormat(QImage::Format_ARGB32);
  const QRgb red = qRgb(255, 0, 0);
  const QRgb fill = brush.rgb();
  for (int y = 0; y < result.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x)
      if (qAlpha(line[x]) == 255 && (line[x] & 0xFFFFFF) == (red & 0xFFFFFF)) line[x] = fill;
  }
  return result;
}

}  // namespace windowcolours
