// The viewer's page painter: the page drawn into a picture, the selection on it, the scroll
// bars' values.
#include "viewer/BinHexModel.h"
#include "viewer/BinHexModelParts.h"

#include <sys/stat.h>
#include <time.h>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cstring>

#include "engine/StreamSearch.h"
#include "platform/classlib/Dialogs.h"
#include "platform/files/DriveMap.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"

using namespace binhexmodel;

// The OEM font is used only outside the Unicode modes, with the OEM encoding and TextOemSpecial
// on. The result is also part of the layout key and the metrics cache, so a change here changes
// when pages are laid out and measured again.
QFont BinHexModel::DrawingFont() const {
  if (!IsUnicodeMode() && TextEncoding == vEncOEM && TextOemSpecial) return FontOEM;
  return Font;
}

// A disabled viewer draws its text in clGrayText instead of FontColor.
QColor BinHexModel::TextColor() const {
  return platform::toQColor(Enabled ? FontColor : platform::clGrayText);
}

QColor BinHexModel::BackgroundColor() const {
  return platform::toQColor(Color);
}

// The bitmap size is recorded even when nothing is painted, because line wrapping and the layout
// key read BitmapWidth_. A hidden viewer only marks its picture stale here.
void BinHexModel::FillBackground(int width, int height) {
  BitmapWidth_ = std::max(width, 0);
  BitmapHeight_ = std::max(height, 0);
  if (!PaintPicture_) {
    PictureStale_ = true;
    return;
  }
  if (Bitmap_.width() != BitmapWidth_ || Bitmap_.height() != BitmapHeight_) {
    // The picture's memory only grows, so a bar that comes and goes costs no new pages.
    // Copies of an earlier picture keep their memory alive through the cleanup function.
    const size_t bytes = size_t(BitmapWidth_) * 4 * size_t(BitmapHeight_);
    // The backing memory is reused whenever it is large enough. For example, 800x600 needs
    // 1,920,000 bytes, so shrinking to 800x580 allocates nothing. At least one byte is kept so
    // that data() is usable for a zero-sized picture.
    if (!BitmapMemory_ || BitmapMemory_->size() < bytes)
      BitmapMemory_ = std::make_shared<std::vector<uchar>>(std::max<size_t>(bytes, 1));
    // A heap copy of the shared pointer rides along with the QImage and is deleted by its cleanup
    // function. The memory therefore outlives a later replacement of BitmapMemory_ for as long as
    // any copy of this picture exists.
    auto* keeper = new std::shared_ptr<std::vector<uchar>>(BitmapMemory_);
    Bitmap_ = QImage(
        BitmapMemory_->data(), BitmapWidth_, BitmapHeight_, BitmapWidth_ * 4, QImage::Format_RGB32,
        [](void* info) { delete static_cast<std::shared_ptr<std::vector<uchar>>*>(info); }, keeper);
  }
  Bitmap_.fill(BackgroundColor());
  // The gutter strip is TextGutterWidth pixels wide. LeftMargin adds 2 to that width, so text
  // starts just past the strip.
  if (TextGutter && BitmapWidth_ > 0) {
    QPainter painter(&Bitmap_);
    painter.fillRect(QRect(0, 0, TextGutterWidth, BitmapHeight_),
                     platform::toQColor(TextColorGutter));
  }
  PictureStale_ = false;
}

// Measures with QFontMetrics of the drawing font rather than with the painter. The result is
// cached per font, so pages drawn with the same font skip the measuring. LineHeight_ must be set
// before LinesNum is used.
void BinHexModel::FontMetrics(QPainter&) {
  const QFont font = DrawingFont();
  if (MetricsValid_ && font == MetricsFont_) return;  // measured for this font already
  MetricsFont_ = font;
  MetricsValid_ = true;
  const QFontMetrics metrics(font);
  LineHeight_ = metrics.height() > 0 ? metrics.height() : std::abs(DrawingFont().pixelSize());
  FirstChar_ = u' ';
  CharWidth_ = metrics.horizontalAdvance(QChar(u'0'));
  Monospaced_ = metrics.horizontalAdvance(QChar(u'W')) == metrics.horizontalAdvance(QChar(u'.'));
}

