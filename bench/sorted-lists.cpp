// Benchmark of the sorted word and phrase list run (by hand, not a test):
//   sorted-lists generate FILE [MB]    writes a German UTF-8 document in the build's format
//   sorted-lists run FILE MODE FOLDER  cuts FILE into pieces in FOLDER and builds its list;
//                                      MODE "words" or "both"; prints seconds and peak memory
// bench/sorted-lists-bench.sh runs both modes beside the tr | sort -u -f pipeline.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <random>

#include "engine/SortedListBuilder.h"
#include "engine/SplitDocumentFile.h"
#include "platform/files/DriveMap.h"

namespace {

// Syllables of German words, umlauts and ß included, so that about a million distinct words
// come out of three to five of them.
const char* const kSyllables[] = {
    "ab",   "an",   "auf",    "aus",  "bau",  "be",   "ber", "blu", "bür", "da",   "de",
    "der",  "dorf", "ein",    "er",   "fa",   "feld", "för", "ge",  "gen", "gra",  "grü",
    "ha",   "hau",  "hei",    "hof",  "ka",   "kir",  "kö",  "la",  "lä",  "lich", "ma",
    "mer",  "mü",   "na",     "ne",   "nung", "ob",   "ö",   "pa",  "pro", "ra",   "re",
    "rung", "sa",   "schaft", "schu", "se",   "stra", "ße",  "ta",  "te",  "ter",  "tum",
    "ü",    "über", "um",     "un",   "ver",  "wa",   "wei", "zu",  "zwi", "ä",    "keit"};
const char* const kCommon[] = {"der",  "die",    "das",    "und",      "ist",   "nicht",  "ein",
                               "eine", "zu",     "den",    "von",      "mit",   "sich",   "des",
                               "auf",  "für",    "im",     "dem",      "wurde", "werden", "hat",
                               "über", "Straße", "größer", "Übersicht"};

int generate(const QString& path, int megabytes) {
  std::mt19937 random(5);
  std::vector<std::string> vocabulary;
  const size_t nSyllables = sizeof(kSyllables) / sizeof(*kSyllables);
  vocabulary.reserve(1 << 20);
  for (int i = 0; i < (1 << 20); ++i) {
    std::string word;
    const int parts = 3 + int(random() % 3);
    for (int k = 0; k < parts; ++k) word += kSyllables[random() % nSyllables];
    if (random() % 3 == 0) word[0] = char(std::toupper(static_cast<unsigned char>(word[0])));
    vocabulary.push_back(word);
  }
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return 1;
  const int64_t target = int64_t(megabytes) * 1000000;
  int64_t written = 0;
  int document = 0;
  std::string text;
  while (written < target) {
    const std::string marker = "C:\\Bench\\Akten\\Dokument_" + std::to_string(++document) + ".pdf";
    text = " \r\n \r\n \r\n#" + marker + "\r\n" + std::string(marker.size() / 2, '=') + "\r\n";
    for (int line = 0; line < 1500; ++line) {
      std::string row;
      const int words = 6 + int(random() % 8);
      for (int w = 0; w < words; ++w) {
        if (w) row += random() % 9 == 0 ? ", " : " ";
        row += random() % 2 ? std::string(kCommon[random() % (sizeof(kCommon) / sizeof(*kCommon))])
                            : vocabulary[random() % vocabulary.size()];
      }
      row += random() % 3 == 0 ? ".\r\n" : "\r\n";
      text += row;
    }
    text += "\x0C\r\n";
    out.write(text.data(), qsizetype(text.size()));
    written += int64_t(text.size());
  }
  std::printf("%lld bytes, %d documents\n", static_cast<long long>(written), document);
  return 0;
}

struct BenchHost : SortedListRunHost {
  PhraseMode mode;
  int messages = 0;
  explicit BenchHost(PhraseMode m) : mode(m) {}
  PhraseMode phraseMode() const override { return mode; }
  bool abortRequested() const override { return false; }
  void fallbackDriveLetterFound(const QString&) override {}
  void runStarts() override {}
  void runEnds() override {}
  void progressOf(int, int) override {}
  void showProgress(const QString&) override {}
  void processMessages() override {
    ++messages;
    QCoreApplication::processEvents();
  }
  void documentKindFound(databasefiles::DocumentKind) override {}
};

int runList(const QString& hostDocument, const QString& mode, const QString& hostFolder) {
  QDir().mkpath(hostFolder + "/Datenbank/Temp");
  const QString document =
      platform::DriveMap::toWindowsPath(QFileInfo(hostDocument).absoluteFilePath());
  const QString base =
      platform::DriveMap::toWindowsPath(QFileInfo(hostFolder).absoluteFilePath()) + "\\";
  SortedListFiles files = sortedListFilesOf(base, "Bench");
  files.utf8Document = document;
  BenchHost host(mode == "both" ? PhraseMode::WordsAndPhrases : PhraseMode::WordsOnly);
  PhraseBucketSet buckets;
  QElapsedTimer clock;
  clock.start();
  // The kind is taken from the name the run is given, as the panel gives the document's path.
  SplitDocumentFile(document, 20000000, base);
  const qint64 split = clock.elapsed();
  ErstelleNachtraeglichSortierteListen(base + "Datenbank\\Bench_UTF8Dokument.txt", files, buckets,
                                       host);
  const qint64 total = clock.elapsed();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("mode %s: %.2f s (split %.2f s), peak %ld MB, %d message rounds, list %lld bytes\n",
              qPrintable(mode), total / 1000.0, split / 1000.0, usage.ru_maxrss / 1024,
              host.messages,
              static_cast<long long>(
                  QFileInfo(hostFolder + "/Datenbank/Bench_Phrasen_Woerter_Utf8Liste.txt").size()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() >= 3 && args[1] == "generate")
    return generate(args[2], args.size() > 3 ? args[3].toInt() : 100);
  if (args.size() >= 5 && args[1] == "run") return runList(args[2], args[3], args[4]);
  std::fprintf(stderr, "usage: sorted-lists generate FILE [MB] | run FILE words|both FOLDER\n");
  return 2;
}
