// Writes N text PDFs for the build benchmark: pdf_corpus <host folder> <N> [most pages]
// Folders of 50 documents, one to eight pages each (one to the most pages given), German text
// with umlauts.
#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <cstdio>

#include "assets/tools/PdfMaker.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: pdf_corpus <host folder> <N> [most pages]\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const int count = QByteArray(argv[2]).toInt();
  const int mostPages = argc > 3 ? std::max(1, QByteArray(argv[3]).toInt()) : 8;
  const QString line = QStringLiteral(
      "Die Prüfung der Brücke ergab größere Schäden an den Lagern; Maßnahmen für %1 Euro.");
  for (int i = 0; i < count; ++i) {
    const QString sub = folder + QStringLiteral("/Ordner %1").arg(i / 50, 3, 10, QChar(u'0'));
    QDir().mkpath(sub);
    pdfmaker::TextDocument document;
    document.title = QStringLiteral("Bericht Nr. %1").arg(i);
    const int pages = 1 + i % mostPages;
    for (int p = 0; p < pages; ++p) {
      QStringList lines;
      for (int l = 0; l < 50; ++l) lines.append(line.arg(i * 1000 + p * 50 + l));
      document.pages.append(lines.join(u'\n'));
    }
    if (!pdfmaker::writeFile(sub + QStringLiteral("/Bericht Übersicht %1.pdf").arg(i),
                             pdfmaker::textDocumentBytes(document)))
      return 1;
  }
  return 0;
}
