// TKvBinHex: keys, mouse wheel, selecting with the mouse, the selection auto-scroll beyond
// the edges and the middle-button auto-scroll. The rules themselves live in ViewerSelection.h.
#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/classlib/ClassLib.h"
#include "platform/classlib/GuardedEvents.h"
#include "viewer/KvBinHex.h"

using viewerselection::Direction;

namespace {

// Null means platform::GetTickCount; SetTickSource can set another clock.
uint32_t (*tickSource)() = nullptr;

uint32_t tickNow() {
  return tickSource ? tickSource() : platform::GetTickCount();
}

// The auto-scroll pictures, drawn here: a ring with a dot and the arrows of the directions it
// stands for (all four for the symbol and the resting cursor).
QPixmap autoScrollPicture(int shape) {
  // The 32 × 32 picture is transparent outside the ring; the ring and the dot are centred on (16,
  // 16), which is the cursor's hot spot and the point the symbol is drawn around.
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(4.5, 4.5, 23, 23));
  painter.setBrush(Qt::black);
  painter.drawEllipse(QRectF(14, 14, 4, 4));
  // crAbMove draws all four arrows; any other shape draws only its own arrow, and 0 draws none.
  const bool all = shape == viewerselection::crAbMove;
  auto arrow = [&](QPolygon triangle) { painter.drawPolygon(triangle); };
  if (all || shape == viewerselection::crAbMoveUp)
    arrow(QPolygon({QPoint(16, 7), QPoint(12, 12), QPoint(20, 12)}));
  if (all || shape == viewerselection::crAbMoveDown)
    arrow(QPolygon({QPoint(16, 25), QPoint(12, 20), QPoint(20, 20)}));
  if (all || shape == viewerselection::crAbMoveLeft)
    arrow(QPolygon({QPoint(7, 16), QPoint(12, 12), QPoint(12, 20)}));
  if (all || shape == viewerselection::crAbMoveRight)
    arrow(QPolygon({QPoint(25, 16), QPoint(20, 12), QPoint(20, 20)}));
  return picture;
}

// "Exactly" a shift state: these modifiers and no mouse button held (a held button belongs to
// the shift state of the class library's events).
bool exactly(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons,
             Qt::KeyboardModifiers wanted) {
  // The keypad flag is dropped, so keypad keys count as plain keys; any held mouse button makes
  // the test fail, so Shift with the left button held is not exactly Shift.
  return (modifiers & ~Qt::KeypadModifier) == wanted && buttons == Qt::NoButton;
}

}  // namespace

void TKvBinHex::SetTickSource(uint32_t (*tickCount)()) {
  tickSource = tickCount;
}

void TKvBinHex::SetUpInput() {
  setMouseTracking(true);  // moves without a button reach the viewer (the memo is shown again)
  selectionTimer_ = new platform::TTimer(this);
  // The selection timer (50 ms) and the auto-scroll timer (100 ms) start disabled; the mouse
  // handlers switch them on and off, and each tick runs through platform::guarded.
  selectionTimer_->setInterval(50);
  selectionTimer_->setEnabled(false);
  connect(selectionTimer_, &platform::TTimer::OnTimer, this,
          [this] { platform::guarded([this] { SelectionTimerTick(); }); });
  autoScrollTimer_ = new platform::TTimer(this);
  autoScrollTimer_->setInterval(100);
  autoScrollTimer_->setEnabled(false);
  connect(autoScrollTimer_, &platform::TTimer::OnTimer, this,
          [this] { platform::guarded([this] { AutoScrollTimerTick(); }); });
  // A closed or reopened file (CloseSource, SetMode) ends any drag and auto-scroll.
  // The bars belong to the viewer's own window: the wheel over them turns as over the page.
  vertical_->installEventFilter(this);
  horizontal_->installEventFilter(this);
  // The model calls StopTimers when its file closes or reopens, which ends any drag and
  // auto-scroll.
  model_->StopTimers = [this] { ResetMouseState(); };
  model_->PopupItemsChanged = [this] { UpdatePopupItems(); };
  SetUpPopupMenu();
}

