// database-search [DOCUMENTS [KB [LETTER [PRESENT]]]]: a database of DOCUMENTS (10000) documents of
// about KB (50) kilobytes each under /tmp (titles and paths with umlauts, the word "Zielwort" once
// in every document), its title file, and then two whole search runs, all result pages written: for
// "Zielwort" (a hit in every document) and for a word that occurs nowhere. Each run is
// compared with `grep -c -F` over the same document file, timed right before it. With a LETTER
// (a drive of the drive map, e.g. an ntfs-3g volume: bench/database-search-ntfs.sh) the
// documents lie on that drive, which the bench fills with PRESENT (90) percent of them; the path
// rule seeks the others' substitutes. The pages' checksum tells two builds' pages apart.
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <random>

#include "app/CurrentTitlePositions.h"
#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "bench/BenchSupport.h"
#include "common/WriteToStream.h"
#include "engine/DatabaseSearch.h"
#include "engine/ResultPages.h"
#include "engine/SearchHits.h"
#include "engine/StreamSearch.h"
#include "engine/TitlePositions.h"
#include "engine/Utf8ByteText.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/WideStringList.h"
#include "platform/files/DriveMap.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"
#include "search/FindStepBoxes.h"
#include "viewer/BinHexModel.h"

using namespace databasesearch;
using namespace resultpages;
using namespace searchhits;

