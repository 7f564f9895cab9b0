// Fills a folder (an ntfs-3g mount) with a tree of N empty files as real drives hold them:
// nested folders of 10 to 200 files, names of German and English words, some with umlauts.
// Usage: koridex_tree ROOT N [SEED]
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <random>
#include <vector>

namespace {

const char* const kWords[] = {
    "Bericht", "Rechnung", "Angebot", "Vertrag",  "Protokoll", "Übersicht", "Änderung", "Prüfung",
    "Straße",  "Größe",    "Bücher",  "Müller",   "Schröder",  "Grüße",     "Lösung",   "Jahr",
    "Kunde",   "Projekt",  "Entwurf", "Archiv",   "Steuer",    "Urlaub",    "Fotos",    "Vorlage",
    "Brief",   "Antrag",   "Zeugnis", "Handbuch", "Anleitung", "Notizen",   "report",   "invoice",
    "draft",   "final",    "scan",    "notes",    "summary",   "budget",    "meeting",  "backup",
    "photo",   "manual",   "letter",  "minutes",  "plan",      "review",    "data",     "export",
    "import",  "version"};
const char* const kExtensions[] = {".pdf", ".pdf", ".pdf", ".docx", ".txt", ".jpg", ".xlsx"};

template <typename Random>
QString word(Random& random) {
  return QString::fromUtf8(kWords[random() % std::size(kWords)]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ROOT N [SEED]\n", argv[0]);
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  const long total = std::atol(argv[2]);
  std::mt19937 random(argc > 3 ? unsigned(std::atol(argv[3])) : 1u);
  long made = 0, folders = 0;
  std::vector<QString> stack{root};
  while (made < total) {
    // A new folder one to four levels below the root, under a recent one.
    const int depth = 1 + int(random() % 4);
    QString parent = stack[std::min(stack.size() - 1, size_t(random() % stack.size()))];
    if (QString(parent).remove(root).count('/') >= depth) parent = root;
    const QString folder = parent + "/" + word(random) + " " +
                           QString::number(1990 + random() % 36) + "_" + QString::number(folders++);
    if (!QDir().mkdir(folder)) {
      std::perror("mkdir");
      return 1;
    }
    stack.push_back(folder);
    if (stack.size() > 64) stack.erase(stack.begin() + 1);
    const long files = std::min<long>(10 + random() % 191, total - made);
    for (long i = 0; i < files; ++i) {
      const QString name = word(random) + "_" + word(random) + "_" + QString::number(made) +
                           kExtensions[random() % std::size(kExtensions)];
      QFile file(folder + "/" + name);
      if (!file.open(QIODevice::WriteOnly)) {
        std::perror("create");
        return 1;
      }
      ++made;
    }
    if (folders % 500 == 0) std::fprintf(stderr, "\r%ld files", made);
  }
  std::fprintf(stderr, "\r%ld files in %ld folders\n", made, folders);
  return 0;
}
