// viewer-open FILE: opens FILE (a host path) in a shown viewer and draws its first page;
// prints "bytes=N open_and_first_page_ms=T lines=L".
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <ctime>

#include "bench/BenchSupport.h"
#include "platform/classlib/Dialogs.h"
#include "viewer/KvBinHex.h"

int main(int argc, char** argv) {
  bench::useOffscreenUnlessNamed();
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: viewer-open FILE\n");
    return 2;
  }
  const QString host = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  const QString path = "C:" + QString(host).replace('/', '\\');
  platform::DialogScript dialogs;
  TKvBinHex viewer;
  viewer.setFont(QFont("Arial Unicode MS", 11));
  viewer.SetTextWrap(true);
  viewer.SetTextWidthFit(true);
  viewer.resize(1000, 800);
  viewer.show();
  QApplication::processEvents();
  // The first text drawn by a process loads the font system; the program has done that long
  // before it opens a document, so a small file warms it up first.
  const QString warmHost = QDir::temp().filePath("varnik-viewer-warmup.txt");
  {
    QFile warm(warmHost);
    if (warm.open(QIODevice::WriteOnly))
      warm.write(
          "Aufw\xC3\xA4rmen der Schrift: abcdefghijklmnopqrstuvwxyz "
          "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\r\n"
          "ABCDEFGHIJKLMNOPQRSTUVWXYZ \xC3\x84\xC3\x96\xC3\x9C 0123456789 .,;:!?()-\r\n");
  }
  QElapsedTimer firstClock;
  firstClock.start();
  viewer.OpenFile("C:" + QString(warmHost).replace('/', '\\'), true);
  viewer.repaint();
  const double warmupMs = firstClock.nsecsElapsed() / 1e6;
  viewer.OpenFile("", true);
  const double cpuStart = bench::threadCpuSeconds();
  QElapsedTimer clock;
  clock.start();
  const bool opened = viewer.OpenFile(path, true);
  const double openMs = clock.nsecsElapsed() / 1e6;
  viewer.repaint();  // the picture reaches the screen
  const double ms = clock.nsecsElapsed() / 1e6;
  std::printf(
      "bytes=%lld open_and_first_page_ms=%.2f lines=%d opened=%d warmup_ms=%.2f "
      "open_and_layout_ms=%.2f cpu_ms=%.2f\n",
      (long long)viewer.FileSize(), ms, viewer.model().StrPositions().Count(), opened, warmupMs,
      openMs, (bench::threadCpuSeconds() - cpuStart) * 1000);
  return 0;
}
