/*
 * Writes one-page test PDFs through the project's PDF writer and reads their text back by running
 * pdftotext into a temporary folder.
 */
#include "tests/support/TestPdf.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "assets/tools/PdfMaker.h"
#include "tests/support/StateWait.h"

namespace testing_support {

bool writeTestPdf(const QString& hostPath, const QStringList& lines) {
  pdfmaker::TextDocument document;
  // The lines joined by line breaks form the single page; mapOtherCharacters routes characters
  // outside the font through its ToUnicode map.
  document.pages = {lines.join('\n')};
  document.mapOtherCharacters = true;
  return pdfmaker::writeFile(hostPath, pdfmaker::textDocumentBytes(document));
}

QByteArray pdfText(const QString& hostPath) {
  QTemporaryDir dir;
  QProcess pdftotext;
  pdftotext.start("pdftotext", {"-layout", "-enc", "UTF-8", hostPath, dir.path() + "/out.txt"});
  if (!pdftotext.waitForFinished(kStateWaitMs) || pdftotext.exitCode() != 0) return {};
  QFile out(dir.path() + "/out.txt");
  return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
}

}  // namespace testing_support
