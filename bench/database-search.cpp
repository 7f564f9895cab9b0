// database-search [DOCUMENTS [KB]]: a database of DOCUMENTS (10000) documents of about KB (50)
// kilobytes each under /tmp (titles and paths with umlauts, the word "Zielwort" once in every
// document), its title file, and then two whole search runs, all result pages written: for
// "Zielwort" (a hit in every document) and for a word that occurs nowhere. Each run is
// compared with `grep -c -F` over the same document file, timed right before it.
#include <QApplication>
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
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"
#include "search/FindStepBoxes.h"
#include "viewer/BinHexModel.h"

using namespace databasesearch;
using namespace resultpages;
using namespace searchhits;

namespace {

struct ScanHost : TitleScanHost {
  void findStepFailed(const FindStepFailure& failure) override {
    searchwindow::showFindStepFailure(failure);
  }
  bool caseSensitive() const override { return false; }
};

struct SearchHost : DatabaseSearchHost {
  QString text;
  void findStepFailed(const FindStepFailure& failure) override {
    searchwindow::showFindStepFailure(failure);
  }
  bool unicodeBigEndian() const override { return false; }
};

struct PageHost : ResultPageHost {
  int pages = 0;
  bool searchCancelled() override { return false; }
  void stopPatienceDisplay() override {}
  void writePage(const QString& text, const QString& fileName) override {
    ResultPageHost::writePage(text, fileName);
    ++pages;
  }
  void startBrowser(const QString&) override {}
};

void writeDatabase(const QString& documentFile, int documents, int kilobytes) {
  std::mt19937 random(7);
  const char* words[] = {"Bericht", "über",   "die",     "Maßnahme", "der",    "Gemeinde",
                         "und",     "Straße", "Prüfung", "Jahr",     "Antrag", "Förderung"};
  QFile out(documentFile);
  if (!out.open(QIODevice::WriteOnly)) std::exit(1);
  QByteArray chunk;
  for (int d = 0; d < documents; ++d) {
    const QByteArray path = "C:\\Archiv\\Gemeindebüro " + QByteArray::number(d / 100) +
                            "\\Prüfbericht Nummer " + QByteArray::number(d) + " Übersicht.pdf";
    chunk += " \r\n \r\n \r\n#" + path + "\r\n" + QByteArray(path.size() / 2, '=') + "\r\n";
    const qsizetype start = chunk.size();
    const int hitLine = std::uniform_int_distribution<int>(0, kilobytes * 10)(random);
    for (int line = 0; chunk.size() - start < kilobytes * 1024; ++line) {
      const int count = std::uniform_int_distribution<int>(3, 14)(random);
      for (int w = 0; w < count; ++w) {
        chunk += words[random() % 12];
        chunk += ' ';
      }
      if (line == hitLine) chunk += "mit dem Zielwort darin ";
      chunk += "\r\n";
    }
    if (chunk.size() > (8 << 20)) {
      out.write(chunk);
      chunk.clear();
    }
  }
  out.write(chunk);
}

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
  const QString base = "/tmp/varnik-search-bench";
  QDir().mkpath(base + "/Datenbank/Temp");
  const QString documentFile = base + "/Datenbank/Bench_UTF8Dokument.txt";
  const QString stamp = QString("%1 %2 v1").arg(documents).arg(kilobytes);
  QFile stampIn(documentFile + ".stamp");
  const bool have = stampIn.open(QIODevice::ReadOnly) && QString(stampIn.readAll()) == stamp;
  MainModuleState& main = mainModuleState();
  main.BaseFolder = "C:" + QString(base).replace('/', '\\') + "\\";
  main.CurrentDatabaseName = "Bench";
  WriteToStream("PFAD_UND_ENDUNGEN= " + makeUtf8ByteText(u"C:\\Archiv") + " *.pdf    \r\n",
                main.BaseFolder + "Datenbank\\Bench.dat", 65001);
  platform::DialogScript dialogs;
  if (!have) {
    writeDatabase(documentFile, documents, kilobytes);
    TKvStreamSearch search;
    ScanHost scanHost;
    QElapsedTimer clock;
    clock.start();
    TitlePositionsScan(scanHost, search, currentTitleScanState()).Button4Click();
    std::printf("title scan: %.2f s\n", clock.nsecsElapsed() / 1e9);
    QFile stampOut(documentFile + ".stamp");
    if (stampOut.open(QIODevice::WriteOnly)) stampOut.write(stamp.toUtf8());
  }
  std::printf("documents=%d document_file_mb=%.1f\n", documents,
              QFileInfo(documentFile).size() / 1e6);

  for (const QString& word : {QStringLiteral("Zielwort"), QStringLiteral("Nirgendwort")}) {
    QByteArray grepCount;
    const double grep = grepSeconds(word, documentFile, grepCount);
    SearchModuleState& state = searchModuleState();
    state.DocumentMarkerPrefix = "#C:\\";
    state.FallbackDriveLetter = "C";
    state.SearchModeActive = true;
    const double cpuStart = bench::threadCpuSeconds();
    QElapsedTimer clock;
    clock.start();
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
    const double searchSeconds = clock.nsecsElapsed() / 1e9;
    PageHost pages;
    int resultPageNumber = 1;
    bool morePagesFollow = false;
    auto writePage = [&](const QStringList& entries, int hitCount) {
      ResultPageInput in;
      in.entries = decodedEntries(entries);
      in.searchText = word;
      in.hitCount = hitCount;
      in.morePagesFollow = morePagesFollow;
      in.databaseName = main.CurrentDatabaseName;
      in.baseFolder = main.BaseFolder;
      writeResultPage(in, resultPageNumber, pages);
    };
    handOverInPages(run.outcome.ResultList, resultPageNumber, morePagesFollow, writePage);
    if (run.outcome.ResultList.isEmpty()) writePage({}, 0);
    state.SearchModeActive = false;
    search.FreeStream();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double cpu = bench::threadCpuSeconds() - cpuStart;
    std::printf(
        "word=%s entries=%lld pages=%d grep_count=%s grep_s=%.3f run_s=%.3f (search %.3f, "
        "pages %.3f) cpu_s=%.3f ratio=%.2f dialogs=%d\n",
        qPrintable(word), (long long)run.outcome.ResultList.size(), pages.pages,
        grepCount.constData(), grep, seconds, searchSeconds, seconds - searchSeconds, cpu,
        seconds / grep, int(dialogs.shown().size()));
  }
  return 0;
}
