// whole-file-read [ROUNDS]: reads files of 4 KiB, 1 MiB and 64 MiB (in the page cache) whole,
// through platform::readHostFile (host path) and platform::readWholeFile (Windows path), and
// prints the median and the best of ROUNDS rounds in MB/s for each. Built from the same source
// in two trees, it times two builds' readers side by side.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/classlib/ControlLists.h"
#include "platform/files/LockedRewrite.h"

namespace {

// MB/s of the median and the best round; each round reads the file as often as 64 MiB take.
std::pair<double, double> rate(qsizetype size, int rounds, const std::function<qsizetype()>& read) {
  const int reads = int(std::max<qsizetype>(1, (qsizetype(64) << 20) / size));
  std::vector<double> rates;
  for (int round = 0; round < rounds; ++round) {
    QElapsedTimer clock;
    clock.start();
    qsizetype total = 0;
    for (int k = 0; k < reads; ++k) total += read();
    rates.push_back(double(total) / 1e6 / (double(clock.nsecsElapsed()) / 1e9));
  }
  std::sort(rates.begin(), rates.end());
  return {rates[rates.size() / 2], rates.back()};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
  QTemporaryDir folder;
  for (const qsizetype size : {qsizetype(4) << 10, qsizetype(1) << 20, qsizetype(64) << 20}) {
    const QString host = folder.filePath(QStringLiteral("f%1.bin").arg(size));
    QFile file(host);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, 'x')) != size) return 1;
    file.close();
    const QString windows = "C:" + QString(host).replace('/', '\\');
    const auto host_ = rate(size, rounds, [&] {
      QByteArray contents;
      platform::readHostFile(host, contents);
      return contents.size();
    });
    const auto windows_ = rate(
        size, rounds, [&] { return platform::readWholeFile(windows, platform::ShareRead).size(); });
    std::printf(
        "size=%lld readHostFile median=%.0f best=%.0f MB/s | readWholeFile median=%.0f "
        "best=%.0f MB/s\n",
        (long long)size, host_.first, host_.second, windows_.first, windows_.second);
  }
  return 0;
}
