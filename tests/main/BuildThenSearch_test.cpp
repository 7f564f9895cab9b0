// Real PDFs through the build's conversion into a database (document file and title positions)
// and the database search over it: what a document holds can be found and read again.
#include <gtest/gtest.h>
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>

#include "app/CurrentTitlePositions.h"
#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "engine/DatabaseFiles.h"
#include "engine/DatabaseSearch.h"
#include "engine/FileSelection.h"
#include "engine/PdfConversion.h"
#include "engine/ResultPages.h"
#include "engine/SearchHits.h"
#include "engine/StreamSearch.h"
#include "engine/TitlePositions.h"
#include "engine/Utf8ByteText.h"
#include "engine/Utf8Lenient.h"
#include "main/ConversionReports.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/WideStringList.h"
#include "platform/files/DriveMap.h"
#include "platform/text/CodePage.h"
#include "platform/text/UnicodeUnit.h"
#include "search/DocumentPaneRules.h"
#include "search/FindStepBoxes.h"
#include "tests/support/HostFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPdf.h"
#include "viewer/BinHexModel.h"
#include "viewer/ViewerMemoFeed.h"

using databasefiles::DatabaseFiles;
using databasefiles::DocumentKind;

namespace {

struct QuietConversionHost : conversionreports::ShownConversionReports {
  QStringList boxes;
  void showProgress(const QString&) override {}
  bool abortRequested() override { return false; }
  void pdftotextMissing() override { boxes.append(conversionreports::pdftotextMissingText()); }
  void pdftotextFailed(pdfconversion::PdftotextFailure failure) override {
    boxes.append(conversionreports::failureBox(failure).text);
  }
};

struct QuietScanHost : TitleScanHost {
  void findStepFailed(const FindStepFailure& failure) override {
    searchwindow::showFindStepFailure(failure);
  }
  bool caseSensitive() const override { return false; }
};

struct TextSearchHost : databasesearch::DatabaseSearchHost {
  QString text;
  void findStepFailed(const FindStepFailure& failure) override {
    searchwindow::showFindStepFailure(failure);
  }
  bool unicodeBigEndian() const override { return false; }
};

// The document pane's memo: the lines of the page the viewer draws, decoded.
struct PaneMemo : viewermemo::ViewerMemoTarget {
  QStringList lines;
  void clearMemo() override { lines.clear(); }
  void addMemoLine(const QString& line) override { lines << line; }
  void finishMemoPage() override {}
  void matchViewerHeight() override {}
  void fitViewerWidth(bool) override {}
  void startTitleTimer() override {}
};

// A program folder with the real pdftotext and a folder of PDFs, built into the database
// "Formeln" as the build's conversion and title-position steps do it.
class BuildThenSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir(folder.hostPath()).mkpath("Datenbank/Temp");
    QDir(folder.hostPath()).mkpath("Dokumente");
    QFile::link("/usr/bin/pdftotext", folder.hostPath("pdftotext"));
    mainModuleState().BaseFolder = folder.windowsPath();
    mainModuleState().CurrentDatabaseName = "Formeln";
    searchModuleState().FallbackDriveLetter = "C";
  }
  void TearDown() override { searchModuleState() = SearchModuleState(); }
  // A one-page PDF of these lines in Dokumente; its Windows path.
  QString pdf(const QString& name, const QStringList& lines) {
    EXPECT_TRUE(testing_support::writeTestPdf(folder.hostPath("Dokumente/" + name), lines));
    return folder.windowsPath("Dokumente\\" + name);
  }
  void build(const QStringList& paths) {
    using namespace fileselection;
    const DatabaseFiles names(folder.windowsPath(), "Formeln");
    pdfconversion::ConversionFiles files;
    files.pdftotextProgram = folder.windowsPath("pdftotext.exe");
    files.databaseInfoFile = names.infoFile();
    files.documentFile = names.documentFile(DocumentKind::Utf8);
    files.documentPartFile = [names](int n) { return names.documentPartFile(n); };
    const QString base = folder.windowsPath();
    files.pdfTextFile = [base](int n) { return databasefiles::pdfTextFile(base, n); };
    ConversionState state;
    QStringList lines{databaseHeaderLine(folder.windowsPath("Dokumente"),
                                         finishExtensionMasks(extensionMasksFromText("*.pdf")))};
    for (const QString& path : paths) lines.append(makeUtf8ByteText(path));
    writeDatabaseInfoFile(files.databaseInfoFile, lines);
    ErstelleDiePDFtextDokumente(state, files, conversionHost);
    EXPECT_EQ(state.DocumentCount, paths.size());

    TKvStreamSearch search;
    QuietScanHost scanHost;
    TitlePositionsScan(scanHost, search, currentTitleScanState()).scanTitlePositions();
    search.FreeStream();
  }
  QStringList search(const QString& text) {
    searchHost.text = text;
    TKvStreamSearch search;
    databasesearch::DatabaseSearchQuery query;
    query.searchText = text;
    query.documentMarkerPrefix = searchModuleState().DocumentMarkerPrefix;
    query.fallbackDriveLetter = searchModuleState().FallbackDriveLetter;
    query.baseFolder = mainModuleState().BaseFolder;
    databasesearch::DatabaseSearchRun run(searchHost, search,
                                          DatabaseFiles(folder.windowsPath(), "Formeln"), query,
                                          mainModuleState().TitlePositionsList);
    run.searchAllKinds();
    search.FreeStream();
    return databasesearch::decodedEntries(run.outcome.ResultList);
  }
  // The lines the document pane shows of the document file's first page.
  QStringList paneLines() {
    searchModuleState().SearchModeActive = false;  // as at the end of a search run
    searchModuleState().CurrentKindUtf8 = true;
    PaneMemo memo;
    SearchModuleState& search = searchModuleState();
    viewermemo::ViewerMemoFeed feed{
        memo,
        {search.SearchModeActive, search.CurrentKindAnsi, search.CurrentKindUtf8,
         search.CurrentKindUnicode, search.ViewerPageDrawn, search.ViewerPageOffset}};
    BinHexModel pane{search.ViewerFileHandle};
    pane.Font.setPixelSize(16);
    pane.SetClientSize(800, 16 * 40);
    pane.SetPageHooks(&feed);
    EXPECT_TRUE(pane.OpenFile(folder.windowsPath("Datenbank\\Formeln_UTF8Dokument.txt"), true));
    pane.SetPageHooks(nullptr);
    searchModuleState().CurrentKindUtf8 = false;
    return memo.lines;
  }
  QByteArray documentFile() {
    return testing_support::readHostFile(folder.hostPath("Datenbank/Formeln_UTF8Dokument.txt"));
  }

  testing_support::TempFolder folder;
  platform::DialogScript dialogs;
  QuietConversionHost conversionHost;
  TextSearchHost searchHost;
};

}  // namespace

