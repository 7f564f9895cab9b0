/*
 * Reads a part number from a temp file's name, joins the numbered parts into one file, and builds
 * and saves the four log lines of a build. JoinSplitDocuments finds the parts, orders them by that
 * number and passes the ordered paths to ConcatFiles. ConcatFiles copies each part in blocks into
 * a ReplacingFileWriter and commits only after the last one.
 */
#include "engine/PartJoin.h"

#include <QByteArray>
#include <algorithm>
#include <vector>

#include "engine/PdfConversion.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/ControlLists.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"

namespace {

// Copy buffer size, 1 MiB, allocated once and reused for every file.
constexpr qsizetype kCopyBlock = 1 << 20;

}  // namespace

int partjoin::documentPartNumber(const QString& fileName) {
  static const QString kStem = QStringLiteral("_UTF8Dokument");
  static const QString kSuffix = QStringLiteral(".txt");
  if (!fileName.endsWith(kSuffix, Qt::CaseInsensitive)) return 0;
  const qsizetype end = fileName.size() - kSuffix.size();
  qsizetype start = end;
  while (start > 0 && fileName[start - 1].isDigit() && fileName[start - 1].unicode() < 128) --start;
  // At most nine digits keep the value inside an int before the range test; "x_UTF8Dokument.txt",
  // with no digits, gives 0.
  if (start == end || end - start > 9) return 0;
  // The stem is compared case-blind: "a_utf8dokument0042.TXT" gives 42.
  if (!QStringView(fileName).left(start).endsWith(kStem, Qt::CaseInsensitive)) return 0;
  const int number = QStringView(fileName).mid(start, end - start).toInt();
  return number <= LargestDocumentPartNumber ? number : 0;
}

void ConcatFiles(const QStringList& files, const QString& targetFile,
                 const std::function<void(const QString&)>& showProgress) {
  platform::ReplacingFileWriter target(platform::throughAnsi(targetFile));
  QByteArray block(kCopyBlock, Qt::Uninitialized);
  for (const QString& name : files) {
    if (showProgress)
      showProgress(QStringLiteral("Aufgeteilte Dateien zusammenfügen:  ") +
                   platform::throughAnsi(name));
    platform::WinFile source;
    if (!source.open(platform::throughAnsi(name), platform::Access::Read,
                     platform::ShareRead | platform::ShareWrite,
                     platform::Disposition::OpenExisting))
      throw platform::VclError(QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(name));
    for (;;) {
      const int64_t got = source.read(block.data(), block.size());
      // A failed read throws the same message as a failed open, and the target is then not
      // committed.
      if (got < 0)
        throw platform::VclError(QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(name));
      if (got == 0) break;
      target.write(block.constData(), qsizetype(got));
    }
  }
  // Reached only when every file was copied; any exception before this skips it.
  target.commit();
}

void JoinSplitDocuments(const QString& tempFolder, const QString& targetFile,
                        const std::function<void(const QString&)>& showProgress) {
  struct Part {
    int number;
    QString path;
  };
  std::vector<Part> parts;
  platform::FileFinder finder(tempFolder + QStringLiteral("*.txt"), 0x3F);
  platform::FindData found;
  while (finder.next(found)) {
    // Folders are skipped even when their names match.
    if (found.attributes & platform::FILE_ATTRIBUTE_DIRECTORY) continue;
    if (!platform::wideLowerCase(found.name).contains(u"_utf8")) continue;
    const int number = partjoin::documentPartNumber(found.name);
    if (number > 0) parts.push_back({number, tempFolder + found.name});
  }
  // Equal numbers, as in "_UTF8Dokument7.txt" and "_UTF8Dokument007.txt", fall back to path order,
  // so the join does not depend on the finder's order.
  std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
    return a.number != b.number ? a.number < b.number : a.path < b.path;
  });
  QStringList ordered;
  for (const Part& part : parts) ordered.append(part.path);
  ConcatFiles(ordered, targetFile, showProgress);
}

QStringList partjoin::indexLogLines(const IndexLogTotals& totals) {
  // Selected files that were not indexed: 120 selected and 117 indexed give 3.
  const int failed = totals.SelectedCount - totals.DocumentCount;
  return {QStringLiteral(" "),
          QStringLiteral("Dateien insgesamt: ") + platform::formatThousands(totals.SelectedCount),
          QStringLiteral("Konnten nicht indiziert werden: ") + QString::number(failed),
          platform::formatThousands(totals.DocumentCount) +
              QStringLiteral(" PDF-Dateien wurden indiziert.   Zeit: ") + totals.ElapsedText +
              QStringLiteral("  Gesamtgröße der Datei(en) : ") + ConvertBytes(totals.TotalSize)};
}

void WriteIndexLog(const QString& logFile, const partjoin::IndexLogTotals& totals) {
  platform::SaveMemoLines(partjoin::indexLogLines(totals), logFile);
}