void TKvBinHex::ResetMouseState() {
  if (selectionTimer_) selectionTimer_->setEnabled(false);
  if (autoScrollTimer_) autoScrollTimer_->setEnabled(false);
  // The mode is read before the state is reset, so the area under the auto-scroll symbol is
  // repainted only if the symbol was shown.
  const bool symbolShown = mouse_.AutoScrollMode;
  mouse_ = viewerselection::MouseState{};
  wheelRemainder_ = 0;
  if (autoScrollCursor_ != 0) SetAutoScrollCursor(0);
  if (symbolShown) update();
}

QPoint TKvBinHex::ClientPoint(QPoint widgetPoint) const {
  // Widget points become client points by taking off the frame offset, (1, 1).
  return widgetPoint - ClientRect().topLeft();
}

QPoint TKvBinHex::CursorClientPoint() const {
  return ClientPoint(mapFromGlobal(QCursor::pos()));
}

void TKvBinHex::ScrollHorizontally(int pixels) {
  // The step is relative to the current horizontal scroll position.
  model_->SetHScroll(model_->HScrollPos() + pixels, true);
}

void TKvBinHex::ScrollIntoView(int64_t offset, int linesAbove, int charsLeft) {
  model_->ScrollIntoView(offset, linesAbove, charsLeft);
}

// --- keys and wheel ------------------------------------------------------------------------

bool TKvBinHex::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // Auto-scroll ends on every key, even one that is not consumed.
  SetAutoScroll(false);
  const Qt::KeyboardModifiers state = modifiers & ~Qt::KeypadModifier;
  // Only no modifier or Ctrl alone counts; Shift+PageDown, say, returns false and goes to the
  // caller or QWidget.
  const bool none = state == Qt::NoModifier, ctrl = state == Qt::ControlModifier;
  switch (key) {
    case Qt::Key_PageDown:
      if (!none) return false;
      ScrollLinesDown(LinesNum());
      return true;
    case Qt::Key_PageUp:
      if (!none) return false;
      ScrollLinesUp(LinesNum());
      return true;
    case Qt::Key_Down:
      if (!none) return false;
      ScrollLinesDown(1);
      return true;
    case Qt::Key_Up:
      if (!none) return false;
      ScrollLinesUp(1);
      return true;
    case Qt::Key_Home:
      // Ctrl+Home goes to the file's start, and Home alone goes only to the left edge; End does
      // the same for the end and the right edge.
      if (ctrl)
        GoToStart(true);
      else if (none)
        model_->SetHScroll(0, true);
      else
        return false;
      return true;
    case Qt::Key_End:
      if (ctrl)
        GoToEnd(true);
      else if (none)
        model_->SetHScroll(model_->MaxHScroll(), true);
      else
        return false;
      return true;
    case Qt::Key_Left:
      if (!none) return false;
      ScrollHorizontally(-200);
      return true;
    case Qt::Key_Right:
      if (!none) return false;
      ScrollHorizontally(200);
      return true;
    case Qt::Key_A:
      if (!ctrl) return false;
      SelectAll();
      return true;
    case Qt::Key_C:
    case Qt::Key_Insert:
      if (!ctrl) return false;
      CopyToClipboard(false);
      return true;
    default:
      return false;
  }
}

void TKvBinHex::keyPressEvent(QKeyEvent* event) {
  // An unconsumed key goes on to QWidget, and from there to the parent.
  if (KeyDown(event->key(), event->modifiers()))
    event->accept();
  else
    QWidget::keyPressEvent(event);
}

