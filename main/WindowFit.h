#pragma once
// The one rule for what the windows restore from the settings: a stored size or a place that
// fits no screen counts as absent, so a hand-edited or foreign value never opens a window whose
// buttons lie beyond the screen. The viewer's stored font size follows the same extent rule,
// with the largest size the settings window offers in the screen's place.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace windowfit {

// A stored extent (a width, a height, a font size) when it is above 0 and at most the screen's
// (the largest) extent; the design extent otherwise.
int fittedExtent(int stored, int designExtent, int screenExtent);
// Both extents of a stored size, each by the rule above.
QSize fittedSize(QSize stored, QSize designSize, QSize screenSize);

// The top-left corner of a window frame: kept while the whole frame lies on the screen, else
// the frame centred on the screen, never starting above or left of it.
QPoint placedOnScreen(const QRect& frame, const QRect& screen);

}  // namespace windowfit