// Only with TextNonPrintable set, spaces become a visible mark and a line ending in CR or LF gets
// one more mark appended. Each character keeps its index, so offsets still map one to one.
QString BinHexModel::DisplayString(const QString& line, bool endsWithEol) const {
  if (!TextNonPrintable) return line;
  const bool oem = DrawingFont() == FontOEM && TextOemSpecial;
  QString out = line;
  out.replace(u' ', QChar(oem ? 250 : 183));
  if (endsWithEol) out.append(QChar(oem ? 254 : 182));
  return out;
}

// The width after tabs are expanded, without the end-of-line mark. Wrapping and MaxLineWidth
// compare this against the picture width.
int BinHexModel::DisplayWidth(const QString& line) const {
  const QFontMetrics metrics(DrawingFont());
  return metrics.horizontalAdvance(expandTabs(DisplayString(line, false), TextTabSize_, nullptr));
}

// extents gets n+1 entries, where extents[i] is the pixel x after the i-th character and
// extents[0] is 0. The ends table maps each character to its end in the tab-expanded string, so a
// tab spans its whole gap. The huge line width keeps the layout on one line. False is returned
// only when no line could be created for non-empty text.
bool BinHexModel::GetCharExtents(const QString& line, std::vector<int>& extents) const {
  const int n = std::min<int>(int(line.size()), MaxLength);
  extents.assign(size_t(n) + 1, 0);
  std::vector<int> ends;
  const QString shown = expandTabs(DisplayString(line, false), TextTabSize_, &ends);
  QTextLayout layout(shown, DrawingFont());
  layout.beginLayout();
  QTextLine textLine = layout.createLine();
  if (!textLine.isValid()) {
    layout.endLayout();
    return n == 0;
  }
  textLine.setLineWidth(1e9);
  layout.endLayout();
  for (int i = 1; i <= n; ++i) extents[i] = qRound(textLine.cursorToX(ends[i - 1]));
  return true;
}

// y is the top of the line, so the baseline is placed at y plus the ascent of the painter's font.
void BinHexModel::DrawTextLine(QPainter& painter, int x, int y, const QString& line) const {
  const QFontMetrics metrics(painter.font());
  painter.drawText(QPoint(x, y + metrics.ascent()), expandTabs(line, TextTabSize_, nullptr));
}

// q is the offset just after the line's last character. Beyond the loaded window the answer is
// false.
bool BinHexModel::LineEndsWithEol(const QString& text, int64_t p) const {
  const int64_t q = p + int64_t(text.size()) * CharSize();
  if (OutOfBuffer(q)) return false;
  return isLineDelimiter(CharAt(q));
}

// A line whose previous character lies outside the window counts as starting after a line end.
bool BinHexModel::LineStartsAfterEol(int64_t p) const {
  if (OutOfBuffer(p - CharSize())) return true;
  return isLineDelimiter(CharAt(p - CharSize()));
}

// Example with CharSize 1, p=100, a 10-character line, SelStart 105 and length 3: a=5 and b=8, so
// pixels extents[5] to extents[8]-1 are inverted. Filling with white under XOR inverts the text,
// and painting the same rectangle again restores it.
void BinHexModel::DrawSelection(QPainter& painter, const QString& text, int x, int64_t p, int y) {
  const int64_t n = text.size();
  const int64_t s = CharSize();
  if (p + (n - 1) * s < SelStart_ || SelStart_ + SelLength_ - s < p) return;
  if (x >= BitmapWidth_ || y >= BitmapHeight_) return;
  std::vector<int> extents;
  if (!GetCharExtents(text, extents)) return;
  const int64_t a = std::max<int64_t>((SelStart_ - p) / s, 0);
  const int64_t b =
      std::min<int64_t>((SelStart_ + SelLength_ - p) / s, std::min<int64_t>(n, MaxLength));
  if (b < a) return;
  painter.save();
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.fillRect(
      QRect(QPoint(x + extents[a], y), QPoint(x + extents[b] - 1, y + LineHeight_ - 1)), Qt::white);
  painter.restore();
}

// The message is centred, but never placed left of the margin. The offset is shown in uppercase
// hex, padded to HexDigits_. The pen is set only when painting, yet the hooks still receive the
// line.
void BinHexModel::DrawReadErrorLine(QPainter* painter) {
  const QString text =
      QStringLiteral("Read error at offset %1")
          .arg(QString::number(ViewPos_, 16).toUpper().rightJustified(HexDigits_, u'0'));
  const QFontMetrics metrics(DrawingFont());
  const int x = std::max((BitmapWidth_ - metrics.horizontalAdvance(text)) / 2, LeftMargin());
  const int y = std::max((BitmapHeight_ - LineHeight_) / 2, 0);
  if (painter) painter->setPen(platform::toQColor(Enabled ? TextColorError : platform::clGrayText));
  Hooks_->OutputTextLine(painter, x, y, text);
}