void TKvBinHex::wheelEvent(QWheelEvent* event) {
  event->accept();
  const QPoint angle = event->angleDelta();
  // The vertical angle is used, and the horizontal angle only when the vertical one is 0.
  const int delta = angle.y() != 0 ? angle.y() : angle.x();
  // One action per notch; finer wheels add up to notches, a turn back starts afresh.
  if ((delta > 0) != (wheelRemainder_ > 0)) wheelRemainder_ = 0;
  wheelRemainder_ += delta;
  const Qt::KeyboardModifiers mods = event->modifiers();
  const Qt::MouseButtons buttons = event->buttons();
  while (std::abs(wheelRemainder_) >= 120) {
    const bool up = wheelRemainder_ > 0;
    wheelRemainder_ -= up ? 120 : -120;
    // Shift alone scrolls 200 pixels per notch, Ctrl alone or a running mouse selection zooms, and
    // no modifier scrolls the system's wheel lines. Any other combination uses up the notch with
    // no action.
    if (exactly(mods, buttons, Qt::ShiftModifier))
      ScrollHorizontally(up ? -200 : 200);
    else if (exactly(mods, buttons, Qt::ControlModifier) || mouse_.MouseSelecting)
      ZoomFont(up);
    else if (exactly(mods, buttons, Qt::NoModifier))
      up ? ScrollLinesUp(QApplication::wheelScrollLines())
         : ScrollLinesDown(QApplication::wheelScrollLines());
  }
}

