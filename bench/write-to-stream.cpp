// WriteToStream (65001) of about 200 MB of mixed German text, then the lenient decoding of the
// file it wrote; prints MB/s for each. Run by hand: bin/bench/write-to-stream [folder]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "common/WriteToStream.h"
#include "main/Utf8Lenient.h"
#include "platform/DriveMap.h"

namespace {

// Words of an everyday German text: mostly ASCII, with umlauts, ß, the euro sign and quotes.
QString germanText(qsizetype utf8Bytes) {
  const QStringList words = {"Die",
                             "Straße",
                             "führt",
                             "über",
                             "den",
                             "Fluss",
                             "nach",
                             "Köln",
                             "und",
                             "weiter",
                             "zum",
                             "Bahnhof",
                             "wo",
                             "täglich",
                             "Züge",
                             "fahren;",
                             "der",
                             "Fahrpreis",
                             "beträgt",
                             "12,50",
                             "€",
                             "„schön“",
                             "Grüße",
                             "aus",
                             "München,",
                             "Äpfel",
                             "Öl",
                             "Übung",
                             "Rechnung",
                             "Nr.",
                             "4711",
                             "für",
                             "Herrn",
                             "Müller",
                             "Dokument",
                             "Seite",
                             "Inhaltsverzeichnis",
                             "Größe",
                             "–",
                             "Maß",
                             "heißt"};
  QList<qsizetype> wordBytes;
  for (const QString& word : words) wordBytes.append(word.toUtf8().size());
  QString text;
  text.reserve(utf8Bytes);
  qsizetype bytes = 0;
  unsigned state = 12345;
  int column = 0;
  while (bytes < utf8Bytes) {
    state = state * 1103515245u + 12345u;
    const qsizetype pick = (state >> 16) % words.size();
    const QString& word = words[pick];
    text += word;
    bytes += wordBytes[pick];
    column += word.size() + 1;
    if (column > 70) {
      text += QLatin1String("\r\n");
      bytes += 2;
      column = 0;
    } else {
      text += u' ';
      bytes += 1;
    }
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir temp(argc > 1 ? QString::fromLocal8Bit(argv[1]) + "/wts-XXXXXX"
                              : QDir::tempPath() + "/wts-XXXXXX");
  if (!temp.isValid()) {
    std::fprintf(stderr, "no temporary folder\n");
    return 1;
  }
  const QString hostFile = temp.path() + "/Dokument.txt";
  const QString windowsFile = platform::DriveMap::toWindowsPath(hostFile);

  const QString text = germanText(200LL * 1000 * 1000);
  const int rounds = 5;
  double best = 0, bestDecode = 0;
  qint64 written = 0;
  for (int round = 0; round < rounds; ++round) {
    QElapsedTimer clock;
    clock.start();
    WriteToStream(text, windowsFile, 65001);
    const double seconds = clock.nsecsElapsed() / 1e9;
    written = QFileInfo(hostFile).size();
    best = std::max(best, written / 1e6 / seconds);

    QFile file(hostFile);
    if (!file.open(QIODevice::ReadOnly)) return 1;
    const QByteArray bytes = file.readAll();
    clock.restart();
    const QString decoded = Utf8DecodeLenient(bytes);
    const double decodeSeconds = clock.nsecsElapsed() / 1e9;
    bestDecode = std::max(bestDecode, bytes.size() / 1e6 / decodeSeconds);
    std::printf("round %d: WriteToStream %.0f MB/s, Utf8DecodeLenient %.0f MB/s\n", round + 1,
                written / 1e6 / seconds, bytes.size() / 1e6 / decodeSeconds);
    std::fflush(stdout);
    if (decoded != text) {
      std::fprintf(stderr, "the decoded text differs from the written one\n");
      return 1;
    }
  }
  std::printf("text: %lld UTF-16 units, %lld bytes UTF-8\n", (long long)text.size(),
              (long long)written);
  std::printf("WriteToStream 65001: %.0f MB/s (UTF-8 bytes written per second, best of 5)\n", best);
  std::printf("Utf8DecodeLenient:   %.0f MB/s (UTF-8 bytes decoded per second, best of 5)\n",
              bestDecode);
  return 0;
}
