// document-pane FILE: "Textinhalt laden" in a shown search window on FILE (a host path, linked
// as the document of a database in a temporary base folder), then 200 page-downs.
// Prints the load until the first page is in the memo (the whole click, and the click without
// its designed 100 ms pause), and the page-downs with the memo feed (median, 90th percentile).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "bench/BenchSupport.h"
#include "platform/classlib/Dialogs.h"
#include "search/SuchForm.h"
#include "viewer/KvBinHex.h"

int main(int argc, char** argv) {
  bench::useOffscreenUnlessNamed();
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: document-pane FILE\n");
    return 2;
  }
  const QString document = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  QTemporaryDir base;
  QDir(base.path()).mkpath("Datenbank/Suchwoerterlisten");
  QFile::link(document, base.path() + "/Datenbank/Bench_UTF8Dokument.txt");
  QFile warm(base.path() + "/Datenbank/Warm_UTF8Dokument.txt");
  if (warm.open(QIODevice::WriteOnly)) warm.write("Aufw\xC3\xA4rmen der Schrift\r\nABC 123\r\n");
  warm.close();
  platform::DialogScript dialogs;
  MainModuleState& main = mainModuleState();
  main.BaseFolder = "C:" + QString(base.path()).replace('/', '\\') + "\\";
  main.SelectedDatabaseName = main.CurrentDatabaseName = "Warm";
  TSuchForm form;
  form.resize(1035, 536);
  form.show();
  QApplication::processEvents();
  // The program has drawn text long before its first load: a small database warms the fonts.
  form.UTF8LadenButtonClick();
  QApplication::processEvents();

  main.SelectedDatabaseName = main.CurrentDatabaseName = "Bench";
  searchModuleState().Utf8DocumentShown = false;
  QElapsedTimer clock;
  clock.start();
  form.UTF8LadenButtonClick();
  form.ViewerMemo->repaint();
  form.Viewer->repaint();
  const double clickMs = clock.nsecsElapsed() / 1e6;
  // The part after the pause: the document opened in the viewer, its first page in the memo.
  form.Viewer->OpenFile(QString(), true);
  searchModuleState().SearchModeActive = false;
  clock.restart();
  form.SuchbegriffeLadenUTF8();
  form.ViewerMemo->repaint();
  form.Viewer->repaint();
  const double openMs = clock.nsecsElapsed() / 1e6;
  const int memoLines = int(form.ViewerMemo->document()->blockCount());

  std::vector<double> pages;
  for (int i = 0; i < 200; ++i) {
    clock.restart();
    form.Viewer->ScrollLinesDown(std::max(form.Viewer->LinesNum(), 1));
    form.ViewerMemo->repaint();
    form.Viewer->repaint();
    pages.push_back(clock.nsecsElapsed() / 1e6);
  }
  std::sort(pages.begin(), pages.end());
  std::printf(
      "bytes=%lld click_ms=%.2f click_without_pause_ms=%.2f open_to_first_page_in_memo_ms=%.2f "
      "memo_lines=%d page_down_median_ms=%.2f page_down_p90_ms=%.2f page_down_max_ms=%.2f "
      "view_pos=%lld\n",
      (long long)form.Viewer->FileSize(), clickMs, clickMs - 100, openMs, memoLines,
      pages[pages.size() / 2], pages[pages.size() * 9 / 10], pages.back(),
      (long long)form.Viewer->ViewPos());
  return 0;
}