bool TKvBinHex::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && (watched == vertical_ || watched == horizontal_)) {
    wheelEvent(static_cast<QWheelEvent*>(event));
    // The event is consumed, so the bar does not also scroll by itself.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// --- mouse ---------------------------------------------------------------------------------

void TKvBinHex::LeftButtonDown(QPoint client, Qt::KeyboardModifiers modifiers) {
  const int64_t p = PosFromCoord(client.x(), client.y());
  if ((modifiers & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
    viewerselection::Range range;
    // Shift+click extends from the anchor ShiftPress keeps; the start is kept at 0 or above.
    if (viewerselection::ShiftPress(mouse_, p, range))
      SetSelection(std::max<int64_t>(range.start, 0), range.length, false, true);
    return;
  }
  // LeftPress uses the tick count and the double-click interval to choose: a triple click selects
  // the line at lineAt, and a plain press clears the selection without reporting it.
  const viewerselection::PressResult press = viewerselection::LeftPress(
      mouse_, p, model_->CharSize(), tickNow(), uint32_t(QApplication::doubleClickInterval()));
  if (press.kind == viewerselection::PressResult::SelectLine)
    SelectLineAt(false, press.lineAt);
  else if (press.kind == viewerselection::PressResult::ClearSelection)
    SelectNone(false);
}

void TKvBinHex::mousePressEvent(QMouseEvent* event) {
  event->accept();
  setFocus(Qt::MouseFocusReason);
  // While auto-scroll runs, any press only ends it.
  if (mouse_.AutoScrollMode) {
    SetAutoScroll(false);
    return;
  }
  const QPoint client = ClientPoint(event->position().toPoint());
  switch (event->button()) {
    case Qt::LeftButton:
      LeftButtonDown(client, event->modifiers());
      break;
    case Qt::MiddleButton:
      // The origin is in client coordinates; the timer ticks and the symbol are measured from it.
      mouse_.AutoScrollOriginX = client.x();
      mouse_.AutoScrollOriginY = client.y();
      SetAutoScroll(true);
      break;
    default:  // the right button opens the popup menu
      break;
  }
}

// The second press of a double click: the word around the first press is selected, then the
// press is handled like any other (it arms the triple click).
void TKvBinHex::mouseDoubleClickEvent(QMouseEvent* event) {
  // DoubleClick decides whether this counts as a double click; the word is taken around ClickPos,
  // the first press.
  if (event->button() == Qt::LeftButton && viewerselection::DoubleClick(mouse_))
    SelectLineAt(true, mouse_.ClickPos);
  mousePressEvent(event);
}

void TKvBinHex::mouseMoveEvent(QMouseEvent* event) {
  // MouseMoving is emitted for every move, with or without a drag.
  emit MouseMoving();
  event->accept();
  if (!mouse_.MouseSelecting) {
    selectionTimer_->setEnabled(false);
    return;
  }
  const QPoint client = ClientPoint(event->position().toPoint());
  const Direction direction = viewerselection::EdgeDirection(
      client.x(), client.y(), BinHexModel::TopMarginPixels, model_->LeftMarginPixels(),
      model_->ClientWidth(), model_->ClientHeight());
  // Inside the page the selection follows the cursor at once; past an edge the timer scrolls and
  // extends it every 50 ms until the cursor returns or the button is released.
  if (direction == Direction::None) {
    selectionTimer_->setEnabled(false);
    ExtendSelectionTo(client.x(), client.y());
  } else {
    mouse_.AutoSelectDirection = direction;
    selectionTimer_->setEnabled(true);
  }
}

void TKvBinHex::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  viewerselection::LeftRelease(mouse_);
  selectionTimer_->setEnabled(false);
  // The drag extended the selection without reporting it, so the release reports it once.
  emit OnSelectionChange();
}

void TKvBinHex::focusOutEvent(QFocusEvent* event) {
  SetAutoScroll(false);
  QWidget::focusOutEvent(event);
}

void TKvBinHex::ExtendSelectionTo(int x, int y) {
  // There is no anchor when no drag started here; a point that PosFromCoord cannot map gives -1
  // and is skipped.
  if (mouse_.SelAnchor < 0) return;
  const int64_t p = PosFromCoord(x, y);
  if (p < 0) return;
  const viewerselection::Range range = viewerselection::Between(mouse_.SelAnchor, p);
  // Moves during a drag are not reported; mouseReleaseEvent reports the final selection.
  SetSelection(range.start, range.length, false, false);
}

void TKvBinHex::SelectionTimerTick() {
  const QPoint cursor = CursorClientPoint();
  switch (mouse_.AutoSelectDirection) {
    case Direction::Up:
      ScrollLinesUp(1);
      // After each one-line or 20-pixel scroll, the selection is extended to a point just past
      // that edge (y of -1 or height + 1, x of -1 or width + 1), so it takes in what the scroll
      // brought into view; left and right keep the cursor's y.
      ExtendSelectionTo(0, -1);
      break;
    case Direction::Down:
      ScrollLinesDown(1);
      ExtendSelectionTo(0, model_->ClientHeight() + 1);
      break;
    case Direction::Left:
      ScrollHorizontally(-20);
      ExtendSelectionTo(-1, cursor.y());
      break;
    case Direction::Right:
      ScrollHorizontally(20);
      ExtendSelectionTo(model_->ClientWidth() + 1, cursor.y());
      break;
    case Direction::None:
      break;
  }
}

// --- middle-button auto-scroll -------------------------------------------------------------

void TKvBinHex::SetAutoScroll(bool on) {
  // Setting the current state again does nothing, so Redraw runs only on a real change.
  if (on == mouse_.AutoScrollMode) return;
  mouse_.AutoScrollMode = on;
  // The timer runs only while the mode is on, and the cursor goes back to the I-beam either way.
  autoScrollTimer_->setEnabled(on);
  SetAutoScrollCursor(0);
  Redraw();
  update();  // the symbol comes or goes with the next paint
}

void TKvBinHex::SetAutoScrollCursor(int shape) {
  autoScrollCursor_ = shape;
  if (shape == 0)
    setCursor(Qt::IBeamCursor);
  else
    setCursor(QCursor(autoScrollPicture(shape), 16, 16));
}

void TKvBinHex::AutoScrollTimerTick() {
  const QPoint cursor = CursorClientPoint();
  // The step comes from the cursor's offset to the origin; a negative lines value scrolls up, and
  // pixels scrolls sideways.
  const viewerselection::AutoScrollStep step = viewerselection::AutoScrollStepFor(
      cursor.x() - mouse_.AutoScrollOriginX, cursor.y() - mouse_.AutoScrollOriginY);
  // The cursor is set only when the shape changes.
  if (step.cursor != autoScrollCursor_) SetAutoScrollCursor(step.cursor);
  if (step.lines < 0)
    ScrollLinesUp(-step.lines);
  else if (step.lines > 0)
    ScrollLinesDown(step.lines);
  if (step.pixels != 0) ScrollHorizontally(step.pixels);
}

void TKvBinHex::PaintAutoScrollSymbol(QPainter& painter) {
  if (!mouse_.AutoScrollMode) return;
  // The symbol is built once, on the first paint that needs it.
  static const QPixmap symbol = autoScrollPicture(viewerselection::crAbMove);
  const QPoint origin =
      ClientRect().topLeft() + QPoint(mouse_.AutoScrollOriginX - 16, mouse_.AutoScrollOriginY - 16);
  painter.drawPixmap(origin, symbol);
}
