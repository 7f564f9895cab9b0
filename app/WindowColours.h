#pragma once
// Colour rules the windows' owner-drawn lists share: the selection colour made from a window
// colour, and pictures whose pure red stands for "transparent".
#include <QColor>
#include <QImage>

#include "platform/classlib/ClassLib.h"

// Makes a colour darker (percent < 0) or lighter (percent >= 0), channel by channel.
platform::TColor ChangeColorBrightness(platform::TColor color, int percent);

namespace windowcolours {

// The picture with its pure red pixels (255, 0, 0) turned into the brush colour.
QImage replacePureRed(const QImage& picture, const QColor& brush);

}  // namespace windowcolours
