/*
 * Shows a BinHexModel in a framed widget with two scroll bars. The model lays out and draws each
 * page into an image; after every model redraw the AfterRedraw callback copies the model's bar
 * values into the bars and schedules a paint, and paintEvent draws the frame, the bar corner and
 * that image. The widget's show, hide and resize events tell the model whether its picture may be
 * painted and how large the client area is, and a stale picture is redrawn before it is painted.
 * Scroll bar actions become model scroll calls followed by OnScroll, and most public methods hand
 * straight on to the model.
 */
#include "viewer/KvBinHex.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace {
constexpr int kFrame = 1;  // the single border of the panel
}

// The bars must exist before SetUpInput, which installs event filters on them and sets the model's
// StopTimers and PopupItemsChanged callbacks.
TKvBinHex::TKvBinHex(SharedViewerFile& file, QWidget* parent)
    : QWidget(parent), model_(std::make_unique<BinHexModel>(file)) {
  resize(200, 150);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::IBeamCursor);
  setFocusPolicy(Qt::StrongFocus);
  setFont(model_->Font);
  vertical_ = new QScrollBar(Qt::Vertical, this);
  horizontal_ = new QScrollBar(Qt::Horizontal, this);
  // Both bars start hidden; ApplyScrollBars and PrepareScrollBars show them when the model's
  // values call for it.
  vertical_->hide();
  horizontal_->hide();
  connect(vertical_, &QScrollBar::actionTriggered, this, &TKvBinHex::VerticalScrolled);
  connect(horizontal_, &QScrollBar::actionTriggered, this, &TKvBinHex::HorizontalScrolled);
  // Every model redraw ends here: the bars take the new page's values, then update() schedules the
  // paint of the new picture.
  model_->AfterRedraw = [this] {
    ApplyScrollBars();
    update();
  };
  model_->SelectionChanged = [this] { emit OnSelectionChange(); };
  // Not shown yet: pages are laid out, and painted once the viewer shows.
  model_->SetPaintPicture(false);
  // With both bars hidden the client area is the whole widget inside the frame.
  LayoutScrollBars();
  SetUpInput();
}

TKvBinHex::~TKvBinHex() = default;

QRect TKvBinHex::ClientRect() const {
  // The frame is taken off each side, then the width of a shown vertical bar and the height of a
  // shown horizontal bar: a 200 × 150 widget with a 16-pixel vertical bar gives 182 × 148 at (1,
  // 1). Negative sizes become 0.
  int w = width() - 2 * kFrame, h = height() - 2 * kFrame;
  if (vertical_ && !vertical_->isHidden()) w -= vertical_->sizeHint().width();
  if (horizontal_ && !horizontal_->isHidden()) h -= horizontal_->sizeHint().height();
  return QRect(kFrame, kFrame, std::max(w, 0), std::max(h, 0));
}

void TKvBinHex::LayoutScrollBars() {
  const QRect client = ClientRect();
  // The bars sit just right of and just below the client area; hidden bars are placed as well, so
  // they are in position when shown.
  vertical_->setGeometry(client.right() + 1, kFrame, vertical_->sizeHint().width(),
                         client.height());
  horizontal_->setGeometry(kFrame, client.bottom() + 1, client.width(),
                           horizontal_->sizeHint().height());
}

void TKvBinHex::ApplyScrollBars() {
  auto apply = [](QScrollBar* bar, const BinHexScrollBar& values) {
    // The blocker keeps the bar from emitting signals while its range and value are set from the
    // model.
    const QSignalBlocker blocker(bar);
    bar->setRange(values.minimum, values.maximum);
    bar->setPageStep(std::max(values.page, 1));
    bar->setValue(values.position);
    bar->setVisible(values.visible);
  };
  const QSize before = ClientRect().size();
  apply(vertical_, model_->VerticalBar());
  apply(horizontal_, model_->HorizontalBar());
  LayoutScrollBars();
  // A bar that appears or goes changes the client area, which lays the page out again.
  const QSize after = ClientRect().size();
  // model_->Resize may lead back here through AfterRedraw; applyingBars_ stops a nested Resize, so
  // one change of bars lays the page out once more at most.
  if (after != before && !applyingBars_) {
    applyingBars_ = true;
    model_->Resize(after.width(), after.height());
    applyingBars_ = false;
  }
}

void TKvBinHex::Redraw() {
  const QRect client = ClientRect();
  // The model gets the client size and, through SetPaintPicture, whether the widget is visible, so
  // a hidden widget lays pages out without painting them.
  model_->SetClientSize(client.width(), client.height());
  model_->SetPaintPicture(isVisible());
  model_->Redraw();
}

