// title-scan [DOCUMENTS]: writes a document file of DOCUMENTS (100000) documents under /tmp,
// runs the title scan over it and prints "documents=N lines=N seconds=S mb=M".
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <ctime>
#include <random>

#include "app/CurrentTitlePositions.h"
#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "bench/BenchSupport.h"
#include "common/WriteToStream.h"
#include "engine/StreamSearch.h"
#include "engine/TitlePositions.h"
#include "engine/Utf8ByteText.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/WideStringList.h"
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

}  // namespace

int main(int argc, char** argv) {
  bench::useOffscreenUnlessNamed();
  QApplication app(argc, argv);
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
  TitlePositionsScan(host, search, currentTitleScanState()).Button4Click();
  const double seconds = clock.nsecsElapsed() / 1e9;
  const double cpuSeconds = bench::threadCpuSeconds() - cpuStart;
  std::printf("documents=%d lines=%d seconds=%.3f mb=%.1f dialogs=%d cpu_seconds=%.3f\n", documents,
              main.TitlePositionsList->Count(), seconds, QFileInfo(documentFile).size() / 1e6,
              int(dialogs.shown().size()), cpuSeconds);
  return 0;
}