// The order matters: FillBackground sets BitmapWidth_ for wrapping, and FontMetrics sets
// LineHeight_ before LinesNum reads it. With TextWidthFit on, a width of 802, margin 2 and
// CharWidth 8 give 100 columns.
void BinHexModel::DrawPage(int width, int height, TStrPositions& positions) {
  PageBytes_ = 0;
  AtEnd_ = false;
  FillBackground(width, height);
  positions.Clear(CharSize());
  std::unique_ptr<QPainter> painter;
  if (PaintPicture_ && !Bitmap_.isNull()) {
    painter = std::make_unique<QPainter>(&Bitmap_);
    painter->setFont(DrawingFont());
    painter->setPen(TextColor());
  }
  QPainter* canvas = painter.get();
  // When nothing is painted, an inactive painter is passed only to satisfy the signature, since
  // FontMetrics ignores it.
  QPainter dummy;
  FontMetrics(canvas ? *canvas : dummy);
  if (TextWidthFit && CharWidth_ > 0)
    TextWidth = std::clamp((BitmapWidth_ - LeftMargin()) / CharWidth_, 2, MaxLength);
  const int lines = LinesNum();
  PageBytes_ = int64_t(lines) * CharSize();
  Hooks_->TabSize = TextTabSize_;
  if (!ReadOK_) {
    DrawReadErrorLine(canvas);
    return;
  }
  if (IsUnicodeMode()) DetectUnicodeOrder();
  Hooks_->PageStarted(ViewPos_);
  // One line more than fits is drawn so that a partly visible bottom line shows. The cap of 200
  // matches the TStrPositions table.
  const int drawn = std::min(lines + 1, MaxLinesPerPage);
  LayoutKey key;
  key.viewPos = ViewPos_;
  key.bufferOffset = BufferOffset_;
  key.fileSize = FileSize_;
  key.contentVersion = ContentVersion_;
  key.bitmapWidth = BitmapWidth_;
  key.lines = drawn;
  key.lineHeight = LineHeight_;
  key.mode = Mode_;
  key.unicodeOrder = UnicodeOrder_;
  key.tabSize = TextTabSize_;
  key.gutterWidth = TextGutterWidth;
  key.wrap = TextWrap_;
  key.nonPrintable = TextNonPrintable;
  key.gutter = TextGutter;
  key.font = DrawingFont();
  // Lines are laid out again only when some input in the key changed. Each line comes from
  // NextLinePos, and the loop stops at -1 (file end or window edge).
  if (!LayoutValid_ || !(key == LayoutKey_)) {
    PageLines_.clear();
    int64_t p = ViewPos_;
    QString text;
    for (int i = 1; i <= drawn; ++i) {
      PageLine line;
      line.next = NextLinePos(true, text, p);
      line.endsWithEol = LineEndsWithEol(text, p);
      line.startsAfterEol = LineStartsAfterEol(p);
      line.text = text;
      line.position = p;
      PageLines_.push_back(std::move(line));
      p = PageLines_.back().next;
      if (p == -1) break;
    }
    LayoutKey_ = key;
    LayoutValid_ = true;
  }
  for (int i = 1; i <= int(PageLines_.size()); ++i) {
    const PageLine& line = PageLines_[size_t(i - 1)];
    const QString& text = line.text;
    const int64_t p = line.position, next = line.next;
    const bool ends = line.endsWithEol, starts = line.startsAfterEol;
    const int x = LeftMargin() - HScrollPos_;
    const int y = (i - 1) * LineHeight_;
    Hooks_->OutputTextLine(canvas, x, y, DisplayString(text, ends));
    if (canvas) DrawSelection(*canvas, text, x, p, y);
    positions.Add(text, QPoint(x, y), p);
    if (TextGutter && canvas) {
      canvas->fillRect(QRect(0, y, TextGutterWidth, LineHeight_),
                       platform::toQColor(TextColorGutter));
      if (starts) {
        const int g = TextGutterWidth / 2, h = y + LineHeight_ / 2;
        canvas->save();
        canvas->setPen(QPen(TextColor(), 1));
        canvas->setBrush(BackgroundColor());
        canvas->drawEllipse(QRect(QPoint(g - 3, h - 3), QPoint(g + 3, h + 3)));
        canvas->restore();
      }
    }
    // Only lines that fit entirely count. For example, ViewPos 1000 with the last full line's next
    // at 1240 gives PageBytes_ 240. A next of -1 means the page reaches the file end.
    if (i <= lines) {
      PageBytes_ = next == -1 ? FileSize_ - ViewPos_ : next - ViewPos_;
      AtEnd_ = next == -1;
    }
    if (next == -1) break;
  }
  Hooks_->PageFinished();
}

