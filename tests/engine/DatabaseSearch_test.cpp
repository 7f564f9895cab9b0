// The database search over real document files: the alternating term / document-start scan,
// one entry per document with its path and snippet, the kinds in order.
#include "engine/DatabaseSearch.h"
#include "search/FindStepBoxes.h"
#include "search/SearchRunRules.h"

#include <random>

#include <gtest/gtest.h>
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>

#include "app/CurrentTitlePositions.h"
#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "common/WriteToStream.h"
#include "engine/ResultPages.h"
#include "engine/SearchHits.h"
#include "engine/StreamSearch.h"
#include "engine/TitlePositions.h"
#include "engine/Utf8ByteText.h"
#include "platform/classlib/Dialogs.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"
#include "tests/support/TempFolder.h"
#include "viewer/BinHexModel.h"

using namespace databasesearch;

namespace {

struct FakeSearchHost : DatabaseSearchHost {
  QString text;
  bool cs = false, whole = false;
  bool unicode = false, bigEndian = false;
  int disables = 0;
  void findStepStarts() override { ++disables; }
  void findStepFailed(const FindStepFailure& failure) override {
    searchwindow::showFindStepFailure(failure);
  }
  // The window's boxes chkUnicode and chkUnicodeBE follow the UTF-8 and the UTF-16 kind.
  void documentScanStarts(DocumentKind kind, const QString&) override {
    if (kind == DocumentKind::Ansi) return;
    unicode = kind == DocumentKind::Unicode;
    bigEndian = false;
  }
  bool unicodeBigEndian() const override { return bigEndian; }
};

struct ScanHost : TitleScanHost {
  void findStepFailed(const FindStepFailure& failure) override {
    searchwindow::showFindStepFailure(failure);
  }
  bool caseSensitive() const override { return false; }
};

// The owner's own options: counts how often the stream search asks it.
struct CountingContext : StreamSearchContext {
  explicit CountingContext(int& asked) : asked_(asked) {}
  bool caseSensitive() const override { return ++asked_, false; }
  bool wholeWords() const override { return false; }
  bool searchModeActive() const override { return false; }
  QString streamSearchText() const override { return {}; }
  QString documentMarkerPrefix() const override { return {}; }
  int& asked_;
};

class DatabaseSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir(folder.hostPath()).mkpath("Datenbank");
    QDir(folder.hostPath()).mkpath(u"Docs/Müll"_qs);
    MainModuleState& main = mainModuleState();
    main.BaseFolder = folder.windowsPath();
    main.CurrentDatabaseName = "Probe";
    WriteToStream(
        "PFAD_UND_ENDUNGEN= " + makeUtf8ByteText(folder.windowsPath("Docs")) + " *.pdf    \r\n",
        folder.windowsPath("Datenbank\\Probe.dat"), 65001);
    SearchModuleState& state = searchModuleState();
    state.DocumentMarkerPrefix = "#C:\\";
    state.FallbackDriveLetter = "C";
    state.Utf8DocumentShown = true;
  }
  void TearDown() override {
    SearchModuleState& state = searchModuleState();
    state.SearchModeActive = false;
    state.StreamSearchText.clear();
    state.Utf8DocumentShown = false;
  }
  // A source document that exists, and its marker block as the build writes it.
  QString document(const QString& name) {
    QFile pdf(folder.hostPath(u"Docs/Müll/"_qs + name));
    EXPECT_TRUE(pdf.open(QIODevice::WriteOnly));
    return folder.windowsPath(u"Docs\\Müll\\"_qs + name);
  }
  static QByteArray markerBlock(const QString& path) {
    return " \r\n \r\n \r\n#" + path.toUtf8() + "\r\n" + QByteArray(path.size() / 2, '=') + "\r\n";
  }
  void writeUtf8Database(const QByteArray& bytes) {
    QFile file(folder.hostPath("Datenbank/Probe_UTF8Dokument.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    TKvStreamSearch search;
    ScanHost scanHost;
    TitlePositionsScan(scanHost, search, currentTitleScanState()).scanTitlePositions();
  }
  // The ANSI and the UTF-16 document file with their title files (one document each, its
  // marker line at titleOffset units).
  void writeAnsiDatabase(const QString& text, int titleOffset, const QString& path) {
    QFile file(folder.hostPath("Datenbank/Probe_AnsiDokument.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(platform::wideToAnsi(text));
    file.close();
    WriteToStream(QString::number(titleOffset) + " #" + makeUtf8ByteText(path) + "\r\n",
                  folder.windowsPath("Datenbank\\Probe_Ansi_TitelPositionen.txt"), 65001);
  }
  void writeUnicodeDatabase(const QString& text, int titleOffset, const QString& path) {
    QFile file(folder.hostPath("Datenbank/Probe_UnicodeDokument.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    file.close();
    WriteToStream(QString::number(2 * titleOffset) + " #" + makeUtf8ByteText(path) + "\r\n",
                  folder.windowsPath("Datenbank\\Probe_Unicode_TitelPositionen.txt"), 65001);
  }
  // What the search window hands a run: the host's text and options, the module's state.
  DatabaseSearchQuery query() const {
    const SearchModuleState& state = searchModuleState();
    return searchrun::databaseSearchQuery(host.text, host.cs, host.whole,
                                          state.DocumentMarkerPrefix, state.FallbackDriveLetter);
  }
  DatabaseSearchOutcome run(const QString& text) {
    host.text = text;
    TKvStreamSearch search;
    DatabaseSearchRun runner(host, search,
                             databasefiles::DatabaseFiles(folder.windowsPath(), "Probe"), query(),
                             mainModuleState().TitlePositionsList);
    runner.searchAllKinds();
    search.FreeStream();
    return runner.outcome;
  }
  testing_support::TempFolder folder;
  platform::DialogScript dialogs;
  FakeSearchHost host;
};

}  // namespace

TEST_F(DatabaseSearch, OneEntryPerDocumentFromItsFirstOccurrence) {
  const QString a = document("Erster.pdf"), b = document(u"Zweiter Müller.pdf"_qs),
                c = document("Dritter.pdf");
  writeUtf8Database(markerBlock(a) + "Der Plan eins.\r\nNoch ein Plan.\r\n" + markerBlock(b) +
                    "Nichts hier.\r\n" + markerBlock(c) +
                    "Am Ende der Pl\xC3\xA4"
                    "ne Plan.\r\n");
  const DatabaseSearchOutcome outcome = run("Plan");
  ASSERT_EQ(outcome.ResultList.size(), 2) << outcome.ResultList.join('\n').toStdString();
  // The further lines are sought two past the snippet's length from the hit: here a blank line
  // of the next marker block, and past the end of the file nothing.
  EXPECT_EQ(decodeUtf8ByteText(outcome.ResultList[0]),
            a + "##text##Der Plan eins. Noch ein Plan.  <br>");
  EXPECT_EQ(decodeUtf8ByteText(outcome.ResultList[1]),
            c + u"##text##Am Ende der Pläne Plan.  <br>"_qs);
  EXPECT_FALSE(outcome.NoUtf8Hit);
  EXPECT_TRUE(outcome.NoAnsiHit);
  EXPECT_TRUE(dialogs.texts().isEmpty());
  EXPECT_FALSE(searchModuleState().CurrentKindUtf8);
}

TEST_F(DatabaseSearch, AHitFarIntoTheFileGetsTheLineAroundIt) {
  const QString a = document("Gross.pdf"), b = document("Spaet.pdf");
  QByteArray filler;
  for (int i = 0; i < 120000; ++i) filler += "Zeile " + QByteArray::number(i) + " ohne Wort\r\n";
  ASSERT_GT(filler.size(), 2 << 20);  // well beyond the viewer's first window
  writeUtf8Database(markerBlock(a) + filler + "Hier steht Zielwort am Ende.\r\n" + markerBlock(b) +
                    "zielwort\r\n");
  const DatabaseSearchOutcome outcome = run("Zielwort");
  ASSERT_EQ(outcome.ResultList.size(), 2);
  EXPECT_EQ(
      decodeUtf8ByteText(outcome.ResultList[0]),
      a + "##text##Hier steht Zielwort am Ende. #" + b + " " + QString(b.size() / 2, '=') + "<br>");
  EXPECT_TRUE(decodeUtf8ByteText(outcome.ResultList[1]).startsWith(b + "##text##zielwort"));
}

TEST_F(DatabaseSearch, DocumentsThatMovedAndATextWithoutMarkers) {
  // The title file names a document that is gone; the path rule gives its substitute.
  writeUtf8Database(markerBlock("C:\\weg\\Alt.pdf") + "Plan hier\r\n");
  const DatabaseSearchOutcome moved = run("Plan");
  ASSERT_EQ(moved.ResultList.size(), 1);
  EXPECT_TRUE(moved.ResultList[0].startsWith("Existiert nicht! C:\\weg\\Alt.pdf##text##Plan hier"));
  // No marker at all: the hit has no title line.
  writeUtf8Database("Nur Text mit Plan ohne Kopf\r\n");
  const DatabaseSearchOutcome bare = run("Plan");
  ASSERT_EQ(bare.ResultList.size(), 1);
  EXPECT_TRUE(bare.ResultList[0].startsWith("Existiert nicht! C##text##Nur Text mit Plan"));
}

TEST_F(DatabaseSearch, KindsInOrderWithTheirTermForms) {
  // An ANSI document (umlauts as 1252 bytes) and a UTF-16 one; their title files by hand.
  const QString a = document("Ansi.pdf"), u = document("Wide.pdf");
  writeAnsiDatabase(u" \r\n \r\n \r\n#"_qs + a + u"\r\n==\r\nDer Bär.\r\n"_qs, 9, a);
  writeUnicodeDatabase(u" \r\n \r\n \r\n#"_qs + u + u"\r\n==\r\nDer große Bär.\r\n"_qs, 9, u);
  const DatabaseSearchOutcome outcome = run(u"bär"_qs);
  ASSERT_EQ(outcome.ResultList.size(), 2) << outcome.ResultList.join('\n').toStdString();
  EXPECT_EQ(decodeUtf8ByteText(outcome.ResultList[0]), a + u"##text##Der Bär.  <br>"_qs);
  EXPECT_EQ(decodeUtf8ByteText(outcome.ResultList[1]), u + u"##text##Der große Bär.  <br>"_qs);
  EXPECT_TRUE(host.unicode);  // the UTF-16 kind ticks chkUnicode
}

// A snippet shorter than 150 units grows by the lines found two units past its length from the
// hit; an ANSI and a UTF-16 document with the same text give the same snippet, the UTF-16 one
// stepping two bytes per unit.
struct GrowthCase {
  const char* name;
  QString term;
  QString snippet;
};
void PrintTo(const GrowthCase& c, std::ostream* os) {
  *os << c.name;
}
class SnippetGrowth : public DatabaseSearch, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(SnippetGrowth, SameLinesInAnsiAndUtf16Documents) {
  // The marker line at unit 9, its "=" line at 30, the text from 41 on.
  const QString path = u"C:\\Akte Zürich.pdf"_qs;
  const QString text = u" \r\n \r\n \r\n#"_qs + path + u"\r\n=========\r\n"_qs +
                       u"Frau MÜLLER kommt\r\nzum Termin am Montag.\r\n"
                       u"Danach folgt nichts mehr.\r\n"_qs;
  writeAnsiDatabase(text, 9, path);
  writeUnicodeDatabase(text, 9, path);
  const DatabaseSearchOutcome outcome = run(GetParam().term);
  const QString entry = u"Existiert nicht! "_qs + path + "##text##" + GetParam().snippet + "<br>";
  ASSERT_EQ(outcome.ResultList.size(), 2) << outcome.ResultList.join('\n').toStdString();
  EXPECT_EQ(decodeUtf8ByteText(outcome.ResultList[0]), entry) << "ANSI";
  EXPECT_EQ(decodeUtf8ByteText(outcome.ResultList[1]), entry) << "UTF-16";
  EXPECT_TRUE(host.unicode);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SnippetGrowth,
    ::testing::Values(
        // Hit at 46 in a line of 17: the next lines at 46 + 19 and 46 + 41.
        GrowthCase{"HitInsideALine", u"müller"_qs,
                   u"Frau MÜLLER kommt zum Termin am Montag. Danach folgt nichts mehr."_qs},
        // Hit at 13 in the marker line of 19: the "=" line at 34, the text at 44.
        GrowthCase{"HitInTheMarkerLine", u"akte"_qs,
                   u"#C:\\Akte Zürich.pdf ========= Frau MÜLLER kommt"_qs},
        // Hit at 60, the start of a line of 21: the next line at 83, then its line break at 109,
        // which stands as a blank.
        GrowthCase{"HitAtALineStart", u"zum termin"_qs,
                   u"zum Termin am Montag. Danach folgt nichts mehr.  "_qs}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatabaseSearch, ADocumentFileThatCannotBeOpenedIsReported) {
  QFile file(folder.hostPath("Datenbank/Probe_UTF8Dokument.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("Plan\r\n");
  file.close();
  // Another handle of ours denies all sharing: every open of the file fails.
  platform::WinFile holder;
  ASSERT_TRUE(holder.open(folder.windowsPath("Datenbank\\Probe_UTF8Dokument.txt"),
                          platform::Access::ReadWrite, platform::ShareNone,
                          platform::Disposition::OpenExisting));
  const DatabaseSearchOutcome outcome = run("Plan");
  EXPECT_TRUE(outcome.ResultList.isEmpty());
  EXPECT_TRUE(dialogs.texts().join('\n').contains(
      folder.windowsPath("Datenbank\\Probe_UTF8Dokument.txt kann nicht geöffnet werden.")))
      << dialogs.texts().join('\n').toStdString();
}

namespace {

struct PlainPageHost : resultpages::ResultPageHost {
  QStringList pages;
  bool searchCancelled() override { return false; }
  void pageDone() override {}
  void writePage(const QString& text, const QString&) override { pages.append(text); }
  void startBrowser(const QString&) override {}
};

}  // namespace

TEST_F(DatabaseSearch, GarbageAndAHostileSearchTextGivePagesOfTextOnly) {
  // Random bytes around the documents' texts, and a search text of markup, references,
  // "%", "#" and characters outside 1252.
  const QString term = u"<b>&amp;\"%#€Ω"_qs;
  std::mt19937 random(9);
  auto garbage = [&](int size) {
    QByteArray bytes(size, '\0');
    for (char& b : bytes) b = char(random());
    return bytes;
  };
  QByteArray bytes;
  for (int d = 0; d < 30; ++d)
    bytes += markerBlock(document(QString("d%1.pdf").arg(d))) + garbage(3000) + " " +
             term.toUtf8() + " " + garbage(3000) + "\r\n";
  writeUtf8Database(bytes);
  const DatabaseSearchOutcome outcome = run(term);
  EXPECT_GE(outcome.ResultList.size(), 25);  // a marker can drown in the garbage
  PlainPageHost pages;
  searchhits::handOverInPages(
      outcome.ResultList, [&](const QStringList& entries, int hitCount, int pageNumber, bool more) {
        resultpages::ResultPageInput in;
        in.entries = decodedEntries(entries);
        in.searchText = term;
        in.hitCount = hitCount;
        in.resultPageNumber = pageNumber;
        in.morePagesFollow = more;
        in.databaseName = "Probe";
        in.baseFolder = folder.windowsPath();
        resultpages::writeResultPage(in, pages);
      });
  ASSERT_EQ(pages.pages.size(), 2);
  int marked = 0;
  for (const QString& text : pages.pages) {
    const QStringList lines = text.split("\r\n");
    for (qsizetype i = 9; i < lines.size(); ++i) {
      if (!lines[i].startsWith("<font color=\"#000000\">in: ")) continue;
      // Every entry line is one line ending in its breaks, and what is left after taking out
      // the page's own markup holds no "<": the garbage and the search text are text.
      EXPECT_TRUE(lines[i].endsWith("<br><br><br>"));
      QString rest = lines[i];
      for (const char* markup : {"<font color=\"#000000\">", "<font color=\"#000080\">",
                                 "<a href=", "</a>", "<b>", "</b>", "<br>"})
        rest.remove(QString::fromLatin1(markup));
      EXPECT_FALSE(rest.contains('<')) << lines[i].toStdString();
      // A garbage byte may take the term's first characters into its sequence when decoded;
      // where the term survives, it is marked once.
      EXPECT_LE(lines[i].count("<b>"), 1) << lines[i].toStdString();
      if (lines[i].contains(u"<b>&lt;b&gt;&amp;amp;&quot;%#€Ω</b>"_qs)) ++marked;
    }
  }
  EXPECT_GE(marked, 15);
}

// The window's stream search lives on after a run; the options it asks for later (the title
// positions of a rebuilt database, the in-document search) must come from its owner again,
// not from the run that has ended.
TEST_F(DatabaseSearch, TheStreamSearchAsksItsOwnerAgainAfterTheRun) {
  const QString a = document("Erster.pdf");
  writeUtf8Database(markerBlock(a) + "Der Plan eins.\r\nNoch ein Plan.\r\n");
  int asked = 0;
  TKvStreamSearch search;
  search.SetContext(std::make_unique<CountingContext>(asked));
  host.text = "Plan";
  {
    auto runner = std::make_unique<DatabaseSearchRun>(
        host, search, databasefiles::DatabaseFiles(folder.windowsPath(), "Probe"), query(),
        mainModuleState().TitlePositionsList);
    runner->searchAllKinds();
    ASSERT_EQ(runner->outcome.ResultList.size(), 1);
  }
  search.FreeStream();
  asked = 0;
  search.SetFileName(folder.windowsPath("Datenbank\\Probe_UTF8Dokument.txt"));
  ASSERT_TRUE(search.FindFirst(QStringLiteral("Plan"), vEncANSI, 0, 0));
  search.FindNext();
  EXPECT_GT(asked, 0);
}
