/*
 * Lays out designer controls in Qt: place() gives each parent widget one AnchorKeeper, which keeps
 * each control's design rectangle and the parent's design size and recomputes the geometry from
 * the size difference on every parent resize. Colours are kept twice: as a TColor integer in a
 * dynamic property, so readers get the TColor back, and as the palette entry Qt paints with. Fonts
 * fall back through a family list, and further helpers create named children and flat tool
 * buttons.
 */
#include "app/DesignControls.h"

#include <QEvent>
#include <QList>
#include <QPalette>
#include <QPointer>
#include <QVariant>

namespace design {

namespace {

// One anchored control: its design geometry, its anchor bits, and the parent's design client size
// that offsets are measured from. The QPointer turns null when the control is deleted.
struct Anchored {
  QPointer<QWidget> control;
  QRect designRect;
  unsigned anchors;
  QSize parentSize;
};

// Keeps the anchored children of one parent in place; lives as the parent's child.
class AnchorKeeper : public QObject {
 public:
  // The object name lets place() find an existing keeper among the parent's direct children; as
  // the parent's child it is deleted with the parent.
  explicit AnchorKeeper(QWidget* parent) : QObject(parent), parent_(parent) {
    setObjectName(QStringLiteral("_anchorKeeper"));
    parent->installEventFilter(this);
  }
  void add(const Anchored& entry) {
    entries_.append(entry);
    // Applied at once, so a control added to a parent already resized away from its design size is
    // placed correctly.
    apply(entries_.last(), parent_->size());
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent_ && event->type() == QEvent::Resize)
      for (const Anchored& entry : entries_) apply(entry, parent_->size());
    // Returning false lets the resize still reach the parent itself.
    return false;
  }

 private:
  static void apply(const Anchored& entry, const QSize& now) {
    if (!entry.control) return;
    const QRect& r = entry.designRect;
    const int dw = now.width() - entry.parentSize.width();
    const int dh = now.height() - entry.parentSize.height();
    int x = r.x(), w = r.width(), y = r.y(), h = r.height();
    const bool left = entry.anchors & akLeft, right = entry.anchors & akRight;
    const bool top = entry.anchors & akTop, bottom = entry.anchors & akBottom;
    // Both horizontal anchors stretch the width, right alone moves the control, and neither
    // centres it by half the change. Example: a parent designed 400 wide and now 500, with a
    // control at x 100 and no horizontal anchor, puts the control at x 150.
    if (left && right)
      w += dw;
    else if (right)
      x += dw;
    else if (!left)
      x += dw / 2;
    if (top && bottom)
      h += dh;
    else if (bottom)
      y += dh;
    else if (!top)
      y += dh / 2;
    // A parent shrunk below its design size can make a stretched size negative; it is clamped to
    // zero.
    entry.control->setGeometry(x, y, w < 0 ? 0 : w, h < 0 ? 0 : h);
  }

  QWidget* parent_;
  QList<Anchored> entries_;
};

const char* const kColorProperty = "vclColor";
const char* const kFontColorProperty = "vclFontColor";

}  // namespace

void place(QWidget* control, const QRect& designRect, unsigned anchors, const QSize& parentSize) {
  QWidget* parent = control->parentWidget();
  if (!parent) {
    control->setGeometry(designRect);
    return;
  }
  auto* keeper =
      parent->findChild<AnchorKeeper*>(QStringLiteral("_anchorKeeper"), Qt::FindDirectChildrenOnly);
  if (!keeper) keeper = new AnchorKeeper(parent);
  keeper->add({control, designRect, anchors, parentSize});
}

QFont pixelFont(const QString& family, int pixelSize, bool bold) {
  QFont font;
  // Where the face a window asks for is missing, a face with Arial's widths stands in: the usual
  // fallback is wider, and fixed-size windows would cut their lines.
  font.setFamilies({family, QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

void setColor(QWidget* control, platform::TColor color) {
  control->setProperty(kColorProperty, int(color));
  QPalette palette = control->palette();
  const QColor rgb = platform::toQColor(color);
  palette.setColor(QPalette::Window, rgb);
  control->setPalette(palette);
  // Without auto-fill the Window palette colour is not painted behind the widget.
  control->setAutoFillBackground(true);
}

bool hasColor(const QWidget* control) {
  return control->property(kColorProperty).isValid();
}

platform::TColor color(const QWidget* control) {
  QVariant value = control->property(kColorProperty);
  return value.isValid() ? platform::TColor(value.toInt()) : platform::clBtnFace;
}

void setFontColor(QWidget* control, platform::TColor color) {
  control->setProperty(kFontColorProperty, int(color));
  QPalette palette = control->palette();
  const QColor rgb = platform::toQColor(color);
  // Set for all three roles that labels, buttons and text widgets draw their text with.
  palette.setColor(QPalette::WindowText, rgb);
  palette.setColor(QPalette::ButtonText, rgb);
  palette.setColor(QPalette::Text, rgb);
  control->setPalette(palette);
}

platform::TColor fontColor(const QWidget* control) {
  QVariant value = control->property(kFontColorProperty);
  return value.isValid() ? platform::TColor(value.toInt()) : platform::clWindowText;
}

QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = named<QToolButton>(parent, name);
  button->setText(caption);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace design
