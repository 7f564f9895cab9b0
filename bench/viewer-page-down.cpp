// viewer-page-down [FILE]: pages down 200 times with the Page Down key in a shown viewer
// (1000 x 800, wrap on, as the document pane's viewer) and prints the median, the 90th
// percentile and the slowest page, each key press until the page is on the screen. It pages
// from the start of the file and from three quarters into it. Without FILE, a 2 GiB file of
// German text is written to /tmp/varnik-bench-viewer-2g.txt first (kept for later runs).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/classlib/Dialogs.h"
#include "viewer/KvBinHex.h"

namespace {

bool writeGermanText(const QString& host, qint64 bytes) {
  static const char* const words[] = {
      "der",      "die",      "das",       "und",      "ist",        "nicht",    "Regierung",
      "Straße",   "größer",   "Übersicht", "Änderung", "über",       "Maßnahme", "Haushalt",
      "Bericht",  "Gesetz",   "Förderung", "Prüfung",  "Verwaltung", "Antrag",   "Öffentlichkeit",
      "Gemeinde", "Beschluss"};
  const int count = int(sizeof(words) / sizeof(words[0]));
  QByteArray chunk;
  uint32_t state = 5;
  auto next = [&state](int n) {
    state = state * 1103515245u + 12345u;
    return int((state >> 16) % uint32_t(n));
  };
  while (chunk.size() < (16 << 20)) {
    const int n = 3 + next(40);  // lines of 3 to 42 words: some wrap, most do not
    for (int i = 0; i < n; ++i) {
      if (i) chunk += ' ';
      chunk += words[next(count)];
    }
    chunk += "\r\n";
  }
  QFile file(host);
  if (!file.open(QIODevice::WriteOnly)) return false;
  for (qint64 written = 0; written < bytes; written += chunk.size())
    if (file.write(chunk) != chunk.size()) return false;
  return true;
}

struct Figures {
  double median, p90, slowest;
};

Figures pageDown(TKvBinHex& viewer, int pages) {
  std::vector<double> ms;
  for (int i = 0; i < pages; ++i) {
    QElapsedTimer clock;
    clock.start();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(&viewer, &key);
    viewer.repaint();  // the picture reaches the screen
    ms.push_back(clock.nsecsElapsed() / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return Figures{ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back()};
}

}  // namespace

int main(int argc, char** argv) {
  bench::useOffscreenUnlessNamed();
  QApplication app(argc, argv);
  QString host = argc > 1 ? QString::fromLocal8Bit(argv[1])
                          : QStringLiteral("/tmp/varnik-bench-viewer-2g.txt");
  host = QFileInfo(host).absoluteFilePath();
  if (argc <= 1 && QFileInfo(host).size() < (qint64(2) << 30)) {
    std::printf("writing %s\n", qPrintable(host));
    if (!writeGermanText(host, qint64(2) << 30)) return 1;
  }
  const QString path = "C:" + QString(host).replace('/', '\\');
  platform::DialogScript dialogs;
  TKvBinHex viewer;
  QFont font(QStringLiteral("Arial Unicode MS"));
  font.setPixelSize(15);
  viewer.setFont(font);
  viewer.SetTextWrap(true);
  viewer.SetTextWidthFit(true);
  viewer.resize(1000, 800);
  viewer.show();
  QApplication::processEvents();
  if (!viewer.OpenFile(path, true)) return 1;
  viewer.repaint();
  for (const double share : {0.0, 0.75}) {
    viewer.GoToPosition(int64_t(viewer.FileSize() * share));
    viewer.repaint();
    const int64_t from = viewer.ViewPos();
    const double cpuStart = bench::threadCpuSeconds();
    const Figures f = pageDown(viewer, 200);
    std::printf(
        "bytes=%lld from=%lld to=%lld lines_per_page=%d median_ms=%.2f p90_ms=%.2f "
        "slowest_ms=%.2f cpu_ms_per_page=%.2f\n",
        (long long)viewer.FileSize(), (long long)from, (long long)viewer.ViewPos(),
        viewer.LinesNum(), f.median, f.p90, f.slowest,
        (bench::threadCpuSeconds() - cpuStart) * 1000 / 200);
  }
  return 0;
}
