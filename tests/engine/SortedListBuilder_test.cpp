// The sorted-list run on real files: documents in the format the build writes, cut into
// pieces in a temp folder, the list of each kind with its exact bytes, the existing documents
// of bucket 6, the captions and the progress, aborts in every phase, bad input.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <map>

#include "common/WriteToStream.h"
#include "engine/DriveLetters.h"
#include "engine/SortedListBuilder.h"
#include "engine/SplitDocumentFile.h"
#include "engine/Utf8ByteText.h"
#include "platform/classlib/ClassLib.h"
#include "platform/files/DriveMap.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"
#include "tests/support/TempFolder.h"

namespace {

struct FakeHost : SortedListRunHost {
  PhraseMode mode = PhraseMode::WordsOnly;
  bool abort = false;
  bool running = false;
  QString fallback = "unset";
  int disabled = 0;
  int minimum = -1, maximum = 100;
  std::vector<int> positions;
  QStringList captions;
  int messages = 0;
  int abortAtMessage = -1;  // sets the abort flag while this message is processed
  int maximumCalls = 0;
  std::function<void()> onMessage;
  std::vector<databasefiles::DocumentKind> enabled;

  PhraseMode phraseMode() const override { return mode; }
  bool abortRequested() const override { return abort; }
  void fallbackDriveLetterFound(const QString& letter) override { fallback = letter; }
  // A run's progress starts at 0.
  void runStarts() override {
    ++disabled;
    running = true;
    minimum = 0;
  }
  void runEnds() override { running = false; }
  // Counts every report of the total (documents past the tenth being read report it too).
  void progressOf(int done, int total) override {
    maximum = total;
    ++maximumCalls;
    positions.push_back(done);
  }
  void showProgress(const QString& text) override { captions << text; }
  void processMessages() override {
    if (++messages == abortAtMessage) abort = true;
    if (onMessage) onMessage();
  }
  int messageIntervalMs() const override { return 0; }
  void documentKindFound(databasefiles::DocumentKind kind) override { enabled.push_back(kind); }
};

struct Document {
  QString path;  // the source document's Windows path
  QString text;  // its text, lines separated by CR LF
};

// The text of a document file: per document three lines of one blank, the marker line, a
// line of "=" half the path's length, the text.
QString documentText(const std::vector<Document>& documents) {
  QString text;
  for (const Document& d : documents) {
    text += " \r\n \r\n \r\n#" + d.path + "\r\n" + QString(d.path.size() / 2, u'=') + "\r\n";
    if (!d.text.isEmpty()) text += d.text + "\r\n";
  }
  return text;
}

class SortedListRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(tmp.hostPath("Datenbank/Temp")));
    ASSERT_TRUE(QDir().mkpath(tmp.hostPath("Quellen_der_Datenbank")));
    files = sortedListFilesOf(tmp.windowsPath(), "DB");
  }
  // A source document that exists.
  QString source(const QString& name) {
    QFile file(tmp.hostPath("Quellen_der_Datenbank/" + name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return tmp.windowsPath("Quellen_der_Datenbank\\" + name);
  }
  QString missing(const QString& name) { return tmp.windowsPath("Quellen_der_Datenbank\\" + name); }
  void writeInfo(const QString& firstPath) {
    WriteToStream("PFAD_UND_ENDUNGEN= " + makeUtf8ByteText(tmp.windowsPath()) + " *.pdf    \r\n" +
                      makeUtf8ByteText(firstPath) + "\r\n",
                  files.databaseInfoFile, 65001);
  }
  QByteArray bytes(const QString& windowsPath) {
    QFile file(QString(windowsPath.mid(2)).replace('\\', '/'));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  void writeBytes(const QString& windowsPath, const QByteArray& data) {
    QFile file(QString(windowsPath.mid(2)).replace('\\', '/'));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
  }
  // Cuts the document as the panel does and runs the builder on it.
  void run(const QString& document, int64_t pieceSize = 20000000) {
    SplitDocumentFile(document, pieceSize, tmp.windowsPath());
    ErstelleNachtraeglichSortierteListen(document, files, buckets, host);
  }
  QStringList pieces() { return QDir(tmp.hostPath("Datenbank/Temp")).entryList(QDir::Files); }

  testing_support::TempFolder tmp;
  SortedListFiles files;
  PhraseBucketSet buckets;
  FakeHost host;
};

// One existing document: bucket 6 holds its marker line and a line of one blank, sorted in;
// the UTF-8 kind files "Äpfel" under its first byte's character (bucket 5).
TEST_F(SortedListRun, Utf8ListOfOneDocumentHasItsExactBytes) {
  const QString a = source("a.pdf");
  writeInfo(a);
  writeBytes(
      files.utf8Document,
      documentText({{a, QString::fromUtf8("Haus, Hof und Garten. Baum\r\nÄpfel hof")}}).toUtf8());
  run(files.utf8Document);
  const QByteArray expected =
      QString::fromUtf8("Baum\r\nGarten.\r\nHaus\r\nHof\r\nund\r\nÄpfel\r\n \r\n#" + a.toUtf8() +
                        "\r\n")
          .toUtf8();
  EXPECT_EQ(bytes(files.utf8List), expected);
  EXPECT_EQ(host.fallback, "unset");
  EXPECT_EQ(host.disabled, 1);
  EXPECT_EQ(host.minimum, 0);
  EXPECT_FALSE(host.running);
  EXPECT_EQ(host.captions, QStringList{"UTF8 1 von 1 " + a});
  EXPECT_EQ(host.enabled,
            std::vector<databasefiles::DocumentKind>{databasefiles::DocumentKind::Utf8});
  EXPECT_TRUE(pieces().isEmpty());
}

// A document deleted after the build: left out of bucket 6, the caption shows the index
// without its path, its text is still collected.
TEST_F(SortedListRun, DeletedDocumentIsLeftOutButItsTextCounts) {
  const QString a = source("a.pdf"), b = missing("b.pdf"), c = source("c.pdf");
  writeInfo(a);
  writeBytes(files.utf8Document,
             documentText({{a, "Apfel"}, {b, "Birne"}, {c, "Zitrone"}}).toUtf8());
  run(files.utf8Document);
  EXPECT_EQ(bytes(files.utf8List),
            ("Apfel\r\nBirne\r\nZitrone\r\n#" + a + "\r\n#" + c + "\r\n").toUtf8());
  EXPECT_EQ(host.captions,
            (QStringList{"UTF8 1 von 3 " + a, "UTF8 1 von 3 ", "UTF8 2 von 3 " + c}));
  EXPECT_EQ(host.maximum, 3);
}

struct KindCase {
  const char* what;
  const char* documentName;
  QByteArray documentBytes;
  const char* listName;
  QByteArray listBytes;
  std::vector<databasefiles::DocumentKind> enabled;
};
class SortedListKinds : public SortedListRun, public ::testing::WithParamInterface<KindCase> {};

// The kind by the lower-cased path, its code page, and no blank line outside the UTF-8 kind.
TEST_P(SortedListKinds, WriteTheirCodePage) {
  const KindCase& c = GetParam();
  const QString a = source("a.pdf");
  writeInfo(a);
  QByteArray document = c.documentBytes;
  document.replace("<PATH>", platform::wideToAnsi(a));
  if (document.startsWith("\xFF\xFE")) {
    const QString text = QString::fromUtf8(c.documentBytes.mid(2)).replace("<PATH>", a);
    document = encodeForCodePage(text, 1200);
  }
  const QString documentPath = tmp.windowsPath(QString("Datenbank\\") + c.documentName);
  writeBytes(documentPath, document);
  run(documentPath);
  QByteArray expected = c.listBytes;
  expected.replace("<PATH>", platform::wideToAnsi(a));
  if (expected.startsWith("\xFF\xFE"))
    expected = encodeForCodePage(QString::fromUtf8(c.listBytes.mid(2)).replace("<PATH>", a), 1200);
  EXPECT_EQ(bytes(tmp.windowsPath(QString("Datenbank\\") + c.listName)), expected) << c.what;
  EXPECT_EQ(host.enabled, c.enabled) << c.what;
}

const QByteArray kAnsiDocument =
    " \r\n \r\n \r\n#<PATH>\r\n=================================\r\n\xC4pfel Zitrone\r\n";
const QByteArray kUtf16Document =
    "\xFF\xFE \r\n \r\n \r\n#<PATH>\r\n=================================\r\n\xC3\x84pfel Zitrone "
    "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\r\n";

INSTANTIATE_TEST_SUITE_P(
    Kinds, SortedListKinds,
    ::testing::Values(KindCase{"ANSI",
                               "DB_AnsiDokument.txt",
                               kAnsiDocument,
                               "DB_Phrasen_Woerter_AnsiListe.txt",
                               "\xC4pfel\r\nZitrone\r\n#<PATH>\r\n",
                               {databasefiles::DocumentKind::Ansi}},
                      KindCase{"Unicode",
                               "DB_UnicodeDokument.txt",
                               kUtf16Document,
                               "DB_Phrasen_Woerter_UnicodeListe.txt",
                               "\xFF\xFE\xC3\x84pfel\r\nZitrone\r\n\xE2\x82\xAC\xE2\x82\xAC\xE2\x82"
                               "\xAC\r\n#<PATH>\r\n",
                               {databasefiles::DocumentKind::Unicode}},
                      KindCase{"lower-cased path",
                               "x_ANSI.txt",
                               kAnsiDocument,
                               "DB_Phrasen_Woerter_AnsiListe.txt",
                               "\xC4pfel\r\nZitrone\r\n#<PATH>\r\n",
                               {}},
                      KindCase{
                          "the last kind found chooses the file, each kind found writes in turn",
                          "DB_ansi_UTF8.txt",
                          kAnsiDocument,
                          "DB_Phrasen_Woerter_Utf8Liste.txt",
                          "\xC4\xB0"
                          "fel\r\nZitrone\r\n \r\n#<PATH>\r\n",
                          {}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(SortedListRun, NoKindInThePathWritesNoList) {
  const QString a = source("a.pdf");
  writeInfo(a);
  const QString document = tmp.windowsPath("Datenbank\\DB_Dokument.txt");
  writeBytes(document, documentText({{a, "Apfel"}}).toUtf8());
  run(document);
  EXPECT_EQ(host.captions, QStringList{"1 von 1 " + a});
  EXPECT_TRUE(QDir(tmp.hostPath("Datenbank")).entryList({"*Liste*"}).isEmpty());
}

// A UTF-16 document cut into pieces of which only the first carries the mark gives the list
// of the whole document read at once, in either byte order (the cut falls after a line here,
// so that no word is cut).
TEST_F(SortedListRun, LaterUtf16PiecesReadInTheFirstPiecesByteOrder) {
  const QString a = source("a.pdf");
  writeInfo(a);
  const QString first = documentText({{a, QString::fromUtf8("Äpfel und Birnen")}});
  const QString text = first + QString::fromUtf8("Öl und Essig\r\nÜberall Grüße\r\n");
  const int64_t cut = 2 + 2 * first.size();
  for (const bool bigEndian : {false, true}) {
    QByteArray document = encodeForCodePage(text, 1200);
    if (bigEndian)
      for (qsizetype i = 0; i + 1 < document.size(); i += 2)
        std::swap(document[i], document[i + 1]);
    writeBytes(files.unicodeDocument, document);
    buckets = PhraseBucketSet();
    run(files.unicodeDocument, 20000000);
    const QByteArray whole = bytes(files.unicodeList);
    buckets = PhraseBucketSet();
    run(files.unicodeDocument, cut);
    EXPECT_EQ(bytes(files.unicodeList), whole) << "big-endian " << bigEndian;
    EXPECT_TRUE(whole.contains(encodeForCodePage(QString::fromUtf8("Überall\r\n"), 1200).mid(2)))
        << "big-endian " << bigEndian;
  }
}

// The step the abort is seen in decides what stays: never a list, the earlier one untouched.
enum class Phase { Pass1Piece1, Pass1Piece2, Pass2Piece1, Pass2Piece2 };
struct AbortCase {
  const char* what;
  Phase phase;
  int piecesLeft;
  int maximumCalls;  // pass 1 sets the maximum after each piece, also after a stopped one
  bool running;      // an abort seen after the last piece's lines leaves it to the panel's timer
};
class SortedListAbort : public SortedListRun, public ::testing::WithParamInterface<AbortCase> {};
TEST_P(SortedListAbort, WritesNoListAndKeepsTheEarlierOne) {
  const AbortCase& c = GetParam();
  const QString a = source("a.pdf");
  writeInfo(a);
  const QByteArray document = documentText({{a, "Apfel Birne\r\nZitrone Quitte"}}).toUtf8();
  writeBytes(files.utf8Document, document);
  const int64_t half = (document.size() + 1) / 2;
  // A complete run tells which message falls into which phase: pass 1 has set the progress
  // maximum once per piece read; pass 2 deletes each piece after its lines.
  std::map<Phase, int> firstMessage;
  {
    FakeHost counter;
    counter.onMessage = [&] {
      const int left = int(pieces().size());
      const Phase phase = counter.maximumCalls == 0   ? Phase::Pass1Piece1
                          : counter.maximumCalls == 1 ? Phase::Pass1Piece2
                          : left == 2                 ? Phase::Pass2Piece1
                                                      : Phase::Pass2Piece2;
      firstMessage.emplace(phase, counter.messages);
    };
    PhraseBucketSet scratch;
    SortedListFiles elsewhere = files;
    elsewhere.utf8List = tmp.windowsPath("count.txt");
    SplitDocumentFile(files.utf8Document, half, tmp.windowsPath());
    ErstelleNachtraeglichSortierteListen(files.utf8Document, elsewhere, scratch, counter);
  }
  ASSERT_EQ(firstMessage.size(), 4u);
  writeBytes(files.utf8List, "earlier list\r\n");
  host.abortAtMessage = firstMessage[c.phase];
  run(files.utf8Document, half);
  EXPECT_EQ(bytes(files.utf8List), "earlier list\r\n") << c.what;
  EXPECT_EQ(host.running, c.running) << c.what;
  EXPECT_EQ(pieces().size(), c.piecesLeft) << c.what;
  EXPECT_TRUE(host.enabled.empty()) << c.what;
  EXPECT_EQ(host.maximumCalls, c.maximumCalls) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Phases, SortedListAbort,
    ::testing::Values(AbortCase{"pass 1, first piece", Phase::Pass1Piece1, 2, 1, false},
                      AbortCase{"pass 1, second piece", Phase::Pass1Piece2, 2, 2, false},
                      AbortCase{"pass 2, first piece", Phase::Pass2Piece1, 1, 2, false},
                      AbortCase{"pass 2, second piece", Phase::Pass2Piece2, 0, 2, true}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// An abort seen only by the message step before the writes: nothing is written, the pieces
// are gone, and the panel's timer ends the running state.
TEST_F(SortedListRun, AbortBeforeTheWrite) {
  const QString a = source("a.pdf");
  writeInfo(a);
  writeBytes(files.utf8Document, documentText({{a, "Apfel Birne"}}).toUtf8());
  writeBytes(files.utf8List, "earlier list\r\n");
  FakeHost counter;
  SplitDocumentFile(files.utf8Document, 20000000, tmp.windowsPath());
  {
    PhraseBucketSet scratch;
    SortedListFiles elsewhere = files;
    elsewhere.utf8List = tmp.windowsPath("count.txt");
    ErstelleNachtraeglichSortierteListen(files.utf8Document, elsewhere, scratch, counter);
  }
  // The complete run let messages through `counter.messages` times: the last but one is the
  // step before the writes (the last follows the UTF-8 write).
  SplitDocumentFile(files.utf8Document, 20000000, tmp.windowsPath());
  host.abortAtMessage = counter.messages - 1;
  ErstelleNachtraeglichSortierteListen(files.utf8Document, files, buckets, host);
  EXPECT_EQ(bytes(files.utf8List), "earlier list\r\n");
  EXPECT_TRUE(host.running);
  EXPECT_TRUE(pieces().isEmpty());
}

// With "_ansi" and "_utf8" in the path the ANSI form is written first; an abort seen after
// that write leaves it, without the UTF-8 form and without the load buttons.
TEST_F(SortedListRun, AbortBetweenTheWrites) {
  const QString a = source("a.pdf");
  writeInfo(a);
  const QString document = tmp.windowsPath("Datenbank\\DB_ansi_utf8.txt");
  writeBytes(document, documentText({{a, "Apfel"}}).toUtf8());
  FakeHost counter;
  SplitDocumentFile(document, 20000000, tmp.windowsPath());
  {
    PhraseBucketSet scratch;
    ErstelleNachtraeglichSortierteListen(document, files, scratch, counter);
  }
  SplitDocumentFile(document, 20000000, tmp.windowsPath());
  host.abortAtMessage = counter.messages - 1;
  ErstelleNachtraeglichSortierteListen(document, files, buckets, host);
  EXPECT_EQ(bytes(files.utf8List), ("Apfel\r\n#" + a + "\r\n").toUtf8());
  EXPECT_TRUE(host.enabled.empty());
}

// A list that cannot be created: the file stream's error reaches the caller, the earlier
// state of the folder stays, and the run does not stay marked as running.
TEST_F(SortedListRun, ListThatCannotBeWrittenRaisesTheError) {
  const QString a = source("a.pdf");
  writeInfo(a);
  writeBytes(files.utf8Document, documentText({{a, "Apfel"}}).toUtf8());
  ASSERT_TRUE(QDir().mkpath(tmp.hostPath("Datenbank/DB_Phrasen_Woerter_Utf8Liste.txt")));
  try {
    run(files.utf8Document);
    FAIL() << "no error";
  } catch (const platform::VclError& error) {
    EXPECT_EQ(error.message(), "Datei " + files.utf8List + " kann nicht erstellt werden");
  }
  EXPECT_FALSE(host.running);
}

// The drive letter of the run: the first indexed path's letter when that file exists, else
// the letter under which the information file exists elsewhere (none here).
TEST_F(SortedListRun, DriveLetterFallsBackWhenTheFirstPathIsGone) {
  const QString a = source("a.pdf");
  writeInfo(missing("weg.pdf"));
  writeBytes(files.utf8Document, documentText({{a, "Apfel"}}).toUtf8());
  run(files.utf8Document);
  EXPECT_EQ(host.fallback, "");
  // With an empty letter the marker filter looks for "#:\", so the marker line of the
  // document, having gone to bucket 6, is not filed as text either.
  EXPECT_EQ(bytes(files.utf8List), ("Apfel\r\n \r\n#" + a + "\r\n").toUtf8());
  EXPECT_EQ(ReadFirstIndexedPath(tmp.windowsPath("Datenbank\\nichts.dat")), "");
  EXPECT_EQ(ReadFirstIndexedPath(files.databaseInfoFile), missing("weg.pdf"));
  EXPECT_EQ(FindDriveLetterOfFile(files.databaseInfoFile, platform::FileExists), "");
}

// The information file found at the same path on other drives: the last of A, B, D to Z
// gives the run's letter. Marker lines of any drive count as document starts; those whose
// file is missing are neither listed nor filed as text.
TEST_F(SortedListRun, DriveLetterOfTheInformationFileOnAnotherDrive) {
  const QString a = source("a.pdf");
  writeInfo(missing("weg.pdf"));
  const QString relative = QString(files.databaseInfoFile.mid(3)).replace('\\', '/');
  for (const char* letter : {"E", "G"}) {
    const QString root = tmp.hostPath(QString("Laufwerk_") + letter);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(root + "/" + relative).path()));
    ASSERT_TRUE(QFile::copy(tmp.hostPath("Datenbank/DB.dat"), root + "/" + relative));
    platform::DriveMap::setEntry({QChar(letter[0]), root, {}});
  }
  EXPECT_EQ(FindDriveLetterOfFile(files.databaseInfoFile, platform::FileExists), "G");
  writeBytes(files.utf8Document,
             documentText({{a, "Apfel\r\n#G:\\Ordner zwei drei\r\n#E:\\Ordner vier"}}).toUtf8());
  host.mode = PhraseMode::PhrasesOnly;
  run(files.utf8Document);
  EXPECT_EQ(host.fallback, "G");
  EXPECT_EQ(bytes(files.utf8List), (" \r\n#" + a + "\r\n").toUtf8());
  EXPECT_EQ(host.maximum, 3);
  EXPECT_EQ(host.captions.last(), "UTF8 1 von 3 ");
  platform::DriveMap::setEntry({QChar('E'), tmp.hostPath("nirgends"), {}});
  platform::DriveMap::setEntry({QChar('G'), tmp.hostPath("nirgends"), {}});
}

// Bad input never crashes the run and loses no line of the list.
TEST_F(SortedListRun, BadInput) {
  const QString a = source("a.pdf");
  writeInfo(a);
  struct Bad {
    const char* what;
    QByteArray document;
    QByteArray list;
  };
  const QByteArray megaWord = "<" + QByteArray(1 << 20, 'w');
  const Bad cases[] = {
      {"no marker lines", "Apfel Birne\r\nZitrone", "Apfel\r\nBirne\r\nZitrone\r\n"},
      {"only marker lines", ("#" + a + "\r\n#" + a + "\r\n").toUtf8(),
       (" \r\n#" + a + "\r\n").toUtf8()},
      {"NUL bytes", QByteArray("Wort\0Zweite", 11), "Wort\r\nZweite\r\n"},
      {"invalid UTF-8 keeps its line break", "ab\xC3\r\nzz\xFF\xFE\xE2\x82",
       "ab\xEF\xBF\xBD\r\n"
       "zz\xEF\xBF\xBD\r\n"},
      {"a word of 1 MB", megaWord + " Apfel", "Apfel\r\n" + megaWord + "\r\n"},
  };
  for (const Bad& c : cases) {
    writeBytes(files.utf8Document, c.document);
    buckets = PhraseBucketSet();
    run(files.utf8Document);
    const QByteArray list = bytes(files.utf8List);
    EXPECT_EQ(list.left(200), c.list.left(200)) << c.what;
    EXPECT_EQ(list.size(), c.list.size()) << c.what;
  }
}

// A line of 50 MB without a break, cut into three pieces.
TEST_F(SortedListRun, HugeLineWithoutBreak) {
  const QString a = source("a.pdf");
  writeInfo(a);
  QByteArray line(50'000'000, 'x');
  for (qsizetype i = 1000; i < line.size(); i += 1000) line[i] = ' ';
  writeBytes(files.utf8Document, "Anfang " + line + " Ende");
  host.mode = PhraseMode::WordsAndPhrases;
  run(files.utf8Document);
  // The words of 999 characters are too long; each piece's part of the line is one phrase.
  const QByteArray list = bytes(files.utf8List);
  EXPECT_EQ(list.count("\r\n"), 6);
  EXPECT_TRUE(list.contains("\r\nxxxxxxx\r\n")) << "the first word of the later pieces";
  EXPECT_TRUE(list.startsWith("Anfang\r\nAnfang x")) << list.left(20).toStdString();
  EXPECT_TRUE(list.contains("\r\nEnde\r\n"));
  EXPECT_EQ(list.size(), 50'000'012 + 6 + 4 + 7 + 6 * 2);
}

}  // namespace
