#pragma once
// The main window's design layout: each control's rectangle in client coordinates of the
// design's 890 x 468 client, its anchors, and where the anchors carry it in another client.
#include <QRect>
#include <QSize>
#include <QWidget>
#include <ostream>

#include "app/DesignControls.h"
#include "main/MainForm.h"

// Failure messages name a rectangle as the design writes it: left, top, width x height.
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height();
}

namespace testing_support {

inline constexpr QSize kMainDesignClient(890, 468);

struct DesignedControl {
  const char* name;  // the control's object name
  QRect designRect;
  unsigned anchors;
};

inline const DesignedControl kMainWindowDesign[] = {
    {"Bevel3", QRect(28, 39, 603, 339), design::akAll},
    {"ListBox1", QRect(34, 43, 590, 330), design::akAll},
    {"Bevel1", QRect(629, 39, 234, 339), design::akTop | design::akRight | design::akBottom},
    {"Panel1", QRect(637, 44, 221, 137), design::akTop | design::akRight},
    {"SuchenBtn", QRect(636, 186, 221, 44), design::akTop | design::akRight | design::akBottom},
    {"NeuErstellenBtn", QRect(636, 233, 221, 44), design::akRight | design::akBottom},
    {"ErneutIndiziereBtn", QRect(636, 281, 221, 44), design::akRight | design::akBottom},
    {"BitBtn2", QRect(636, 329, 221, 44), design::akRight | design::akBottom},
    {"Bevel2", QRect(28, 386, 835, 62), design::akLeft | design::akRight | design::akBottom},
    {"Label1", QRect(42, 394, 640, 22), design::akLeft | design::akBottom},
    {"Label2", QRect(42, 420, 640, 22), design::akLeft | design::akBottom},
};

inline QWidget* control(const TMainForm_QX_PDF& window, const DesignedControl& designed) {
  return window.findChild<QWidget*>(QLatin1String(designed.name), Qt::FindDirectChildrenOnly);
}

// The design rectangle moved and stretched by the client's difference to the design client:
// an edge anchored on both sides stretches, one anchored right or bottom moves.

inline QRect anchoredRect(const DesignedControl& designed, const QSize& client) {
  const int dw = client.width() - kMainDesignClient.width();
  const int dh = client.height() - kMainDesignClient.height();
  QRect r = designed.designRect;
  const unsigned a = designed.anchors;
  if ((a & design::akLeft) && (a & design::akRight))
    r.setWidth(r.width() + dw);
  else if (a & design::akRight)
    r.translate(dw, 0);
  if ((a & design::akTop) && (a & design::akBottom))
    r.setHeight(r.height() + dh);
  else if (a & design::akBottom)
    r.translate(0, dh);
  return r;
}

}  // namespace testing_support
