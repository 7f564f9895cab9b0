// The viewer's line layout: finding line starts, wrapping, scrolling by lines, the mapping
// between file offsets and page coordinates.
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

int BinHexModel::ReadLineChars(bool forward, QString& text, int64_t offset) {
  if (offset < 0) return 0;
  int64_t p = AlignPos(offset);
  if (!forward) {
    p = std::min(p, LastPos());
    if (OutOfBuffer(p)) return 0;
  }
  text.clear();
  int count = 0;
  char16_t chars[MaxLength];
  if (!IsUnicodeMode()) {
    // One byte per character: the same steps as CharAt with the window's bounds taken once.
    const int64_t low = std::max<int64_t>(BufferOffset_, 0);
    const int64_t high = std::min<int64_t>(LastPos(), BufferOffset_ + 3 * int64_t(BufferSize_) - 1);
    const std::array<char16_t, 256>& table = ansiCharTable();
    const int64_t ringSize = int64_t(Buffer_.size());
    const unsigned char* ring = reinterpret_cast<const unsigned char*>(Buffer_.data());
    // Characters inside the window; none when the line starts outside it on either side.
    int64_t limit = p < low || p > high ? 0 : forward ? high - p + 1 : p - low + 1;
    if (limit > MaxLength) limit = MaxLength;
    if (limit > 0) {
      int64_t at = p - BufferOffset_ + BufferRotation_;
      if (at >= ringSize) at -= ringSize;
      for (int64_t k = 0; k < limit; ++k) {
        const unsigned char b = ring[at];
        if (b == 13 || b == 10) break;
        char16_t c = table[b];
        if (c < FirstChar_ && c != TAB) c = u'.';
        chars[count++] = c;
        if (forward) {
          if (++at == ringSize) at = 0;
        } else if (--at < 0) {
          at = ringSize - 1;
        }
      }
    }
  } else {
    for (int k = 0; k < MaxLength; ++k) {
      if (OutOfBuffer(p)) break;
      const char16_t c = CharAt(p);
      if (c == CR || c == LF) break;
      chars[count++] = c;
      p = NextPos(p, forward, 1);
    }
  }
  if (forward) {
    text = QString(reinterpret_cast<const QChar*>(chars), count);
  } else {
    text.resize(count);
    for (int k = 0; k < count; ++k) text[k] = QChar(chars[count - 1 - k]);
  }
  if (!TextWrap_ || count == 0) return count;
  const int avail = BitmapWidth_ - LeftMargin();
  if (DisplayWidth(text) <= avail) return count;
  std::vector<int> extents;
  if (!GetCharExtents(text, extents)) return count;
  count = 1;
  for (int i = int(text.size()); i >= 1; --i) {
    if (extents[i] <= avail) {
      // WrapPos: the line ends after its last break character among those that fit and the
      // one after them; a line without one is cut hard.
      int wrap = i;
      for (int k = std::min(i + 1, int(text.size())); k >= 1; --k) {
        if (isBreakChar(text[k - 1])) {
          wrap = k;
          break;
        }
      }
      count = wrap;
      break;
    }
  }
  text.truncate(count);
  if (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t')) text.chop(1);
  return count;
}

int64_t BinHexModel::NextLinePos(bool forward, QString& text, int64_t offset) {
  if (offset < 0) return -1;
  int64_t p = offset;
  const int n = ReadLineChars(forward, text, offset);
  const int64_t c = CharSize();
  if (forward) {
    p = NextPos(p, true, n);
    if (OutOfBuffer(p)) return -1;
  } else if (n > 1) {
    p = NextPos(p, false, n - 1);
    if (OutOfBuffer(p)) return -1;
  } else {
    if (OutOfBuffer(p - c)) return -1;
    p -= c;
  }
  bool eol = false;
  const char16_t first = CharAt(p);
  if (first == LF || first == CR) {
    const char16_t second = first == LF ? CR : LF;
    eol = true;
    p = NextPos(p, forward, 1);
    if (OutOfBuffer(p)) return -1;
    if (CharAt(p) == second) {
      p = NextPos(p, forward, 1);
      if (OutOfBuffer(p)) return -1;
    }
  }
  if (forward || !eol) return p;
  const int m = ReadLineChars(false, text, p);
  if (m == 0) {
    p += c;
    return OutOfBuffer(p) ? -1 : p;
  }
  for (int k = 0; k < m - 1; ++k) {
    if (OutOfBuffer(p - c)) return -1;
    if (isLineDelimiter(CharAt(p - c))) break;
    p -= c;
  }
  return p;
}

void BinHexModel::SetPosTextLines(int n, bool forward, bool redraw, int64_t offset) {
  // The window holds every target of a move by up to 200 lines around its start, so a longer
  // move goes in steps of 200 lines, each with the window loaded around its own target.
  FollowFile();
  QString text;
  // An offset taken before the file shrank stands for its end.
  int64_t p = AlignPos(std::min(offset, FileSize_));
  int left = n;
  do {
    const int step = std::min(left, MaxLinesPerPage);
    const int64_t target =
        std::clamp<int64_t>(NextPos(p, forward, int64_t(step) * MaxLength), 0, LastPos());
    BufferOffset_ = std::max<int64_t>(target - BufferSize_, 0);
    ReadBuffer();
    for (int k = 0; k < step && p >= 0; ++k) p = NextLinePos(forward, text, p);
    left -= step;
  } while (left > 0 && p >= 0);
  if (p < 0) p = forward ? std::max<int64_t>(NextLinePos(false, text, FileSize_), 0) : 0;
  ViewPos_ = p;
  if (redraw) Redraw();
}

void BinHexModel::ScrollTextLines(int n, bool forward) {
  if (FollowFile() && AtEnd_ && forward) {
    Redraw();  // the file's last page, where the view went when the file shrank
    return;
  }
  if (AtEnd_ && forward) return;
  SetPosTextLines(n, forward, true, ViewPos_);
}

void BinHexModel::GoToStart(bool redraw) {
  SetHScroll(0, false);
  SetViewPos(0, redraw);
}

void BinHexModel::GoToEnd(bool redraw) {
  FollowFile();
  SetHScroll(0, false);
  SetPosTextLines(LinesNum(), false, redraw, FileSize_);
}

int BinHexModel::LinesNum() const {
  if (LineHeight_ <= 0) return 0;
  return std::clamp((ClientHeight_ - 2) / LineHeight_, 0, MaxLinesPerPage);
}

// The page's recorded lines for the point and offset mapping (ViewerHitTest.h).
std::vector<viewerhittest::Line> BinHexModel::HitTestLines() const {
  std::vector<viewerhittest::Line> lines;
  lines.reserve(size_t(StrPositions_.Count()));
  for (int i = 0; i < StrPositions_.Count(); ++i) {
    const TStrPosition& item = StrPositions_.Item(i);
    lines.push_back(
        viewerhittest::Line{item.Position, int(item.Text.size()), item.Point.x(), item.Point.y()});
  }
  return lines;
}

bool BinHexModel::CoordFromPos(int64_t offset, QPoint& point) const {
  int x = 0, y = 0;
  const bool found = viewerhittest::CoordFromPos(
      HitTestLines(), StrPositions_.CharSize(), offset,
      [this](int i, std::vector<int>& e) { return GetCharExtents(StrPositions_.Item(i).Text, e); },
      x, y);
  if (found) point = QPoint(x, y);
  return found;
}

int64_t BinHexModel::PosFromCoord(int x, int y) const {
  return viewerhittest::PosFromCoord(
      HitTestLines(), LineHeight_, StrPositions_.CharSize(), x, y,
      [this](int i, std::vector<int>& e) { return GetCharExtents(StrPositions_.Item(i).Text, e); });
}

void BinHexModel::ScrollIntoView(int64_t offset, int linesAbove, int charsLeft) {
  if (IsTextMode()) SetPosTextLines(linesAbove + 1, false, true, offset);
  QPoint point;
  if (CoordFromPos(offset, point)) {
    if (point.x() >= 0 && point.x() < ClientWidth_ - 4) return;
    SetHScroll(point.x() + HScrollPos_ - charsLeft * CharWidth_, false);
  }
}
