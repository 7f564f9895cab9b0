#include "main/WindowFit.h"

#include <algorithm>

namespace windowfit {

int fittedExtent(int stored, int designExtent, int screenExtent) {
  return stored > 0 && stored <= screenExtent ? stored : designExtent;
}

QSize fittedSize(QSize stored, QSize designSize, QSize screenSize) {
  return {fittedExtent(stored.width(), designSize.width(), screenSize.width()),
          fittedExtent(stored.height(), designSize.height(), screenSize.height())};
}

QPoint placedOnScreen(const QRect& frame, const QRect& screen) {
  if (screen.contains(frame)) return frame.topLeft();
  // Wider or higher than the screen: the caption and the top-left controls stay reachable.
  const int left = screen.left() + std::max((screen.width() - frame.width()) / 2, 0);
  const int top = screen.top() + std::max((screen.height() - frame.height()) / 2, 0);
  return {left, top};
}

}  // namespace windowfit
