#include "search/SearchWindowRules.h"

#include <algorithm>

namespace searchwindow {

QSize raisedToMinimum(QSize size) {
  return size.expandedTo(kMinimumSize);
}

int toolButton1Width(int windowWidth, int speedButton1Width, int speedButton3Width) {
  return windowWidth - 3 * speedButton1Width - speedButton3Width + 2;
}

int leftPaneWidth(const QString& storedSplitterPos, int availableWidth, int handleWidth) {
  bool isNumber = false;
  int width = storedSplitterPos.trimmed().toInt(&isNumber);
  // Only a hand-edited registry holds anything else; the pane then takes its default width.
  if (!isNumber) width = kDefaultLeftPaneWidth;
  const int widest = availableWidth - handleWidth - kMinimumPaneWidth;
  width = std::min(width, widest);
  return std::max(width, kMinimumPaneWidth);
}

}  // namespace searchwindow
