/*
 * Implements the document pane's rules that need no window: a look at a document's first three
 * bytes and its size before the viewer opens it, the page-title caption found through one
 * process-wide title index, the shortening of a label caption to a pane width, and the bookmark's
 * value name and decimal text. PreparePageTitles and PageTitleFor share that cached index, so
 * preparing a list lets later captions for the same list skip the indexing.
 */
#include "search/DocumentPaneRules.h"

#include "engine/TitleIndex.h"
#include "engine/Utf8ByteText.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/MessagePump.h"
#include "platform/files/WinFiles.h"

namespace documentpane {

DocumentStart InspectDocumentStart(const QString& windowsPath, DocumentKind kind) {
  DocumentStart start;
  platform::WinFile file;
  // A file that cannot be opened returns with opened false and no caption; the share flags let it
  // open while other handles hold it for reading or writing.
  if (!file.open(windowsPath, platform::Access::Read, platform::ShareRead | platform::ShareWrite,
                 platform::Disposition::OpenExisting))
    return start;
  start.opened = true;
  unsigned char head[3] = {0, 0, 0};
  const int64_t got = file.read(head, 3);
  file.close();
  // Either byte order of the UTF-16 mark counts, and fewer than two bytes read means no mark.
  const bool utf16Mark =
      got >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF));
  const bool utf8Mark = got >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
  start.unicodeMode = utf16Mark;
  const bool small = platform::GetFileSize64(windowsPath) < 4;
  // A UTF-16 document names its kind only when it carries the UTF-16 mark.
  if (small && (kind != DocumentKind::Unicode || utf16Mark))
    start.emptyCaption = QString::fromUtf8(databasefiles::propertiesOf(kind).emptyDocumentCaption);
  else if (small && utf8Mark)
    start.emptyCaption = QStringLiteral("Dokument enthält keine Einträge:");
  return start;
}

namespace {

// The pane shows one title list at a time; its index lasts as long as the list does.
titleindex::TitleIndexCache& pageTitleIndex() {
  static titleindex::TitleIndexCache cache(platform::ProcessMessagesNowAndThen);
  return cache;
}

}  // namespace

void PreparePageTitles(const QStringList& titlePositions) {
  pageTitleIndex().indexOf(titlePositions);
}

PageTitle PageTitleFor(int64_t pageOffset, const QStringList& titlePositions,
                       const QString& label8Caption) {
  PageTitle result;
  const QString offsetText = platform::formatThousands(double(pageOffset));
  result.caption = offsetText;
  // An empty title list or a sorted list (its Label8 caption contains "Sortierte ") shows only the
  // offset, and lookedUp stays false, so the caption is not fitted to the pane.
  if (titlePositions.isEmpty() || label8Caption.contains(QStringLiteral("Sortierte ")))
    return result;
  result.lookedUp = true;
  const QString title = pageTitleIndex().indexOf(titlePositions)->pathAt(pageOffset);
  // An offset that no title covers keeps the bare offset caption, while lookedUp is already true.
  if (title.isEmpty()) return result;
  // The title is the path as Utf8ByteText; only it is decoded, so the offset keeps the
  // locale's separators even where they are no ASCII characters.
  const QString path = decodeUtf8ByteText(title);
  result.hint = path;
  result.caption = offsetText + QStringLiteral("  \"") + path + QStringLiteral("\"");
  return result;
}

QString ShortenLabelCaption(const QString& caption,
                            const std::function<int(const QString&)>& widthOf, int left,
                            int panelWidth) {
  QString text = caption;
  bool cut = false;
  // Example: left 20 and a panel width of 400 keep chopping seven characters while the measured
  // width is 380 or more; the "..." is added after the last measure, so the result can be wider
  // than what was measured.
  while (!text.isEmpty() && left + widthOf(text) >= panelWidth) {
    text.chop(7);
    cut = true;
  }
  return cut ? text + QStringLiteral("...") : text;
}

QString BookmarkValueName(DocumentKind kind, const QString& databaseName) {
  return QString::fromUtf8(databasefiles::propertiesOf(kind).bookmarkValuePrefix) + databaseName;
}

QString FormatBookmark(int64_t offset) {
  return QString::number(qlonglong(offset));
}

int64_t ParseBookmark(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return 0;
  // Only an optional leading sign followed by digits passes; a lone "+" or "-" fails, because the
  // sign needs one more character. "-12" gives -12, "1 2" gives 0.
  for (qsizetype i = 0; i < trimmed.size(); ++i) {
    const QChar c = trimmed[i];
    const bool sign = i == 0 && (c == u'-' || c == u'+') && trimmed.size() > 1;
    if (!sign && !(c >= u'0' && c <= u'9')) return 0;
  }
  bool ok = false;
  const qlonglong value = trimmed.toLongLong(&ok, 10);
  // toLongLong fails on a value beyond 64 bits, such as "9223372036854775808", which then counts
  // as 0.
  return ok ? int64_t(value) : 0;
}

}  // namespace documentpane