// The bars a page of the model will show, set before it is drawn, so that a bar that appears
// does not lay the page out a second time. A page holds at most 200 lines of 2048 characters,
// so a larger file always shows the vertical bar.
void TKvBinHex::PrepareScrollBars() {
  const BinHexModel& m = *model_;
  const bool drawable = m.ReadOK() && !m.FileIsEmpty();
  const int64_t pageLimit =
      int64_t(BinHexModel::MaxLinesPerPage) * BinHexModel::MaxLength * m.CharSize();
  const bool vertical = drawable && (m.ViewPos() != 0 || m.FileSize() > pageLimit);
  const bool horizontal = drawable && !(m.IsTextMode() && m.TextWrap());
  // The vertical bar is only shown here, never hidden; the horizontal bar is set both ways, but
  // only when its state differs.
  if (vertical && vertical_->isHidden()) vertical_->show();
  if (horizontal_->isHidden() == horizontal) horizontal_->setVisible(horizontal);
  LayoutScrollBars();
}

bool TKvBinHex::OpenFile(const QString& name, bool redraw) {
  // The name already open returns true without reopening or redrawing.
  if (name == model_->FileName()) return true;
  const bool result = model_->OpenFile(name, false);
  if (redraw) {
    // The bars are set before the first page is drawn, so that page is not laid out twice.
    PrepareScrollBars();
    Redraw();
  }
  return result;
}

void TKvBinHex::SetMode(TKvBinHexMode mode) {
  // The visibility goes to the model before the mode changes, so the page the change draws is
  // painted only when it can be seen.
  model_->SetPaintPicture(isVisible());
  model_->SetMode(mode);
}

void TKvBinHex::GoToPosition(int64_t offset, bool redraw) {
  model_->GoToPosition(offset, redraw);
}
void TKvBinHex::GoToStart(bool redraw) {
  model_->GoToStart(redraw);
}
void TKvBinHex::GoToEnd(bool redraw) {
  model_->GoToEnd(redraw);
}
void TKvBinHex::ScrollLinesUp(int n) {
  model_->ScrollLinesUp(n);
}
void TKvBinHex::ScrollLinesDown(int n) {
  model_->ScrollLinesDown(n);
}
void TKvBinHex::SetSelection(int64_t start, int64_t length, bool scroll, bool report) {
  model_->SetSelection(start, length, scroll, report);
}
void TKvBinHex::SelectLineAt(bool word, int64_t offset) {
  model_->SelectLineAt(word, offset);
}
void TKvBinHex::SelectAll() {
  model_->SelectAll();
}
void TKvBinHex::SelectNone(bool report) {
  model_->SelectNone(report);
}
QByteArray TKvBinHex::GetSelectionBytes(int64_t limit) {
  return model_->GetSelectionBytes(limit);
}
QByteArray TKvBinHex::GetSelectedText() {
  return model_->GetSelectedText();
}
QString TKvBinHex::GetSelectedTextWide() {
  return model_->GetSelectedTextWide();
}

void TKvBinHex::SetTextWrap(bool on) {
  // As in SetMode, visibility is passed first, so the redraw the wrap change causes paints only
  // when shown.
  model_->SetPaintPicture(isVisible());
  model_->SetTextWrap(on);
}

void TKvBinHex::SetTextWidthFit(bool on) {
  // No redraw is started here; the model reads the flag when it next lays out a page.
  model_->TextWidthFit = on;
}

void TKvBinHex::SetTextPopupCommands(TKvPopupCommands commands) {
  model_->TextPopupCommands = commands;
  // The popup items are refreshed so the menu matches the new commands.
  UpdatePopupItems();
}

void TKvBinHex::SetColor(platform::TColor color) {
  // Only the model's field is set; no redraw is started here.
  model_->Color = color;
}

void TKvBinHex::SetFontColor(platform::TColor color) {
  model_->FontColor = color;
}

