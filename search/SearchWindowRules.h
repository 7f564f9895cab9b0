#pragma once
// Sizes of the search window that follow from its stored values and its current size.
#include <QSize>
#include <QString>

namespace searchwindow {

// The window never gets smaller than this (client size).
constexpr QSize kMinimumSize(1043, 500);
// Left pane without a stored splitter position, and the least either pane keeps.
constexpr int kDefaultLeftPaneWidth = 483;
constexpr int kMinimumPaneWidth = 460;

// A height below 500 becomes 500, a width below 1043 becomes 1043.
QSize raisedToMinimum(QSize size);

// The separator that pushes the help and settings buttons to the right edge.
int toolButton1Width(int windowWidth, int speedButton1Width, int speedButton3Width);

// The left pane's width from "SplitterPos": 483 for an empty value or one that is no decimal
// number; at least kMinimumPaneWidth, and at most what leaves the right pane its minimum in
// a splitter availableWidth wide (handle included).
int leftPaneWidth(const QString& storedSplitterPos, int availableWidth, int handleWidth);

}  // namespace searchwindow
