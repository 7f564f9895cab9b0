#pragma once
// What the windows need of the designer's controls in Qt: anchoring to the parent's edges,
// fonts asked for by name, colours in the class library's TColor, and the flat speed button.
#include <QFont>
#include <QLabel>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <type_traits>

#include "platform/classlib/ClassLib.h"

namespace design {

enum Anchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
constexpr unsigned akTopLeft = akLeft | akTop;
constexpr unsigned akAll = akLeft | akTop | akRight | akBottom;

// Places a control at its design rectangle inside a parent of the given design client size
// and keeps its distances to the anchored edges when the parent is resized.
void place(QWidget* control, const QRect& designRect, unsigned anchors, const QSize& parentSize);

// A font asked for by name ("Arial Unicode MS", "MS Sans Serif"); a missing family falls back
// to the system's sans-serif font. Sizes in pixels as the design gives them.
QFont pixelFont(const QString& family, int pixelSize, bool bold = false);

// Color property of a control or window (background), kept as TColor for readers.
void setColor(QWidget* control, platform::TColor color);
platform::TColor color(const QWidget* control);  // clBtnFace when never set
bool hasColor(const QWidget* control);           // whether a colour was ever set
// Font colour (labels, check boxes, buttons).
void setFontColor(QWidget* control, platform::TColor color);
platform::TColor fontColor(const QWidget* control);  // clWindowText when never set

// Creates a child with its design name (objectName), so others find it by that name. A label
// shows its caption as plain text: names and paths holding "<b>" or "&lt;" are not markup.
template <typename T, typename... Args>
T* named(QWidget* parent, const char* name, Args&&... args) {
  T* control = new T(std::forward<Args>(args)..., parent);
  control->setObjectName(QString::fromLatin1(name));
  if constexpr (std::is_base_of_v<QLabel, T>) control->setTextFormat(Qt::PlainText);
  return control;
}

// A flat speed button with a caption.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption);

}  // namespace design
