#include "viewer/ViewerMemoFeed.h"

#include "engine/Utf8Lenient.h"
#include "platform/text/CodePage.h"
#include "platform/text/UnicodeUnit.h"

namespace viewermemo {

QString MemoLineAnsi(const QString& line) {
  return Utf8DecodeLenient(platform::wideToAnsi(line));
}

QString MemoLineUtf8(const QString& line) {
  QString text = platform::Utf8Decode(platform::wideToAnsi(line));
  for (QChar& c : text)
    if (c == QChar(0x0C00) || c == QChar(0x0C4D)) c = u' ';
  return text;
}

void ViewerMemoFeed::OutputTextLine(QPainter* painter, int x, int y, const QString& line) {
  if (state_.searchModeActive) return;
  state_.pageDrawn = true;
  target_.matchViewerHeight();
  // The viewer draws at most 200 lines a page; the memo never holds more of one page.
  const bool room = !inPage_ || pageLines_ < BinHexModel::MaxLinesPerPage;
  QString shown;
  bool any = false;
  auto add = [&](const QString& text) {
    shown = text;
    any = true;
    if (room) target_.addMemoLine(text);
  };
  if (state_.kindAnsi) add(MemoLineAnsi(line));
  if (state_.kindUtf8) add(MemoLineUtf8(line));
  if (state_.kindUnicode) add(line);
  if (inPage_ && room) ++pageLines_;
  if (any) BinHexPageHooks::OutputTextLine(painter, x, y, shown);
}

void ViewerMemoFeed::PageStarted(int64_t viewPos) {
  state_.pageOffset = viewPos;
  pageLines_ = 0;
  inPage_ = true;
  if (!state_.searchModeActive) target_.clearMemo();
}

void ViewerMemoFeed::PageFinished() {
  inPage_ = false;
  if (state_.searchModeActive) return;
  target_.finishMemoPage();
  target_.startTitleTimer();
}

void ViewerMemoFeed::NothingShown() {
  inPage_ = false;
  if (state_.searchModeActive) return;
  target_.clearMemo();
  target_.finishMemoPage();
}

void ViewerMemoFeed::VerticalBarUpdated(bool shown) {
  target_.fitViewerWidth(shown);
}

}  // namespace viewermemo
