/*
 * Builds the bar's children at fixed sizes: the disabled title at the left, a plain widget as
 * separator, then the help and settings buttons. layoutFor places everything after the title from
 * the window width, so the title's geometry must be set first.
 */
#include "app/TitleBar.h"

#include <QToolButton>
#include <algorithm>

#include "app/DesignControls.h"
#include "app/Pictures.h"

TTitleBar::TTitleBar(QWidget* window, const QFont& titleFont) : QFrame(window) {
  setObjectName(QStringLiteral("ToolBar1"));
  SpeedButton3 = design::speedButton(this, "SpeedButton3", QStringLiteral("  Varnik-PDF 4.0"));
  SpeedButton3->setEnabled(false);
  SpeedButton3->setFont(titleFont);
  SpeedButton3->setGeometry(0, 3, 172, 33);
  ToolButton1 = new QWidget(this);
  ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
  SpeedButton1 = design::speedButton(this, "SpeedButton1", QStringLiteral("?"));
  QFont helpFont = SpeedButton1->font();
  helpFont.setBold(true);
  SpeedButton1->setFont(helpFont);
  SpeedButton1->resize(42, 33);
  SpeedButton2 = design::speedButton(this, "SpeedButton2", QString());
  SpeedButton2->setIcon(pictures::pixmap(pictures::SettingsGlyph));
  SpeedButton2->setIconSize(QSize(24, 24));
  SpeedButton2->resize(42, 33);
}

void TTitleBar::layoutFor(int windowWidth) {
  // With an 800 wide window, 42 wide buttons and the 172 wide title: 800 − 126 − 172 + 2 = 504, so
  // help lands at 676 and settings at 718. A negative result is clamped to 0 below.
  const int separator = windowWidth - 3 * SpeedButton1->width() - SpeedButton3->width() + 2;
  int x = SpeedButton3->x() + SpeedButton3->width();
  ToolButton1->setGeometry(x, 3, std::max(separator, 0), 33);
  x += ToolButton1->width();
  SpeedButton1->move(x, 3);
  SpeedButton2->move(x + SpeedButton1->width(), 3);
}