void TKvBinHex::paintEvent(QPaintEvent*) {
  // A stale picture is redrawn before painting, so the image copied below matches the current
  // page.
  if (model_->PictureStale()) {
    model_->SetPaintPicture(true);
    Redraw();
  }
  QPainter painter(this);
  const QRect client = ClientRect();
  // The frame and the corner between the bars; the picture covers the client area.
  const QColor frame = palette().color(QPalette::Mid);
  painter.fillRect(QRect(0, 0, width(), kFrame), frame);
  painter.fillRect(QRect(0, height() - kFrame, width(), kFrame), frame);
  painter.fillRect(QRect(0, 0, kFrame, height()), frame);
  painter.fillRect(QRect(width() - kFrame, 0, kFrame, height()), frame);
  if (!vertical_->isHidden() && !horizontal_->isHidden())
    painter.fillRect(
        QRect(client.right() + 1, client.bottom() + 1, vertical_->width(), horizontal_->height()),
        palette().color(QPalette::Window));
  const QImage& picture = model_->Bitmap();
  // When the image does not match the client size, the client area is first filled with the
  // model's background colour, so no uncovered area is left unpainted.
  if (picture.size() != client.size()) painter.fillRect(client, platform::toQColor(model_->Color));
  painter.drawImage(client.topLeft(), picture);
  // The auto-scroll symbol is drawn last, on top of the page.
  PaintAutoScrollSymbol(painter);
}

void TKvBinHex::resizeEvent(QResizeEvent*) {
  // The bars are laid out first, so ClientRect gives the new client size for Resize.
  LayoutScrollBars();
  const QRect client = ClientRect();
  model_->SetPaintPicture(isVisible());
  model_->Resize(client.width(), client.height());
}

void TKvBinHex::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    // A font set from outside shows at the next page drawn, not at once.
    model_->Font = font();
  } else if (event->type() == QEvent::EnabledChange) {
    model_->Enabled = isEnabled();
    // A change of the enabled state redraws at once, so the page takes on the new state.
    Redraw();
  }
  QWidget::changeEvent(event);
}

void TKvBinHex::SetOnSearchProgress(TKvStreamSearchProgress handler) {
  // The handler is moved into the model's stream search.
  model_->StreamSearch().OnProgress = std::move(handler);
}

void TKvBinHex::showEvent(QShowEvent* event) {
  model_->SetPaintPicture(true);
  // A page laid out while hidden was not painted, so the picture is drawn now if it is stale.
  if (model_->PictureStale()) Redraw();
  QWidget::showEvent(event);
}

void TKvBinHex::hideEvent(QHideEvent* event) {
  model_->SetPaintPicture(false);
  QWidget::hideEvent(event);
}

void TKvBinHex::VerticalScrolled(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      ScrollLinesDown(1);
      break;
    case QAbstractSlider::SliderSingleStepSub:
      ScrollLinesUp(1);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      // A page step scrolls by the lines shown, and at least 1 when LinesNum() is 0.
      ScrollLinesDown(std::max(LinesNum(), 1));
      break;
    case QAbstractSlider::SliderPageStepSub:
      ScrollLinesUp(std::max(LinesNum(), 1));
      break;
    case QAbstractSlider::SliderMove: {
      // The thumb's share of the file; at the end of the file only a move up counts.
      const int64_t k = std::clamp<int64_t>(FileSize() / model_->CharSize(), 1, 32767);
      // The product is taken in 128 bits so that a large file does not overflow. With 1,000,000
      // one-byte characters k is clamped to 32767, and slider position 16384 gives 1,000,000 ×
      // 16384 / 32767 = 500,015; with 100 bytes of 2-byte characters k is 50 and position 25 gives
      // 50.
      const int64_t target = int64_t(__int128(FileSize()) * vertical_->sliderPosition() / k);
      // At the end of the file, a drag to the view position or below changes nothing.
      if (!(AtEnd() && target >= ViewPos())) GoToPosition(target, true);
      break;
    }
    case QAbstractSlider::SliderToMinimum:
      GoToStart(true);
      break;
    case QAbstractSlider::SliderToMaximum:
      GoToEnd(true);
      break;
    default:
      // Other actions return without emitting OnScroll.
      return;
  }
  emit OnScroll();
}

void TKvBinHex::HorizontalScrolled(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      // Arrow steps move 200 pixels, the same step as the Left and Right keys.
      ScrollHorizontally(200);
      break;
    case QAbstractSlider::SliderSingleStepSub:
      ScrollHorizontally(-200);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      // A page step moves by the client width of the model.
      ScrollHorizontally(model_->ClientWidth());
      break;
    case QAbstractSlider::SliderPageStepSub:
      ScrollHorizontally(-model_->ClientWidth());
      break;
    case QAbstractSlider::SliderMove:
      model_->SetHScroll(horizontal_->sliderPosition(), true);
      break;
    case QAbstractSlider::SliderToMinimum:
      model_->SetHScroll(0, true);
      break;
    case QAbstractSlider::SliderToMaximum:
      model_->SetHScroll(model_->MaxHScroll(), true);
      break;
    default:
      return;
  }
  emit OnScroll();
}