// FollowFile runs first so that the emptiness test and the page use the current size.
void BinHexModel::Redraw() {
  FollowFile();
  if (FileIsEmpty()) {
    VerticalBar_ = BinHexScrollBar{};
    HorizontalBar_ = BinHexScrollBar{};
    FillBackground(ClientWidth_, ClientHeight_);
    // No line of an earlier page stays for the mouse or the memo.
    StrPositions_.Clear(CharSize());
    PageBytes_ = 0;
    AtEnd_ = false;
    Hooks_->NothingShown();
  } else {
    DrawPage(ClientWidth_, ClientHeight_, StrPositions_);
    UpdateScrollBars();
  }
  if (AfterRedraw) AfterRedraw();
}

// The vertical bar is hidden in text mode when the view starts at 0 and the whole file fits the
// page. Its range k is the file's character count clamped to 4..32767. For example, a
// 1,000,000-byte file in a byte mode gives k=32767, and ViewPos 500,000 then gives position 16383.
// The 128-bit product keeps k*ViewPos from overflowing.
void BinHexModel::UpdateScrollBars() {
  const bool emptyOrError = !ReadOK_ || FileIsEmpty();
  const bool vertHidden =
      emptyOrError || (IsTextMode() && ViewPos_ == 0 && FileSize_ <= PageBytes_);
  VerticalBar_ = BinHexScrollBar{};
  if (!vertHidden) {
    const int64_t k = std::clamp<int64_t>(FileSize_ / CharSize(), 4, 32767);
    const int64_t position = std::min<int64_t>(int64_t(__int128(k) * ViewPos_ / FileSize_), k);
    VerticalBar_ = BinHexScrollBar{true, 0, int(k), 0, int(position)};
  }
  Hooks_->VerticalBarUpdated(VerticalBar_.visible);
  // A hidden viewer's bar waits for the page drawn when it is shown again.
  if (!PaintPicture_) return;
  HorizontalBar_ = BinHexScrollBar{};
  // Wrapped text gets no horizontal bar. WidestScrollWidth_ only grows, so the bar's range never
  // shrinks as narrower pages scroll by.
  if (!(emptyOrError || (IsTextMode() && TextWrap_))) {
    WidestScrollWidth_ = std::max({WidestScrollWidth_, MaxLineWidth(), ClientWidth_ + HScrollPos_});
    HorizontalBar_ = BinHexScrollBar{true, 0, WidestScrollWidth_, ClientWidth_ + 1, HScrollPos_};
  }
}

// Point.x already has the scroll subtracted, so HScrollPos_ is added back to give the unscrolled
// width.
int BinHexModel::MaxLineWidth() const {
  int widest = 0;
  for (int i = 0; i < StrPositions_.Count(); ++i) {
    const TStrPosition& item = StrPositions_.Item(i);
    widest = std::max(widest, DisplayWidth(item.Text) + item.Point.x());
  }
  return widest + HScrollPos_;
}

int BinHexModel::MaxHScroll() const {
  return std::max(MaxLineWidth() - ClientWidth_, 0);
}

// The value is clamped to 0..MaxHScroll, and an unchanged value causes no redraw.
void BinHexModel::SetHScroll(int pixels, bool redraw) {
  const int value = std::clamp(pixels, 0, MaxHScroll());
  if (value == HScrollPos_) return;
  HScrollPos_ = value;
  if (redraw) Redraw();
}

// If the client grows taller while the last page is shown, the view is moved back to the end. The
// extra room then fills with earlier lines instead of blank space, and a single Redraw follows.
void BinHexModel::Resize(int clientWidth, int clientHeight) {
  const int before = ClientHeight_;
  SetClientSize(clientWidth, clientHeight);
  if (ClientHeight_ > before && AtEnd_) GoToEnd(false);
  LastClientHeight_ = ClientHeight_;
  Redraw();
}
