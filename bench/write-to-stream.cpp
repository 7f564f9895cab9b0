// WriteToStream (65001) of about 200 MB of mixed German text, then the lenient decoding of the
// file it wrote; prints MB/s for each. Run by hand: bin/bench/write-to-stream [folder]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/Utf8Lenient.h"
#include "common/WriteToStream.h"
#include "platform/files/DriveMap.h"

namespace {

// Words of an everyday German text: mostly ASCII, with umlauts, ß, the euro sign and quotes.
QString germanText(qsizetype utf8Bytes) {
  // The text is built from this fixed list of words, mostly ASCII with some two- and three-byte
  // UTF-8 characters, so the encoder and decoder meet both kinds of character.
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
  // Each word's UTF-8 length is counted once, so the loop can track the output size without
  // encoding the text. For example, "Straße" is 6 UTF-16 units but 7 bytes.
  QList<qsizetype> wordBytes;
  for (const QString& word : words) wordBytes.append(word.toUtf8().size());
  QString text;
  // Every character here takes at least one UTF-8 byte, so one unit per target byte covers the
  // text. Only the last word and its separator go past the target.
  text.reserve(utf8Bytes);
  qsizetype bytes = 0;
  unsigned state = 12345;
  int column = 0;
  while (bytes < utf8Bytes) {
    // A linear congruential step with a fixed seed gives the same text on every run, so rates from
    // different runs measure the same input. The pick takes the state's upper bits.
    state = state * 1103515245u + 12345u;
    const qsizetype pick = (state >> 16) % words.size();
    const QString& word = words[pick];
    text += word;
    bytes += wordBytes[pick];
    // The column counts UTF-16 units plus the separator. Past 70 a CRLF follows instead of a
    // space: at column 66, "Fahrpreis" brings it to 76, so the line breaks and the column goes
    // back to 0.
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

// The size of each slice in the piece-wise decode. The last slice takes whatever is left.
constexpr qsizetype PieceBytes = 2 * 1000 * 1000;

// Takes the values by copy, so sorting leaves the caller's vector in order. With five rounds it
// returns the element at index 2.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The highest rate is the fastest round; the vector must not be empty.
double best(const std::vector<double>& values) {
  return *std::max_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Qt replaces the X's with a unique suffix and removes the folder and its files when temp is
  // destroyed at return.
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
  std::vector<double> writeRates, decodeRates, pieceRates, fillRates;
  qint64 written = 0;
  for (int round = 0; round < rounds; ++round) {
    QElapsedTimer clock;
    clock.start();
    // Each round rewrites the same file. The rate uses the size found on disk, not the target.
    WriteToStream(text, windowsFile, 65001);
    const double seconds = clock.nsecsElapsed() / 1e9;
    written = QFileInfo(hostFile).size();
    writeRates.push_back(written / 1e6 / seconds);

    QFile file(hostFile);
    if (!file.open(QIODevice::ReadOnly)) return 1;
    const QByteArray bytes = file.readAll();
    file.close();
    {
      clock.restart();
      // Lenient decoding must give back exactly the text that was written; any difference ends the
      // run before further timing.
      const QString decoded = Utf8DecodeLenient(bytes);
      decodeRates.push_back(bytes.size() / 1e6 / (clock.nsecsElapsed() / 1e9));
      if (decoded != text) {
        std::fprintf(stderr, "the decoded text differs from the written one\n");
        return 1;
      }
    }
    {
      // The build decodes its collected text in parts of about 2,000,000 characters.
      clock.restart();
      qsizetype units = 0;
      // The file is decoded in 2,000,000-byte slices. For example, a 5,000,000-byte file gives
      // slices of 2,000,000, 2,000,000 and 1,000,000 bytes.
      for (qsizetype at = 0; at < bytes.size(); at += PieceBytes)
        units += Utf8DecodeLenient(QByteArrayView(bytes).sliced(
                                       at, std::min<qsizetype>(PieceBytes, bytes.size() - at)))
                     .size();
      pieceRates.push_back(bytes.size() / 1e6 / (clock.nsecsElapsed() / 1e9));
      // The summed lengths of the slices must reach at least the whole text's length, or the run
      // fails.
      if (units < text.size()) return 1;
    }
    {
      // What merely filling as much fresh memory as the decoded text needs costs here.
      clock.restart();
      QString fresh(text.size(), Qt::Uninitialized);
      // A QChar is two bytes, so the fill covers size × 2 bytes. The rate is divided by the file's
      // byte count, so it lines up with the decode rates as a baseline.
      std::memset(static_cast<void*>(fresh.data()), 0x20, size_t(text.size()) * 2);
      fillRates.push_back(bytes.size() / 1e6 / (clock.nsecsElapsed() / 1e9));
    }
    std::printf(
        "round %d: WriteToStream %.0f MB/s, Utf8DecodeLenient whole %.0f MB/s, in parts "
        "%.0f MB/s; fresh-memory fill %.0f MB/s\n",
        round + 1, writeRates.back(), decodeRates.back(), pieceRates.back(), fillRates.back());
    // Flushing shows each round at once even when stdout is a pipe.
    std::fflush(stdout);
  }
  // All rates below are UTF-8 file bytes per second, in decimal megabytes.
  std::printf("text: %lld UTF-16 units, %lld bytes UTF-8 (MB/s: UTF-8 bytes per second)\n",
              (long long)text.size(), (long long)written);
  std::printf("WriteToStream 65001:          median %.0f MB/s, best %.0f MB/s\n",
              median(writeRates), best(writeRates));
  std::printf("Utf8DecodeLenient, whole:     median %.0f MB/s, best %.0f MB/s\n",
              median(decodeRates), best(decodeRates));
  std::printf("Utf8DecodeLenient, 2 MB parts: median %.0f MB/s, best %.0f MB/s\n",
              median(pieceRates), best(pieceRates));
  std::printf("fresh-memory fill (baseline):  median %.0f MB/s, best %.0f MB/s\n",
              median(fillRates), best(fillRates));
  return 0;
}
