#pragma once
// The closing steps of a build: the document parts joined into the document file, and the
// build log with the build's totals.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace partjoin {

// The largest part number the join takes.
inline constexpr int LargestDocumentPartNumber = 99999;
// The part number at the end of a name: the digits between "_UTF8Dokument" and ".txt"; 0 when
// the name has none (such a file is not joined) or the number is above the largest.
int documentPartNumber(const QString& fileName);

// The totals of a build, as the log writes them.
struct IndexLogTotals {
  int SelectedCount = 0;
  int DocumentCount = 0;
  QString ElapsedText;
  int64_t TotalSize = 0;
};
// The four lines of the build log.
QStringList indexLogLines(const IndexLogTotals& totals);

}  // namespace partjoin

// Joins the temp folder's "*.txt" files whose lower-cased name holds "_utf8", in ascending part
// number, into the target. `showProgress` receives the caption before each file is copied.
void JoinSplitDocuments(const QString& tempFolder, const QString& targetFile,
                        const std::function<void(const QString&)>& showProgress);

// Creates the target (replacing an existing one only once every byte is copied) and appends
// each file's bytes, stream to stream. Throws platform::VclError when a file cannot be opened
// or the target cannot be written.
void ConcatFiles(const QStringList& files, const QString& targetFile,
                 const std::function<void(const QString&)>& showProgress);

// Writes the four lines as UTF-16 LE with FF FE, CR LF after every line.
void WriteIndexLog(const QString& logFile, const partjoin::IndexLogTotals& totals);
