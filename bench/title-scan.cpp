// title-scan [DOCUMENTS]: writes a document file of DOCUMENTS (100000) documents under /tmp,
// runs the title scan over it and prints "documents=N lines=N seconds=S mb=M".
// title-scan --page-titles [DOCUMENTS...] (20000 200000 2000000): the document pane's page
// title on a title list of that many documents, made in memory as the scan writes it: the
// scan of every line at every page (as the pane did) beside the kept index, in one run, the
// titles of both compared at every page measured.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "app/CurrentTitlePositions.h"
#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "bench/BenchSupport.h"
#include "common/WriteToStream.h"
#include "engine/StreamSearch.h"
#include "engine/TitleIndex.h"
#include "engine/TitlePositions.h"
#include "engine/Utf8ByteText.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/MessagePump.h"
#include "platform/classlib/WideStringList.h"
#include "platform/text/CodePage.h"
#include "platform/text/UnicodeUnit.h"
#include "search/DocumentPaneRules.h"
#include "search/FindStepBoxes.h"
#include "viewer/BinHexModel.h"

namespace {

struct BenchHost : TitleScanHost {
  QString caption;
  bool enabled = true;
  void showProgress(const QString& text) override { caption = text; }
  void findStepStarts() override { enabled = false; }
  void findStepEnds() override { enabled = true; }
  void findStepFailed(const FindStepFailure& failure) override {
    searchwindow::showFindStepFailure(failure);
  }
  bool caseSensitive() const override { return false; }
};

// The page title's lookup as it was before the index: every line parsed and walked at every
// page, the messages processed now and then (the older-marker repair left out, as no marker
// here has one).
QString scanEveryLine(const QStringList& lines, int64_t offset) {
  struct Entry {
    int64_t offset;
    const QString* line;
  };
  std::vector<Entry> entries;
  entries.reserve(size_t(lines.size()));
  for (const QString& line : lines) {
    platform::ProcessMessagesNowAndThen();
    const qsizetype blank = line.indexOf(u' ');
    if (blank < 0) {
      entries.push_back({0, &line});
      continue;
    }
    bool ok = false;
    const int64_t value = line.left(blank).toLongLong(&ok, 10);
    if (ok) entries.push_back({value, &line});
  }
  QString result;
  for (size_t i = 0; i < entries.size(); ++i) {
    platform::ProcessMessagesNowAndThen();
    const bool last = i + 1 == entries.size();
    const bool taken = last ? entries[i].offset <= offset
                            : entries[i].offset <= offset && offset <= entries[i + 1].offset;
    if (!taken) continue;
    QString rest = *entries[i].line;
    const qsizetype marker = rest.indexOf(QStringLiteral(" #"));
    if (marker >= 0) rest.remove(0, marker + 2);
    result = platform::Utf8Decode(platform::wideToAnsi(rest));
    if (!last && !result.isEmpty()) break;
  }
  return result;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One list of the given size: the "#" of each document 400 to 4000 bytes after the one
// before, the marker line as the title file holds it (UTF-8 bytes written as 65001 and read
// back as 1252 text).
void pageTitles(int documents) {
  std::mt19937 random(7);
  QStringList lines;
  lines.reserve(documents);
  int64_t offset = 6;
  for (int d = 0; d < documents; ++d) {
    const QString path = "C:\\Archiv\\Ordner " + QString::number(d / 100) + "\\Dokument Nummer " +
                         QString::number(d) + u" Übersicht.pdf"_qs;
    lines << QString::number(offset) + " #" + makeUtf8ByteText(makeUtf8ByteText(path));
    offset += std::uniform_int_distribution<int64_t>(400, 4000)(random);
  }
  const platform::TWideStringList list(lines);
  lines.clear();
  const QString label8 = QStringLiteral("UTF8-DB: \"Bench\"  Position: ");
  std::uniform_int_distribution<int64_t> anywhere(0, offset + 5000);
  std::vector<int64_t> pages(400);
  for (int64_t& page : pages) page = anywhere(random);

  // The build of an index alone, three times (the first one touches fresh memory).
  QElapsedTimer clock;
  std::vector<double> builds;
  for (int round = 0; round < 3; ++round) {
    clock.restart();
    const titleindex::TitleIndex index(list.lines(), platform::ProcessMessagesNowAndThen);
    builds.push_back(clock.nsecsElapsed() / 1e6);
  }
  // The kept index: its first page builds it, the later ones find it.
  clock.restart();
  documentpane::PageTitleFor(pages[0], list.lines(), label8);
  const double firstPageMs = clock.nsecsElapsed() / 1e6;
  std::vector<double> indexed;
  std::vector<QString> hints;
  for (const int64_t page : pages) {
    clock.restart();
    const documentpane::PageTitle title = documentpane::PageTitleFor(page, list.lines(), label8);
    indexed.push_back(clock.nsecsElapsed() / 1e6);
    hints.push_back(title.hint.value_or(QString()));
  }

  // The scan: as many pages as fit in about ten seconds, at least three.
  std::vector<double> scanned;
  int differing = 0;
  QElapsedTimer total;
  total.start();
  for (size_t i = 0; i < pages.size() && (scanned.size() < 3 || total.elapsed() < 10000); ++i) {
    clock.restart();
    const QString title = scanEveryLine(list.lines(), pages[i]);
    const QString hint = title.isEmpty() ? QString() : decodeUtf8ByteText(title);
    scanned.push_back(clock.nsecsElapsed() / 1e6);
    if (hint != hints[i]) ++differing;
  }
  std::printf(
      "documents=%d last_offset=%lld scan_pages=%zu scan_median_ms=%.3f index_pages=%zu "
      "index_median_ms=%.4f index_max_ms=%.4f index_first_page_ms=%.1f "
      "index_builds_ms=%.1f,%.1f,%.1f "
      "differing_titles=%d\n",
      documents, (long long)offset, scanned.size(), median(scanned), indexed.size(),
      median(indexed), *std::max_element(indexed.begin(), indexed.end()), firstPageMs, builds[0],
      builds[1], builds[2], differing);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  bench::useOffscreenUnlessNamed();
  QApplication app(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--page-titles") == 0) {
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {20000, 200000, 2000000};
    for (const int documents : sizes) pageTitles(documents);
    return 0;
  }
  const int documents = argc > 1 ? std::atoi(argv[1]) : 100000;
  const QString base = "/tmp/varnik-title-bench";
  QDir().mkpath(base + "/Datenbank");
  const QString documentFile = base + "/Datenbank/Bench_UTF8Dokument.txt";
  const QString countFile = documentFile + ".count";
  QFile countIn(countFile);
  const bool haveFile = countIn.open(QIODevice::ReadOnly) && countIn.readAll().toInt() == documents;
  if (!haveFile) {
    std::mt19937 random(3);
    const char* words[] = {"Bericht", "über",   "die",     "Maßnahme", "der",    "Gemeinde",
                           "und",     "Straße", "Prüfung", "Jahr",     "Antrag", "Förderung"};
    QFile out(documentFile);
    if (!out.open(QIODevice::WriteOnly)) return 1;
    QByteArray chunk;
    for (int d = 0; d < documents; ++d) {
      const QByteArray path = "C:\\Archiv\\Ordner " + QByteArray::number(d / 100) +
                              "\\Dokument Nummer " + QByteArray::number(d) + " Übersicht.pdf";
      chunk += " \r\n \r\n \r\n#" + path + "\r\n" + QByteArray(path.size() / 2, '=') + "\r\n";
      const int lines = std::uniform_int_distribution<int>(5, 40)(random);
      for (int l = 0; l < lines; ++l) {
        const int count = std::uniform_int_distribution<int>(3, 14)(random);
        for (int w = 0; w < count; ++w) {
          chunk += words[random() % 12];
          chunk += ' ';
        }
        chunk += "\r\n";
      }
      if (chunk.size() > (8 << 20)) {
        out.write(chunk);
        chunk.clear();
      }
    }
    out.write(chunk);
    QFile countOut(countFile);
    if (countOut.open(QIODevice::WriteOnly)) countOut.write(QByteArray::number(documents));
  }
  MainModuleState& main = mainModuleState();
  main.BaseFolder = "C:" + QString(base).replace('/', '\\') + "\\";
  main.CurrentDatabaseName = "Bench";
  WriteToStream("PFAD_UND_ENDUNGEN= " + makeUtf8ByteText(u"C:\\Archiv") + " *.pdf    \r\n",
                main.BaseFolder + "Datenbank\\Bench.dat", 65001);
  platform::DialogScript dialogs;
  BenchHost host;
  TKvStreamSearch search;
  const double cpuStart = bench::threadCpuSeconds();
  QElapsedTimer clock;
  clock.start();
  TitlePositionsScan(host, search, currentTitleScanState()).scanTitlePositions();
  const double seconds = clock.nsecsElapsed() / 1e9;
  const double cpuSeconds = bench::threadCpuSeconds() - cpuStart;
  std::printf("documents=%d lines=%d seconds=%.3f mb=%.1f dialogs=%d cpu_seconds=%.3f\n", documents,
              main.TitlePositionsList->Count(), seconds, QFileInfo(documentFile).size() / 1e6,
              int(dialogs.shown().size()), cpuSeconds);
  return 0;
}
