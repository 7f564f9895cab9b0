/*
 * Decodes each drawn viewer line into memo lines by the document kind flags, forwards them to the
 * target with a cap per page, and maps file offsets back to memo positions. PageStarted empties
 * the memo and resets the count, OutputTextLine adds lines, and PageFinished or NothingShown
 * closes the page; memo actions are skipped while searchModeActive is set.
 */
#include "viewer/ViewerMemoFeed.h"

#include "engine/Utf8Lenient.h"
#include "platform/text/CodePage.h"
#include "platform/text/UnicodeUnit.h"

namespace viewermemo {

QString MemoLineAnsi(const QString& line) {
  // The drawn text is turned back into its code-page bytes, which the lenient decoder then reads
  // as UTF-8.
  return Utf8DecodeLenient(platform::wideToAnsi(line));
}

QString MemoLineUtf8(const QString& line) {
  QString text = platform::Utf8Decode(platform::wideToAnsi(line));
  for (QChar& c : text)
    if (c == QChar(0x0C00) || c == QChar(0x0C4D)) c = u' ';
  return text;
}

QStringList ViewerMemoFeed::memoLinesOf(const QString& line) const {
  QStringList lines;
  if (state_.kindAnsi) lines << MemoLineAnsi(line);
  if (state_.kindUtf8) lines << MemoLineUtf8(line);
  if (state_.kindUnicode) lines << line;
  return lines;
}

void ViewerMemoFeed::OutputTextLine(QPainter* painter, int x, int y, const QString& line) {
  if (state_.searchModeActive) return;
  state_.pageDrawn = true;
  target_.matchViewerHeight();
  // The viewer draws at most 200 lines a page; the memo never holds more of one page.
  const bool room = !inPage_ || pageLines_ < BinHexModel::MaxLinesPerPage;
  const QStringList lines = memoLinesOf(line);
  if (room)
    for (const QString& text : lines) target_.addMemoLine(text);
  if (inPage_ && room) ++pageLines_;
  // The viewer draws the last decoded form: UTF-16 when that flag is set, else UTF-8, else ANSI.
  if (!lines.isEmpty()) BinHexPageHooks::OutputTextLine(painter, x, y, lines.last());
}

int64_t ViewerMemoFeed::MemoPosition(const TStrPositions& page, int64_t offset) const {
  int64_t lineStart = 0;
  for (int i = 0; i < page.Count() && i < BinHexModel::MaxLinesPerPage; ++i) {
    const TStrPosition& drawn = page.Item(i);
    const int64_t column = (offset - drawn.Position) / page.CharSize();
    const QStringList lines = memoLinesOf(drawn.Text);
    // Lines that cannot hold the offset only add their memo lengths, each plus one for its line
    // break, to lineStart.
    if (offset >= drawn.Position && column < drawn.Text.size() && !lines.isEmpty()) {
      // The characters the line's bytes before the offset decode to, after the line's
      // other kinds.
      for (qsizetype k = 0; k + 1 < lines.size(); ++k) lineStart += lines[k].size() + 1;
      // Example: charSize 1, a line at 40 and offset 43 give column 3, so the first three drawn
      // characters are decoded and their decoded length is added after this line's earlier kinds.
      return lineStart + memoLinesOf(drawn.Text.left(qsizetype(column))).last().size();
    }
    for (const QString& text : lines) lineStart += text.size() + 1;
  }
  return -1;
}

void ViewerMemoFeed::PageStarted(int64_t viewPos) {
  state_.pageOffset = viewPos;
  pageLines_ = 0;
  inPage_ = true;
  // During a search the memo keeps its previous page, although the page offset above is still
  // recorded.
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
