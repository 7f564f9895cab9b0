// The title scan over a real document file and the path lookup on its title file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTimer>

#include "app/CurrentTitlePositions.h"
#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "common/WriteToStream.h"
#include "engine/DocumentReader.h"
#include "engine/StreamSearch.h"
#include "engine/TitlePositions.h"
#include "engine/Utf8ByteText.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/WideStringList.h"
#include "platform/text/CodePage.h"
#include "platform/text/UnicodeUnit.h"
#include "search/FindStepBoxes.h"
#include "tests/support/TempFolder.h"

namespace {

struct FakeHost : TitleScanHost {
  QStringList captions;        // the main window's
  QStringList searchCaptions;  // the search window's
  bool enabled = true;
  bool cs = false;
  int memoClears = 0;
  void showProgress(const QString& text) override { captions << text; }
  void noFurtherMarker() override { searchCaptions << QString(); }  // the caption emptied
  void findStepStarts() override { enabled = false; }
  void findStepEnds() override { enabled = true; }
  void findStepFailed(const FindStepFailure& failure) override {
    searchwindow::showFindStepFailure(failure);
  }
  void stepComes() override { ++memoClears; }
  bool caseSensitive() const override { return cs; }
  // Stands in for the window's hidden viewer, which reports a document it cannot open.
  void documentScanStarts(const QString& documentPath) override {
    DocumentReader probe;
    if (!probe.open(documentPath))
      platform::MessageBoxW(nullptr, QStringLiteral("Cannot open file: \"%1\"").arg(documentPath),
                            QStringLiteral("Viewer"), platform::MB_OK | platform::MB_ICONERROR);
  }
};

// The marker block of the build: three lines of one blank, "#" and the path, a line of "=".
QByteArray markerBlock(const QString& path) {
  return " \r\n \r\n \r\n#" + path.toUtf8() + "\r\n" + QByteArray(path.size() / 2, '=') + "\r\n";
}

class TitleScan : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir(folder.hostPath()).mkdir("Datenbank");
    MainModuleState& main = mainModuleState();
    main.BaseFolder = folder.windowsPath();
    main.CurrentDatabaseName = "Probe";
    WriteToStream("PFAD_UND_ENDUNGEN= " + makeUtf8ByteText(u"C:\\Docs") + " *.pdf    \r\n",
                  folder.windowsPath("Datenbank\\Probe.dat"), 65001);
  }
  void TearDown() override {
    searchModuleState().SearchModeActive = false;
    searchModuleState().StreamSearchText.clear();
  }
  QString writeDocument(const QByteArray& bytes) {
    QFile file(folder.hostPath("Datenbank/Probe_UTF8Dokument.txt"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return folder.windowsPath("Datenbank\\Probe_UTF8Dokument.txt");
  }
  QByteArray titleFile() {
    QFile file(folder.hostPath("Datenbank/Probe_Utf8_TitelPositionen.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }
  void scan() {
    TKvStreamSearch search;
    TitlePositionsScan(host, search, currentTitleScanState()).scanTitlePositions();
    EXPECT_EQ(search.Stream(), nullptr);
  }
  testing_support::TempFolder folder;
  platform::DialogScript dialogs;
  FakeHost host;
};

}  // namespace

TEST_F(TitleScan, ThreeDocumentsAMarkerInsideATextAndUmlautPaths) {
  const QString a = u"C:\\Docs\\Erster.pdf"_qs, b = u"C:\\Docs\\M\u00FCller Bericht.pdf"_qs,
                c = u"C:\\Docs\\Dritter.pdf"_qs;
  QByteArray doc = markerBlock(a) + "Text eins\r\n";
  const int64_t at1 = doc.indexOf('#');
  doc += markerBlock(b);
  const int64_t at2 = doc.lastIndexOf('#');
  doc += "Zeile mit Verweis #C:\\Docs\\Anhang.pdf im Text\r\nmehr\r\n";
  const int64_t inText = doc.lastIndexOf('#');
  doc += markerBlock(c) + "Ende";
  const int64_t at3 = doc.lastIndexOf('#');
  writeDocument(doc);
  scan();
  EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join("|").toStdString();
  EXPECT_EQ(at1, 9);
  // Lines as Utf8ByteText written with 65001: the umlaut's two bytes are encoded once more.
  const QByteArray expected =
      QByteArray::number(at1) + " #C:\\Docs\\Erster.pdf\r\n" + QByteArray::number(at2) +
      " #C:\\Docs\\M\xC3\x83\xC2\xBCller Bericht.pdf\r\n" + QByteArray::number(inText) +
      " Zeile mit Verweis #C:\\Docs\\Anhang.pdf im Text\r\n" + QByteArray::number(at3) +
      " #C:\\Docs\\Dritter.pdf\r\n";
  EXPECT_EQ(titleFile(), expected);
  EXPECT_EQ(mainModuleState().TitlePositionsList->Count(), 4);
  EXPECT_FALSE(searchModuleState().SearchModeActive);
  EXPECT_FALSE(searchModuleState().CurrentKindUtf8);
  EXPECT_TRUE(host.enabled);
  // Every step shows its work in the main window's caption; the step without a hit empties
  // the search window's caption and leaves the main window's as it is.
  EXPECT_EQ(host.captions.size(), 5);
  EXPECT_EQ(host.captions.removeAll("UTF8-DB: Erstelle Liste der Datei-Positionen"), 5);
  EXPECT_EQ(host.searchCaptions, QStringList{""});

  struct Lookup {
    int64_t offset;
    QString path;
  };
  const QList<Lookup> lookups = {
      {0, ""},      {at1, a},
      {at2 - 1, a}, {at2, a},  // the "#" of the next marker still belongs to the document before it
      {at2 + 1, b}, {inText + 1, u"C:\\Docs\\Anhang.pdf im Text"_qs},
      {at3 + 5, c}, {int64_t(doc.size()) + 1000, c}};
  for (const Lookup& lookup : lookups) {
    const QString found = GetPfadFromTitleFile(databasefiles::DocumentKind::Utf8, lookup.offset);
    EXPECT_EQ(decodeUtf8ByteText(found), lookup.path) << lookup.offset;
  }
  EXPECT_EQ(GetPfadFromTitleFile(databasefiles::DocumentKind::Ansi, at1),
            "");  // no title file of that kind
  EXPECT_EQ(mainModuleState().TitlePositionsList->Count(), 0);
}

TEST_F(TitleScan, CaseSensitiveScanSkipsMarkersOfAnotherLetterCase) {
  writeDocument(markerBlock("C:\\Docs\\a.pdf") + "x\r\n" + markerBlock("c:\\Docs\\b.pdf") + "y");
  host.cs = true;
  scan();
  EXPECT_EQ(titleFile(), "9 #C:\\Docs\\a.pdf\r\n");
  host.cs = false;
  scan();
  EXPECT_EQ(titleFile().count("\r\n"), 2);
}

TEST_F(TitleScan, MissingDocumentWritesAnEmptyFileAfterTheMessages) {
  scan();
  const QStringList texts = dialogs.texts();
  ASSERT_EQ(texts.size(), 2);
  EXPECT_TRUE(texts[0].startsWith("Cannot open file: "));
  EXPECT_EQ(dialogs.shown()[1].caption, "Error");
  EXPECT_EQ(texts[1], folder.windowsPath("Datenbank\\Probe_UTF8Dokument.txt") +
                          " kann nicht geöffnet werden.");
  EXPECT_EQ(titleFile(), "");
  EXPECT_TRUE(host.enabled);
  EXPECT_FALSE(searchModuleState().SearchModeActive);
}

TEST_F(TitleScan, GarbageWithoutMarkersAndEmptyFiles) {
  QByteArray garbage(300000, '\0');
  for (qsizetype i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919) % 251);
  garbage.replace('#', 'x');
  writeDocument(garbage);
  scan();
  EXPECT_EQ(titleFile(), "");
  writeDocument("");
  scan();
  EXPECT_EQ(titleFile(), "");
  writeDocument("#");
  scan();
  EXPECT_EQ(titleFile(), "");
}

// A lookup lets the application process its messages; a lookup run from those messages (the
// page-title timer) reloads the list, and the outer lookup still answers from the lines it
// began with.
TEST_F(TitleScan, LookupRunFromTheMessagesOfAnotherLookup) {
  constexpr int lines = 300000;
  QByteArray text;
  text.reserve(lines * 40);
  for (int i = 0; i < lines; ++i)
    text +=
        QByteArray::number(int64_t(i) * 100) + " #C:\\Docs\\d" + QByteArray::number(i) + ".pdf\r\n";
  QFile file(folder.hostPath("Datenbank/Probe_Utf8_TitelPositionen.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  file.close();

  QStringList inner;
  bool outerRunning = false;
  int innerDuringOuter = 0;
  QTimer timer;
  timer.setInterval(1);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (inner.size() >= 3) return timer.stop();
    if (outerRunning) ++innerDuringOuter;
    inner << GetPfadFromTitleFile(databasefiles::DocumentKind::Utf8,
                                  int64_t(inner.size()) * 100 + 50);
  });
  timer.start();
  outerRunning = true;
  const QString outer =
      GetPfadFromTitleFile(databasefiles::DocumentKind::Utf8, int64_t(lines - 2) * 100 + 1);
  outerRunning = false;
  timer.stop();
  EXPECT_EQ(outer, "C:\\Docs\\d" + QString::number(lines - 2) + ".pdf");
  EXPECT_GE(innerDuringOuter, 1);  // the lookup really was entered again
  for (int k = 0; k < inner.size(); ++k)
    EXPECT_EQ(inner[k], "C:\\Docs\\d" + QString::number(k) + ".pdf");
  EXPECT_EQ(mainModuleState().TitlePositionsList->Count(), lines);
}

struct LookupCase {
  const char* name;
  QStringList lines;
  int64_t offset;
  QString path;
};
// A title line as the lookup reads it: the marker's bytes as 1252 characters, written with
// 65001 and read back as 1252 text.
QString titleLine(int64_t offset, const QByteArray& markerBytes) {
  return platform::ansiToWide(
      platform::Utf8Encode(QString::number(offset) + u' ' + platform::ansiToWide(markerBytes)));
}
class TitleLookup : public ::testing::TestWithParam<LookupCase> {};
TEST_P(TitleLookup, FindsTheCoveringLine) {
  EXPECT_EQ(lookupTitlePath(GetParam().lines, GetParam().offset), GetParam().path);
}
INSTANTIATE_TEST_SUITE_P(
    Table, TitleLookup,
    ::testing::Values(
        LookupCase{
            "NotANumberIsPassedOver", {"10 #C:\\a", "xx #C:\\kaputt", "50 #C:\\b"}, 30, "C:\\a"},
        LookupCase{"BeyondTheLast", {"10 #C:\\a", "50 #C:\\b"}, 1 << 30, "C:\\b"},
        LookupCase{"SignAndLeadingZerosReadAsNumbers", {"0010 #C:\\a", "+50 #C:\\b"}, 60, "C:\\b"},
        LookupCase{"NineteenDigits",
                   {"10 #C:\\a", "1000000000000000000 #C:\\b"},
                   1000000000000000001,
                   "C:\\b"},
        LookupCase{"BeyondSixtyFourBitsIsPassedOver",
                   {"10 #C:\\a", "99999999999999999999 #C:\\b"},
                   int64_t(1) << 40,
                   "C:\\a"},
        LookupCase{"BeforeTheFirst", {"10 #C:\\a", "50 #C:\\b"}, 9, ""},
        LookupCase{"LineWithoutBlankCountsAsZero", {"Kopf", "50 #C:\\b"}, 3, "Kopf"},
        LookupCase{"EmptyList", {}, 3, ""},
        LookupCase{"EndsInsideAUtf8Sequence",
                   {platform::ansiToWide("10 #C:\\M\xC3")},
                   11,
                   u"C:\\M\uFFFD"_qs},
        LookupCase{"DoubleEncodedUmlaut",
                   {platform::ansiToWide("10 #C:\\M\xC3\x83\xC2\xBC")},
                   11,
                   platform::ansiToWide("C:\\M\xC3\xBC")},
        // The marker as UTF-8 in the document's form: Greek, and an emoji as the
        // two three-byte groups of its pair.
        LookupCase{"MarkerWithCharactersBeyondAnsi",
                   {titleLine(10, platform::Utf8Encode(u"#C:\\\u03A9\u03BC\U0001F4C4.pdf"_qs))},
                   11,
                   makeUtf8ByteText(u"C:\\\u03A9\u03BC\U0001F4C4.pdf"_qs)},
        // Older documents: "?" for what 1252 lacked, and 1252's 80-9F characters
        // as the control character of their code (the euro sign as C2 80), read
        // as those characters; an undefined byte (81) stays.
        LookupCase{
            "OlderMarkerWithAQuestionMark", {titleLine(10, "#C:\\??.pdf")}, 11, "C:\\??.pdf"},
        LookupCase{"OlderMarkerWithControlCharactersOf1252",
                   {titleLine(10,
                              "#C:\\5 \xC2\x80 \xC2\x96 \xC2\x84x\xC2\x93 "
                              "\xC2\x81 \xC3\xA4.pdf")},
                   11,
                   makeUtf8ByteText(u"C:\\5 \u20AC \u2013 \u201Ex\u201C \u0081 "
                                    u"\u00E4.pdf"_qs)}),
    [](const auto& info) { return std::string(info.param.name); });
