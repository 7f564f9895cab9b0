#pragma once
// The title bar both windows draw at their top: the program's title, a separator that takes
// the free width, and the help and settings buttons at the right edge.
#include <QFont>
#include <QFrame>

class QToolButton;

class TTitleBar : public QFrame {
 public:
  // A bar named "ToolBar1" with its buttons, the title in titleFont.
  TTitleBar(QWidget* window, const QFont& titleFont);

  QToolButton* SpeedButton3;  // the title, disabled
  QWidget* ToolButton1;       // the separator
  QToolButton* SpeedButton1;  // "?", help
  QToolButton* SpeedButton2;  // settings

  // Places the separator and the two buttons for the window's width.
  void layoutFor(int windowWidth);
};