// A mathematical letter (U+1D700, four bytes in pdftotext's UTF-8) stays one character: the
// document file holds its surrogate pair as the text writer writes pairs, the search text is
// encoded the same way, so the search finds it and the snippet shows it.
TEST_F(BuildThenSearch, ACharacterAboveFfffIsFoundAndKept) {
  const QString epsilon = u"\U0001D700"_qs;
  const QString formulas = pdf("Formeln.pdf", {u"Die Dichte "_qs + epsilon + u" wächst"_qs});
  const QString other = pdf("Andere.pdf", {u"Nur Wörter"_qs});
  ASSERT_TRUE(testing_support::pdfText(folder.hostPath("Dokumente/Formeln.pdf"))
                  .contains("\xF0\x9D\x9C\x80"));  // pdftotext writes the four bytes
  build({formulas, other});

  const QByteArray pair = "\xED\xA0\xB5\xED\xBC\x80";
  EXPECT_EQ(searchhits::utf8SearchTermBytes(epsilon), pair);
  const QByteArray document = documentFile();
  EXPECT_TRUE(document.contains(u"Die Dichte "_qs.toUtf8() + pair + u" wächst"_qs.toUtf8()))
      << document.toStdString();
  EXPECT_TRUE(Utf8DecodeLenient(document).contains(u"Die Dichte "_qs + epsilon + u" wächst"_qs));

  const QStringList entries = search(epsilon);
  ASSERT_EQ(entries.size(), 1) << entries.join('\n').toStdString();
  EXPECT_TRUE(entries[0].startsWith(formulas + u"##text##Die Dichte "_qs + epsilon + u" wächst"_qs))
      << entries[0].toStdString();
  EXPECT_EQ(search(u"wächst"_qs).size(), 1);
  EXPECT_TRUE(paneLines().join('\n').contains(u"Die Dichte "_qs + epsilon + u" wächst"_qs))
      << paneLines().join('\n').toStdString();
  EXPECT_TRUE(conversionHost.boxes.isEmpty()) << conversionHost.boxes.join('|').toStdString();
}

