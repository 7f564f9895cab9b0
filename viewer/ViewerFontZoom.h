#pragma once
// The viewer's font zoom: one point at a time until the line height changes, within 1..72
// points.
#include <QFont>

namespace viewerfontzoom {

// The size of a font in points; a font sized in pixels counts at 96 pixels per inch, as the
// class library's standard screen does.
int FontSizeInPoints(const QFont& font);

// Grows (larger) or shrinks the font to the next size in points whose line height differs
// from the current one; false, and the font unchanged, when the limit comes first. A font
// sized in pixels stays sized in pixels.
bool ZoomFontSize(QFont& font, bool larger);

}  // namespace viewerfontzoom