namespace {

// Title-scan host for the build step: a failed find step goes to the search window's failure
// display, and titles are matched ignoring case.
struct ScanHost : TitleScanHost {
  void findStepFailed(const FindStepFailure& failure) override {
    searchwindow::showFindStepFailure(failure);
  }
  bool caseSensitive() const override { return false; }
};

// Search-run host: find-step failures are shown the same way as in ScanHost, and Unicode text is
// read as little-endian.
struct SearchHost : DatabaseSearchHost {
  QString text;
  void findStepFailed(const FindStepFailure& failure) override {
    searchwindow::showFindStepFailure(failure);
  }
  bool unicodeBigEndian() const override { return false; }
};

// Result-page host that never cancels and never opens a browser. It counts every page and adds
// each page's UTF-8 text to one SHA-1 hash, so the pages of two builds can be compared by the
// printed checksum.
struct PageHost : ResultPageHost {
  int pages = 0;
  QCryptographicHash pagesHash{QCryptographicHash::Sha1};
  bool searchCancelled() override { return false; }
  void pageDone() override {}
  // The base class writes the page first; only then is its text counted and hashed.
  void writePage(const QString& text, const QString& fileName) override {
    ResultPageHost::writePage(text, fileName);
    pagesHash.addData(text.toUtf8());
    ++pages;
  }
  void startBrowser(const QString&) override {}
};

// Each folder holds one hundred documents. For example, d = 1234 gives "X:\Archiv\Gemeindebüro
// 12\Prüfbericht Nummer 1234 Übersicht.pdf". The umlauts come out as the source file's UTF-8
// bytes.
QByteArray documentPath(const QByteArray& letter, int d) {
  return letter + ":\\Archiv\\Gemeindebüro " + QByteArray::number(d / 100) +
         "\\Prüfbericht Nummer " + QByteArray::number(d) + " Übersicht.pdf";
}

// The source documents on the drive, present ones spread evenly.
void writeDocuments(const QByteArray& letter, int documents, int presentPercent) {
  for (int d = 0; d < documents; ++d) {
    const QString host = platform::DriveMap::toHostPath(QString::fromUtf8(documentPath(letter, d)));
    // Documents whose d % 100 is at or above the percentage are removed. With 90, numbers 90 to 99
    // of every hundred are missing, so the search must find substitutes for them.
    if ((d % 100) >= presentPercent) {
      QFile::remove(host);
      continue;
    }
    QDir().mkpath(QFileInfo(host).path());
    QFile pdf(host);
    // Files are created empty, and only when absent. If a file cannot be created, the bench exits
    // with status 1.
    if (!pdf.exists() && !pdf.open(QIODevice::WriteOnly)) std::exit(1);
  }
}

void writeDatabase(const QString& documentFile, const QByteArray& letter, int documents,
                   int kilobytes) {
  // The fixed seed makes the same arguments produce the same database, which is what makes reusing
  // it by its stamp possible.
  std::mt19937 random(7);
  const char* words[] = {"Bericht", "über",   "die",     "Maßnahme", "der",    "Gemeinde",
                         "und",     "Straße", "Prüfung", "Jahr",     "Antrag", "Förderung"};
  QFile out(documentFile);
  if (!out.open(QIODevice::WriteOnly)) std::exit(1);
  QByteArray chunk;
  for (int d = 0; d < documents; ++d) {
    const QByteArray path = documentPath(letter, d);
    // Each document starts with three blank-space lines, then the "#" marker line with its path.
    // Next comes a line of '=' half the path's byte count long; umlauts count twice in that count.
    chunk += " \r\n \r\n \r\n#" + path + "\r\n" + QByteArray(path.size() / 2, '=') + "\r\n";
    const qsizetype start = chunk.size();
    // The hit line is drawn from 0 to kilobytes*10, for example 0 to 500 at 50 KB. The line is
    // written only if the document's body reaches that line before its size limit.
    const int hitLine = std::uniform_int_distribution<int>(0, kilobytes * 10)(random);
    // The body, counted from after the header, grows line by line until it holds at least
    // kilobytes*1024 bytes.
    for (int line = 0; chunk.size() - start < kilobytes * 1024; ++line) {
      const int count = std::uniform_int_distribution<int>(3, 14)(random);
      for (int w = 0; w < count; ++w) {
        chunk += words[random() % 12];
        chunk += ' ';
      }
      if (line == hitLine) chunk += "mit dem Zielwort darin ";
      chunk += "\r\n";
    }
    // The buffer is written out once it passes 8 MiB, which keeps memory bounded for large
    // databases.
    if (chunk.size() > (8 << 20)) {
      out.write(chunk);
      chunk.clear();
    }
  }
  out.write(chunk);
}

// Times a whole grep process, start-up included. "-c" counts matching lines, not occurrences, and
// the output is handed back trimmed.
double grepSeconds(const QString& word, const QString& file, QByteArray& count) {
  QElapsedTimer clock;
  clock.start();
  QProcess grep;
  grep.start("grep", {"-c", "-F", word, file});
  grep.waitForFinished(-1);
  count = grep.readAllStandardOutput().trimmed();
  return clock.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  bench::useOffscreenUnlessNamed();
  QApplication app(argc, argv);
  const int documents = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int kilobytes = argc > 2 ? std::atoi(argv[2]) : 50;
  // Only the first character of the argument is used, upper-cased. The default is drive C.
  const QByteArray letter = argc > 3 ? QByteArray(argv[3]).left(1).toUpper() : "C";
  const int presentPercent = argc > 4 ? std::atoi(argv[4]) : 90;
  const QString base = "/tmp/varnik-search-bench";
  QDir().mkpath(base + "/Datenbank/Temp");
  const QString documentFile = base + "/Datenbank/Bench_UTF8Dokument.txt";
  // The stamp holds the documents, kilobytes and letter. When it matches the stored stamp, the
  // document file and its title scan are reused.
  const QString stamp =
      QString("%1 %2 v2 %3").arg(documents).arg(kilobytes).arg(QString::fromLatin1(letter));
  QFile stampIn(documentFile + ".stamp");
  const bool have = stampIn.open(QIODevice::ReadOnly) && QString(stampIn.readAll()) == stamp;
  MainModuleState& main = mainModuleState();
  main.BaseFolder = "C:" + QString(base).replace('/', '\\') + "\\";
  main.CurrentDatabaseName = "Bench";
  // The database's setting file is written as UTF-8 (code page 65001) and names the letter's
  // Archiv folder with the mask *.pdf.
  WriteToStream("PFAD_UND_ENDUNGEN= " + QString::fromLatin1(letter) + ":\\Archiv *.pdf    \r\n",
                main.BaseFolder + "Datenbank\\Bench.dat", 65001);
  // Dialogs are recorded instead of waited for; their count is printed with each run.
  platform::DialogScript dialogs;
  if (!have) {
    writeDatabase(documentFile, letter, documents, kilobytes);
    TKvStreamSearch search;
    ScanHost scanHost;
    QElapsedTimer clock;
    clock.start();
    // Fills the title positions that DatabaseSearchRun reads further down. It is timed only when
    // the database was just written.
    TitlePositionsScan(scanHost, search, currentTitleScanState()).scanTitlePositions();
    std::printf("title scan: %.2f s\n", clock.nsecsElapsed() / 1e9);
    QFile stampOut(documentFile + ".stamp");
    if (stampOut.open(QIODevice::WriteOnly)) stampOut.write(stamp.toUtf8());
  }
  // For drive C, no source documents are written at all.
  if (letter != "C") writeDocuments(letter, documents, presentPercent);
  std::printf("documents=%d document_file_mb=%.1f\n", documents,
              QFileInfo(documentFile).size() / 1e6);

  for (const QString& word : {QStringLiteral("Zielwort"), QStringLiteral("Nirgendwort")}) {
    QByteArray grepCount;
    const double grep = grepSeconds(word, documentFile, grepCount);
    SearchModuleState& state = searchModuleState();
    // This prefix matches the "#X:\" marker lines that writeDatabase put in front of every
    // document.
    state.DocumentMarkerPrefix = "#" + QString::fromLatin1(letter) + ":\\";
    state.FallbackDriveLetter = QString::fromLatin1(letter);
    state.SearchModeActive = true;
    const double cpuStart = bench::threadCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    // The temp folder is emptied before each run, inside the timed span, so no pages from the
    // previous word remain.
    platform::DeleteFilesByMask(
        platform::wideToAnsi(databasefiles::tempFolderMask(main.BaseFolder)));
    SearchHost host;
    host.text = word;
    TKvStreamSearch search;
    DatabaseSearchQuery query;
    query.searchText = word;
    query.documentMarkerPrefix = state.DocumentMarkerPrefix;
    query.fallbackDriveLetter = state.FallbackDriveLetter;
    query.baseFolder = main.BaseFolder;
    DatabaseSearchRun run(host, search,
                          databasefiles::DatabaseFiles(main.BaseFolder, main.CurrentDatabaseName),
                          query, main.TitlePositionsList);
    run.searchAllKinds();
    // The search time is taken before the pages are written, so the printed "pages" figure is the
    // run time minus this.
    const double searchSeconds = clock.nsecsElapsed() / 1e9;
    PageHost pages;
    auto writePage = [&](const QStringList& entries, int hitCount, int pageNumber, bool more) {
      ResultPageInput in;
      in.entries = decodedEntries(entries);
      in.searchText = word;
      in.hitCount = hitCount;
      in.resultPageNumber = pageNumber;
      in.morePagesFollow = more;
      in.databaseName = main.CurrentDatabaseName;
      in.baseFolder = main.BaseFolder;
      writeResultPage(in, pages);
    };
    handOverInPages(run.outcome.ResultList, writePage);
    // A search without hits still writes one page: zero hits, page 1, and no pages following.
    if (run.outcome.ResultList.isEmpty()) writePage({}, 0, 1, false);
    state.SearchModeActive = false;
    search.FreeStream();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double cpu = bench::threadCpuSeconds() - cpuStart;
    // ratio compares the whole run with grep over the same file. us_per_entry is printed as 0 when
    // there are no entries, avoiding a division by zero. Only the first 16 hex characters of the
    // page hash are shown.
    std::printf(
        "word=%s entries=%lld pages=%d grep_count=%s grep_s=%.3f run_s=%.3f (search %.3f, "
        "pages %.3f) cpu_s=%.3f ratio=%.2f us_per_entry=%.1f dialogs=%d pages_sha1=%s\n",
        qPrintable(word), (long long)run.outcome.ResultList.size(), pages.pages,
        grepCount.constData(), grep, seconds, searchSeconds, seconds - searchSeconds, cpu,
        seconds / grep,
        run.outcome.ResultList.isEmpty() ? 0.0 : seconds * 1e6 / run.outcome.ResultList.size(),
        int(dialogs.shown().size()), pages.pagesHash.result().toHex().left(16).constData());
  }
  return 0;
}
