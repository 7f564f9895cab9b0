// stream-search FILE TERM [--case-sensitive] [--whole-words] [--utf16]
// Runs FindFirst, then FindNext to the end of the file, and prints
// "hits=N first=OFFSET last=OFFSET mb_per_s=X".
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

#include "common/Utf8ByteText.h"
#include "engine/StreamSearch.h"
#include "platform/classlib/ClassLib.h"

namespace {

struct BenchContext : StreamSearchContext {
  bool cs = false, ww = false;
  bool caseSensitive() const override { return cs; }
  bool wholeWords() const override { return ww; }
  bool searchModeActive() const override { return false; }
  QString streamSearchText() const override { return {}; }
  QString documentMarkerPrefix() const override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  bool cs = args.removeAll("--case-sensitive") > 0;
  bool ww = args.removeAll("--whole-words") > 0;
  bool utf16 = args.removeAll("--utf16") > 0;
  if (args.size() != 2) {
    std::fprintf(stderr,
                 "usage: stream-search FILE TERM [--case-sensitive] [--whole-words] [--utf16]\n");
    return 2;
  }
  const QString hostPath = QFileInfo(args[0]).absoluteFilePath();
  const QString windowsPath = "C:" + QString(hostPath).replace('/', '\\');
  // A UTF-8 or ANSI file is searched for the term's bytes, as the database search does.
  const QString term = utf16 ? args[1] : makeUtf8ByteText(args[1]);
  try {
    TKvStreamSearch search;
    search.SetFileName(windowsPath);
    auto context = std::make_unique<BenchContext>();
    context->cs = cs;
    context->ww = ww;
    search.SetContext(std::move(context));
    const TKvStreamSearchOptions options = (cs ? ssoCaseSensitive : 0) | (ww ? ssoWholeWords : 0);
    QElapsedTimer clock;
    clock.start();
    int64_t hits = 0, first = -1, last = -1;
    if (search.FindFirst(term, utf16 ? vEncUnicodeLE : vEncANSI, options, 0)) {
      first = last = search.FoundStart();
      ++hits;
      // After the last hit FindNext misses once; a further call would start again at 0.
      while (search.FindNext()) {
        last = search.FoundStart();
        ++hits;
      }
    }
    const double seconds = std::max(clock.nsecsElapsed() / 1e9, 1e-9);
    const double mb = QFileInfo(hostPath).size() / 1e6;
    std::printf("hits=%lld first=%lld last=%lld mb_per_s=%.1f\n", (long long)hits, (long long)first,
                (long long)last, mb / seconds);
  } catch (const platform::VclError& error) {
    std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