// A double quote in a file name is part of the path handed to pdftotext: the document's text
// is indexed and found like any other.
TEST_F(BuildThenSearch, AFileNameWithADoubleQuoteKeepsItsText) {
  const QString quoted = pdf(u"Akte \"Müller\" 2.pdf"_qs, {u"Vertrag mit Frau Müller"_qs});
  const QString plain = pdf(u"Akte Meier.pdf"_qs, {u"Vertrag mit Herrn Meier"_qs});
  build({quoted, plain});

  const QByteArray document = documentFile();
  EXPECT_TRUE(document.contains(u"Vertrag mit Frau Müller"_qs.toUtf8())) << document.toStdString();
  EXPECT_TRUE(document.contains(u"Vertrag mit Herrn Meier"_qs.toUtf8()));
  const QStringList entries = search(u"Vertrag"_qs);
  ASSERT_EQ(entries.size(), 2) << entries.join('\n').toStdString();
  EXPECT_TRUE(entries[0].startsWith(quoted + u"##text##Vertrag mit Frau Müller"_qs))
      << entries[0].toStdString();
  EXPECT_TRUE(entries[1].startsWith(plain + u"##text##Vertrag mit Herrn Meier"_qs));
  EXPECT_TRUE(QDir(folder.hostPath("Datenbank/Temp")).isEmpty());
  EXPECT_TRUE(conversionHost.boxes.isEmpty()) << conversionHost.boxes.join('|').toStdString();
}

// File names with characters that the 1252 code page lacks (Greek, Cyrillic, CJK, an emoji)
// and with 1252's characters of 80-9F (euro sign, dash, German quotes): the marker line holds
// the path as UTF-8 in the document's form, so the title scan, the hits' paths and existence
// test, the pane's page title and the result page's link all name the file itself.
TEST_F(BuildThenSearch, NamesBeyondTheAnsiCodePageKeepTheirPath) {
  const QStringList names = {u"\u03A9\u03BC\u03AD\u03B3\u03B1.pdf"_qs,        // Greek
                             u"\u041C\u043E\u0441\u043A\u0432\u0430.pdf"_qs,  // Cyrillic
                             u"\u6771\u4EAC \u8A08\u753B.pdf"_qs,             // CJK
                             u"Plan \U0001F4C4.pdf"_qs,                       // an emoji
                             u"Preis 5 \u20AC.pdf"_qs,                        // euro sign
                             u"A \u2013 B.pdf"_qs,                            // en dash
                             u"\u201EZitat\u201C.pdf"_qs};                    // quotes
  QStringList paths;
  for (qsizetype i = 0; i < names.size(); ++i)
    paths << pdf(names[i], {u"Vertrag Nummer "_qs + QString::number(i + 1)});
  build(paths);

  const QByteArray document = documentFile();
  QList<int64_t> markers;
  for (const QString& path : paths) {
    // pdftotext was handed the real name: its text is there.
    const QByteArray marker = "\r\n#" + platform::Utf8Encode(path) + "\r\n";
    ASSERT_TRUE(document.contains(marker)) << path.toStdString() << "\n" << document.toStdString();
    markers << document.indexOf(marker) + 2;
  }
  for (qsizetype i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(
        decodeUtf8ByteText(GetPfadFromTitleFile(databasefiles::DocumentKind::Utf8, markers[i] + 1)),
        paths[i]);
    const documentpane::PageTitle title =
        documentpane::PageTitleFor(markers[i] + 1, mainModuleState().TitlePositionsList->lines(),
                                   QStringLiteral("Position: "));
    EXPECT_EQ(title.hint.value_or(QString()), paths[i]);
  }

  const QStringList entries = search(u"Vertrag"_qs);
  ASSERT_EQ(entries.size(), paths.size()) << entries.join('\n').toStdString();
  for (qsizetype i = 0; i < paths.size(); ++i)
    EXPECT_TRUE(
        entries[i].startsWith(paths[i] + u"##text##Vertrag Nummer "_qs + QString::number(i + 1)))
        << entries[i].toStdString();

  // The result page links each file by its host path, in standard UTF-8.
  struct PageFile : resultpages::ResultPageHost {
    bool searchCancelled() override { return false; }
    void pageDone() override {}
    void startBrowser(const QString&) override {}
  } pageHost;
  resultpages::ResultPageInput page;
  page.entries = entries;
  page.searchText = u"Vertrag"_qs;
  page.hitCount = int(entries.size());
  page.databaseName = u"Formeln"_qs;
  page.baseFolder = folder.windowsPath();
  page.hostPathOf = [](const QString& path) { return platform::DriveMap::toHostPath(path); };
  resultpages::writeResultPage(page, pageHost);
  const QByteArray written =
      testing_support::readHostFile(folder.hostPath("Datenbank/Temp/QX_Ergebnis.htm"));
  EXPECT_FALSE(written.contains("Existiert nicht!")) << written.toStdString();
  for (const QString& name : names)
    EXPECT_TRUE(written.contains(
        (u">file://"_qs + folder.hostPath(u"Dokumente/"_qs + name) + u"</a>"_qs).toUtf8()))
        << name.toStdString() << "\n"
        << written.toStdString();
}
