// in-document-scan FILE TERM [ROUNDS]
// Runs the document pane's in-document scan (every occurrence, ignoring case, through a
// read-only mapping) and prints "hits=N first=OFFSET last=OFFSET ms=T mb_per_s=X" per round.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

#include "engine/InDocumentSearch.h"
#include "platform/text/UnicodeUnit.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: in-document-scan FILE TERM [ROUNDS]\n");
    return 2;
  }
  const QString hostPath = QFileInfo(args[0]).absoluteFilePath();
  const QString windowsPath = "C:" + QString(hostPath).replace('/', '\\');
  const QByteArray pattern = platform::Utf8Encode(args[1]);
  const int rounds = args.size() > 2 ? args[2].toInt() : 1;
  const double megabytes = double(QFileInfo(hostPath).size()) / 1e6;
  for (int round = 0; round < rounds; ++round) {
    QElapsedTimer clock;
    clock.start();
    std::vector<int64_t> offsets;
    indocumentsearch::FindAllPositions(windowsPath, pattern, offsets);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::printf("hits=%zu first=%lld last=%lld ms=%.1f mb_per_s=%.0f\n", offsets.size(),
                offsets.empty() ? -1LL : (long long)offsets.front(),
                offsets.empty() ? -1LL : (long long)offsets.back(), ms, megabytes / (ms / 1000));
  }
  return 0;
}
