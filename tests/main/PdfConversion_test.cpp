/*
 * Tests the conversion that turns the PDFs listed in a database's information file into one UTF-8
 * document file, with parts in Temp once the collected text grows large. Each test makes a Build:
 * a temporary program folder with Datenbank/Temp and Dokumente, either a link to the system
 * pdftotext or a shell script written in its place, and a RecordingHost that notes captions,
 * messages and failure boxes and can ask for an abort. Expected bytes are put together with
 * documentEntry from what the real pdftotext prints. Ends of the program by a quit run in
 * death-test children, so they cannot stop this process's later event loops.
 */
#include "engine/PdfConversion.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <algorithm>

#include "assets/tools/PdfMaker.h"
#include "engine/FileSelection.h"
#include "engine/Utf8ByteText.h"
#include "main/ConversionReports.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/Dialogs.h"
#include "platform/processes/Shell.h"
#include "tests/support/HostFiles.h"
#include "tests/support/KilledProgram.h"
#include "tests/support/StateWait.h"
#include "tests/support/TempFolder.h"

using namespace fileselection;
using namespace pdfconversion;

namespace {

QByteArray readHost(const QString& path) {
  return testing_support::readHostFile(path);
}

// ASSERT_TRUE in a void helper only leaves the helper; the calling test is marked failed but goes
// on.
void writeHost(const QString& path, const QByteArray& bytes) {
  ASSERT_TRUE(testing_support::writeHostFile(path, bytes)) << path.toStdString();
}

// Records what the conversion asks of the main window.
struct RecordingHost : ConversionHost {
  // captions holds every progress text; messages holds the missing-pdftotext texts; boxes holds
  // each failure box as "text|caption", so tests compare both parts in one string.
  QStringList captions, messages, boxes;
  // -1 never aborts by count; 1 makes abortRequested true right after the first caption that
  // contains "UTF8-Datei:".
  int abortAfterTexts = -1;  // abortRequested answers true once this many texts were taken
  int textsTaken = 0;
  bool abortNow = false;  // set from outside (a click on the close button)
  // Stays -1 unless endProgram is called, so a test can check that no end of the program was asked
  // for.
  int endedWith = -1;
  int titlePositionsCleared = 0;
  void showProgress(const QString& text) override {
    captions.append(text);
    // Only the captions of taken texts count, so the abort count follows documents and not the
    // size captions.
    if (text.contains(u"UTF8-Datei:")) ++textsTaken;
  }
  bool abortRequested() override {
    return abortNow || (abortAfterTexts >= 0 && textsTaken >= abortAfterTexts);
  }
  // Real message processing lets the timers that tests start fire while the walk and RunAndWait
  // wait.
  void processMessages() override { platform::ProcessMessages(); }
  void pdftotextMissing() override { messages.append(conversionreports::pdftotextMissingText()); }
  void pdftotextFailed(PdftotextFailure failure) override {
    const conversionreports::FailureBox box = conversionreports::failureBox(failure);
    boxes.append(box.text + u'|' + box.caption);
  }
  void endProgram(int code) override { endedWith = code; }
  void clearTitlePositions() override { ++titlePositionsCleared; }
  // Returned by conversionsAhead; the tests set 1 or 2 to compare, and the killed-program test
  // waits until this many scripts have logged their ids.
  int ahead = 4;
  int conversionsAhead() override { return ahead; }
};

// A program folder with the real pdftotext or with a stand-in script.
struct Build {
  testing_support::TempFolder folder;
  ConversionFiles files;
  ConversionState state;
  RecordingHost host;

  // The program path is in Windows form with .exe while the host file is plain pdftotext;
  // RunAndWait's test shows that this path starts that file.
  Build() {
    QDir(folder.hostPath()).mkpath("Datenbank/Temp");
    QDir(folder.hostPath()).mkpath("Dokumente");
    QFile::link("/usr/bin/pdftotext", folder.hostPath("pdftotext"));
    files.pdftotextProgram = folder.windowsPath("pdftotext.exe");
    files.databaseInfoFile = folder.windowsPath("Datenbank\\T.dat");
    files.documentFile = folder.windowsPath("Datenbank\\T_UTF8Dokument.txt");
    const QString temp = folder.windowsPath("Datenbank\\Temp\\");
    // Parts are T_UTF8Dokument<n>.txt in Temp, and pdftotext writes <n>.txt there, the names
    // textOutputs matches.
    files.documentPartFile = [temp](int n) {
      return temp + QStringLiteral("T_UTF8Dokument") + QString::number(n) + ".txt";
    };
    files.pdfTextFile = [temp](int n) { return temp + QString::number(n) + ".txt"; };
  }
  // The link is removed first: writing to it would write through it into the system program. Owner
  // rights with execute let the script run, and it gets the arguments of pdftotextArguments, so $4
  // is the PDF path and $5 the output path.
  void useStandIn(const QByteArray& script) {
    QFile::remove(folder.hostPath("pdftotext"));
    writeHost(folder.hostPath("pdftotext"), "#!/bin/sh\n" + script);
    QFile::setPermissions(folder.hostPath("pdftotext"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // Writes the PDF on the host and returns the Windows path the conversion is given.
  QString pdf(const QString& name, const pdfmaker::TextDocument& document) {
    pdfmaker::writeFile(folder.hostPath("Dokumente/" + name),
                        pdfmaker::textDocumentBytes(document));
    return folder.windowsPath("Dokumente\\" + name);
  }
  QString pdfOfText(const QString& name, const QString& text) {
    pdfmaker::TextDocument document;
    document.title = name;
    document.pages = pdfmaker::pagesOfText(text);
    return pdf(name, document);
  }
  // The information file of these paths, as the selection writes it.
  void list(const QStringList& paths) {
    // The header line holds the folder root and the *.pdf masks; each path follows as UTF-8 byte
    // text. Duplicates stay, and the excluded-prefix test lists one path twice and gets two
    // entries.
    QStringList lines{databaseHeaderLine(folder.windowsPath(),
                                         finishExtensionMasks(extensionMasksFromText("*.pdf")))};
    for (const QString& path : paths) lines.append(makeUtf8ByteText(path));
    writeDatabaseInfoFile(files.databaseInfoFile, lines);
  }
  void run() { ErstelleDiePDFtextDokumente(state, files, host); }
  QByteArray document() { return readHost(folder.hostPath("Datenbank/T_UTF8Dokument.txt")); }
  QByteArray part(int n) {
    return readHost(folder.hostPath("Datenbank/Temp/T_UTF8Dokument" + QString::number(n) + ".txt"));
  }
};

// What the real pdftotext makes of a file, line breaks as CR LF.
QByteArray pdftotextText(const QString& hostPdf) {
  QProcess process;
  process.start("/usr/bin/pdftotext", {"-layout", "-enc", "UTF-8", hostPdf, "-"});
  process.waitForFinished(120000);
  QByteArray text = process.readAllStandardOutput();
  text.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
  return text;
}

// The lines of one document in the document file.
QByteArray documentEntry(const QByteArray& markerPathUtf8, int pathLength, const QByteArray& text) {
  QByteArray entry =
      " \r\n \r\n \r\n#" + markerPathUtf8 + "\r\n" + QByteArray(pathLength / 2, '=') + "\r\n";
  if (!text.isEmpty()) entry += text + "\r\n";
  return entry;
}

// Numbered lines joined by LF, with no line break after the last: lines(2, "x") gives "0 x\n1 x".
QString lines(int count, const QString& line) {
  QStringList out;
  for (int i = 0; i < count; ++i) out.append(QString::number(i) + u' ' + line);
  return out.join(u'\n');
}

}  // namespace

struct BytesCase {
  int64_t count;
  const char* text;
};
class ConvertBytesTable : public ::testing::TestWithParam<BytesCase> {};
TEST_P(ConvertBytesTable, Text) {
  // The table shows that up to 1024 of a unit stays in that unit and only more moves up, with the
  // number cut down: 1025 gives "1 KB" and 1048576 (1024 × 1024) gives "1024 KB". Negative counts
  // stay in bytes.
  EXPECT_EQ(ConvertBytes(GetParam().count), QString(GetParam().text));
}
INSTANTIATE_TEST_SUITE_P(Table, ConvertBytesTable,
                         ::testing::Values(BytesCase{0, "0 Bytes"}, BytesCase{-5, "-5 Bytes"},
                                           BytesCase{1024, "1024 Bytes"}, BytesCase{1025, "1 KB"},
                                           BytesCase{1048576, "1024 KB"},
                                           BytesCase{1048577, "1 MB"},
                                           BytesCase{1073741824, "1024 MB"},
                                           BytesCase{1073741825, "1 GB"},
                                           BytesCase{5368709120LL, "5 GB"}));

// Each path is one whole argument, blanks and double quotes included.
TEST(PdftotextCommand, ProgramOptionsAndWholePaths) {
  // The program is the first element, and a path with a blank, double quotes and an umlaut stays
  // one element, neither split nor quoted.
  EXPECT_EQ(
      pdftotextArguments("C:\\V\\pdftotext.exe", u"E:\\A b\\\"ü\".pdf"_qs, "C:\\V\\Temp\\1.txt"),
      (QStringList{"C:\\V\\pdftotext.exe", "-layout", "-enc", "UTF-8", u"E:\\A b\\\"ü\".pdf"_qs,
                   "C:\\V\\Temp\\1.txt"}));
}

// A stand-in for pdftotext ends with each exit code; some leave an output file behind.
struct ExitCase {
  const char* name;
  int code;
  bool writesOutput;
  // The box is compared with the host's "text|caption" string; the leading blanks in some expected
  // texts are part of the report texts.
  const char* box;  // text|caption, empty for none
};
class ExitCodeBoxes : public ::testing::TestWithParam<ExitCase> {};
TEST_P(ExitCodeBoxes, ShowTheBoxAndUseWhatWasLeft) {
  Build build;
  // With writesOutput the script writes "Rest" into $5, the output path, before it exits with the
  // case's code.
  build.useStandIn((GetParam().writesOutput ? QByteArray("printf 'Rest\\n' > \"$5\"\n") : "") +
                   "exit " + QByteArray::number(GetParam().code) + "\n");
  const QString path = build.pdfOfText("a.pdf", "x");
  build.list({path});
  build.run();
  // Codes 1, 2, 3 and 99 each give one box, while 0 and the unlisted 4 give none; a text left
  // behind is taken whatever the code was.
  const QStringList expectedBoxes =
      QString(GetParam().box).isEmpty() ? QStringList() : QStringList{GetParam().box};
  EXPECT_EQ(build.host.boxes, expectedBoxes);
  // The document counts even when pdftotext failed and left nothing: its entry then has the marker
  // lines only.
  EXPECT_EQ(build.state.DocumentCount, 1);
  const QByteArray marker = path.toUtf8();
  EXPECT_EQ(build.document(),
            documentEntry(marker, int(path.size()), GetParam().writesOutput ? "Rest\r\n" : ""));
  // The temporary output is removed once its text is taken.
  EXPECT_FALSE(QFile::exists(build.folder.hostPath("Datenbank/Temp/1.txt")));
}
INSTANTIATE_TEST_SUITE_P(
    Table, ExitCodeBoxes,
    ::testing::Values(
        ExitCase{"Success", 0, true, ""},
        ExitCase{"OpenPdf", 1, false, " Error opening a PDF file.| Error opening a PDF file."},
        ExitCase{"OpenOutput", 2, false,
                 "Error opening an output file.| Error opening an output file."},
        ExitCase{"Permissions", 3, true,
                 "Error related to PDF permissions.| Error related to PDF permissions."},
        ExitCase{"Other", 99, true, " Other error.|Other error."},
        ExitCase{"UnlistedCode", 4, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A run that starts gives its exit code; a program that does not exist gives 2 instead of an exit
// code. The command is the quoted path as one string.
TEST(RunAndWait, ReturnsTheExitCodeOrTheStartError) {
  Build build;
  build.useStandIn("exit 42\n");
  EXPECT_EQ(RunAndWait("\"" + build.files.pdftotextProgram + "\"", platform::SW_HIDE, build.host),
            42u);
  EXPECT_EQ(RunAndWait("\"" + build.folder.windowsPath("fehlt.exe") + "\"", platform::SW_HIDE,
                       build.host),
            2u);
}

TEST(RunAndWait, HandlesMessagesWhileTheProgramRuns) {
  Build build;
  // The script takes 0.4 s, so the 50 ms timer can only have run if messages were handled during
  // the wait; endedWith still -1 means the wait asked for no end.
  build.useStandIn("sleep 0.4\nexit 5\n");
  bool timerRan = false;
  QTimer::singleShot(50, [&] { timerRan = true; });
  EXPECT_EQ(RunAndWait("\"" + build.files.pdftotextProgram + "\"", platform::SW_HIDE, build.host),
            5u);
  EXPECT_TRUE(timerRan);
  EXPECT_EQ(build.host.endedWith, -1);
}

// A host with the real end of the program.
struct PlainHost : conversionreports::ShownConversionReports {
  // Only progress and abort are stubbed; the reports and the real endProgram come from
  // ShownConversionReports.
  void showProgress(const QString&) override {}
  bool abortRequested() override { return false; }
};

// A quit stops every later event loop of the process, so this runs in a child process of its
// own, with the host's real end of the program.
TEST(RunAndWaitDeathTest, QuitWhileWaitingEndsTheProgramWithItsCode) {
  // The threadsafe style starts the test binary again for the death statement, so the child begins
  // with fresh event-loop state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Build build;
  // exec makes the sleep the process itself, and the redirections keep it off the test's output
  // channels.
  build.useStandIn("exec sleep 1 >/dev/null 2>&1\n");
  // The child must end with the quit's code 7; reaching std::exit(0) would mean RunAndWait
  // returned, and the test would fail.
  EXPECT_EXIT(
      {
        PlainHost host;
        QTimer::singleShot(50, [] { QCoreApplication::exit(7); });
        RunAndWait("\"" + build.files.pdftotextProgram + "\"", platform::SW_HIDE, host);
        std::exit(0);
      },
      ::testing::ExitedWithCode(7), "");
}

// The quit came while the walk processed messages, and the program has ended already.
TEST(RunAndWaitDeathTest, EarlierQuitEndsTheProgramAtTheNextDocument) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Build build;
  build.useStandIn("exit 0\n");
  // The quit comes at 0 ms inside a nested loop that ends on it or at 20 ms; the later RunAndWait
  // must still end the program. The expected code is 0, neither the quit's 9 nor the 3 after a
  // return.
  EXPECT_EXIT(
      {
        PlainHost host;
        QTimer::singleShot(0, [] { QCoreApplication::exit(9); });
        QEventLoop loop;
        QTimer::singleShot(20, &loop, [&loop] { loop.quit(); });
        loop.exec();
        RunAndWait("\"" + build.files.pdftotextProgram + "\"", platform::SW_HIDE, host);
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

// Closing the main window during a conversion ends the program at the next pdftotext run: the
// older document file stays as it was, no half-written one takes its place.
TEST(RunAndWaitDeathTest, QuitDuringTheConversionKeepsTheOlderDocument) {
  // The fast style forks without starting the binary again, so the child converts in this Build's
  // folder and the parent can read the document file afterwards.
  GTEST_FLAG_SET(death_test_style, "fast");
  Build build;
  const QString a = build.pdfOfText("a.pdf", "Erstes");
  const QString b = build.pdfOfText("b.pdf", "Zweites");
  build.list({a, b});
  writeHost(build.folder.hostPath("Datenbank/T_UTF8Dokument.txt"), "alter Inhalt");
  struct QuittingHost : PlainHost {
    int documents = 0;
    void showProgress(const QString& text) override {
      // Quits when the first document's text is taken; with one conversion ahead, the quit lands
      // during the next pdftotext run.
      if (text.contains("UTF8-Datei:") && ++documents == 1) QCoreApplication::exit(0);
    }
    int conversionsAhead() override { return 1; }
  };
  EXPECT_EXIT(
      {
        QuittingHost host;
        ErstelleDiePDFtextDokumente(build.state, build.files, host);
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(build.document(), QByteArray("alter Inhalt"));
}

// Of the eight listed files, the vanished one, the .txt file and the one a writer holds get no
// entry. The damaged PDF gets marker lines and the one box, and the upper-case .PDF is taken.
TEST(Conversion, RealPdftotextOnUmlautsDamagedEmptyAndLockedFiles) {
  Build build;
  const QString text = u"Größe der Prüfung\nÄrger über Öl und Straße\n\tTab  zwei"_qs;
  const QString umlaut = build.pdfOfText(u"Prüfung Ä.pdf"_qs, text);
  const QString outside = build.pdfOfText(u"Ωmega Zürich.PDF"_qs, "Omega");
  pdfmaker::TextDocument twoPages;
  twoPages.pages = {"Seite eins", "Seite zwei"};
  const QString pages = build.pdf("Seiten.pdf", twoPages);
  pdfmaker::TextDocument blank;
  blank.pages = {QString()};
  const QString empty = build.pdf("leer.pdf", blank);
  writeHost(build.folder.hostPath("Dokumente/kaputt.pdf"), pdfmaker::damagedDocumentBytes());
  const QString damaged = build.folder.windowsPath("Dokumente\\kaputt.pdf");
  const QString vanished = build.folder.windowsPath("Dokumente\\weg.pdf");
  const QString notPdf = build.folder.windowsPath("Dokumente\\text.txt");
  writeHost(build.folder.hostPath("Dokumente/text.txt"), "x");
  const QString locked = build.pdfOfText("gesperrt.pdf", "gesperrt");
  QProcess holder;
  // The shell keeps the file open for appending on descriptor 3 and prints "ready" before
  // sleeping; waiting for that output makes sure the file is held before the run.
  holder.start("/bin/sh", {"-c", "exec 3>>\"$0\"; echo ready; exec sleep 60",
                           build.folder.hostPath("Dokumente/gesperrt.pdf")});
  ASSERT_TRUE(holder.waitForReadyRead(testing_support::kStateWaitMs));

  build.list({umlaut, vanished, outside, notPdf, locked, pages, empty, damaged});
  build.run();
  holder.kill();
  holder.waitForFinished();

  const QString host = build.folder.hostPath("Dokumente/");
  QByteArray expected =
      documentEntry(umlaut.toUtf8(), int(umlaut.size()),
                    pdftotextText(host + u"Prüfung Ä.pdf"_qs)) +
      documentEntry(outside.toUtf8(), int(outside.size()),
                    pdftotextText(host + u"Ωmega Zürich.PDF"_qs)) +
      documentEntry(pages.toUtf8(), int(pages.size()), pdftotextText(host + "Seiten.pdf")) +
      documentEntry(empty.toUtf8(), int(empty.size()), pdftotextText(host + "leer.pdf")) +
      documentEntry(damaged.toUtf8(), int(damaged.size()), "");
  EXPECT_EQ(build.document(), expected);
  // These checks make sure the expectation itself holds decoded umlauts and the form feed between
  // the two pages.
  EXPECT_TRUE(expected.contains(u"Größe der Prüfung"_qs.toUtf8()));
  EXPECT_TRUE(expected.contains("Seite eins") && expected.contains("\f"));
  EXPECT_EQ(build.state.DocumentCount, 5);
  EXPECT_EQ(build.host.boxes, QStringList{" Error opening a PDF file.| Error opening a PDF file."});
  EXPECT_EQ(build.host.titlePositionsCleared, 1);
  // Captions carry a running number: the second one goes to the Ω file and not to the vanished
  // file between them, and in the text caption the Ω shows as '?'.
  EXPECT_TRUE(build.host.captions.contains(u"1 Größe: "_qs +
                                           ConvertBytes(QFile(host + u"Prüfung Ä.pdf"_qs).size()) +
                                           "  Datei:  " + umlaut));
  EXPECT_TRUE(build.host.captions.contains(u"2   UTF8-Datei:  "_qs +
                                           QString(outside).replace(u"Ω"_qs, "?")));
  EXPECT_FALSE(build.state.SplitHappened);
  // Every temporary output and part was removed.
  EXPECT_TRUE(QDir(build.folder.hostPath("Datenbank/Temp")).isEmpty());
}

// First the real exit code of pdftotext on this file without a password is taken (it must not be
// 0), and the password is checked to open it; the box must be the one that pdftotextFailureOf maps
// to that code, and the entry has the marker lines only.
TEST(Conversion, PasswordProtectedDocumentShowsTheBoxOfItsExitCode) {
  Build build;
  pdfmaker::TextDocument secret;
  secret.pages = {"Geheimer Inhalt"};
  secret.userPassword = "geheim";
  const QString path = build.pdf("geheim.pdf", secret);
  QProcess check;
  check.start("/usr/bin/pdftotext", {build.folder.hostPath("Dokumente/geheim.pdf"), "-"});
  check.waitForFinished();
  const int code = check.exitCode();
  ASSERT_NE(code, 0);
  QProcess open;
  open.start("/usr/bin/pdftotext",
             {"-upw", "geheim", build.folder.hostPath("Dokumente/geheim.pdf"), "-"});
  open.waitForFinished();
  EXPECT_TRUE(open.readAllStandardOutput().contains("Geheimer Inhalt"));

  build.list({path});
  build.run();
  const conversionreports::FailureBox box =
      conversionreports::failureBox(*pdftotextFailureOf(uint32_t(code)));
  EXPECT_EQ(build.host.boxes, QStringList{box.text + u'|' + box.caption});
  EXPECT_EQ(build.document(), documentEntry(path.toUtf8(), int(path.size()), ""));
}

TEST(Conversion, ExcludedPrefixesAndMissingPdftotext) {
  Build build;
  QFile::remove(build.folder.hostPath("pdftotext"));
  QDir(build.folder.hostPath("Dokumente")).mkdir("Privat");
  const QString kept = build.pdfOfText("a.pdf", "a");
  const QString excluded = build.pdfOfText("Privat/b.pdf", "b");
  // The prefix is upper-cased and spelled in other case than the folder, and it still excludes
  // Privat; afterwards the prefixes are emptied.
  build.state.ExclusionPrefixes = {build.folder.windowsPath("DOKUMENTE\\privat").toUpper()};
  build.list({kept, excluded, kept});
  build.run();
  // Without pdftotext each document taken brings the message and an entry with marker lines only:
  // the path listed twice gives two of each, and the excluded one none.
  EXPECT_EQ(build.host.messages, QStringList(2, "PDFtoText.exe ist nicht vorhanden!"));
  EXPECT_EQ(build.state.DocumentCount, 2);
  EXPECT_EQ(build.document(), documentEntry(kept.toUtf8(), int(kept.size()), "").repeated(2));
  EXPECT_TRUE(build.state.ExclusionPrefixes.isEmpty());
}

TEST(Conversion, AbortFlushesWhatWasCollected) {
  Build build;
  const QString a = build.pdfOfText("a.pdf", "Erstes");
  const QString b = build.pdfOfText("b.pdf", "Zweites");
  build.list({a, b});
  // The abort comes after the first text, so only a's entry is written and b counts as not
  // reached.
  build.host.abortAfterTexts = 1;
  build.run();
  EXPECT_EQ(build.state.DocumentCount, 1);
  EXPECT_EQ(build.document(),
            documentEntry(a.toUtf8(), int(a.size()),
                          pdftotextText(build.folder.hostPath("Dokumente/a.pdf"))));
}

TEST(Conversion, NoInformationFileGivesAnEmptyDocument) {
  Build build;
  writeHost(build.folder.hostPath("Datenbank/T_UTF8Dokument.txt"), "alt");
  // Without an information file the older document file is emptied, not kept.
  build.run();
  EXPECT_EQ(build.document(), QByteArray());
  EXPECT_EQ(build.state.DocumentCount, 0);
}

// Parts are written as soon as the collected text reaches 2,000,000 characters: by one large
// document, and by several that pass it together.
TEST(Conversion, PartsAtTwoMillionCharacters) {
  Build build;
  // A line is about 90 characters before its number, so 23,000 lines pass 2,000,000 alone while
  // 11,500 stay below (checked at the end). Thus small plus large fill part 1, the two halves
  // together fill part 2, and the last file stays in the document file.
  const QString line =
      u"Prüfbericht über die Brücke, Abschnitt mit Maßangaben und Ölflecken "
      u"0123456789 abcdefghij"_qs;
  const QString small = build.pdfOfText("1 klein.pdf", lines(20, line));
  const QString large = build.pdfOfText("2 gross.pdf", lines(23000, line));
  const QString halfA = build.pdfOfText("3 haelfte.pdf", lines(11500, line));
  const QString halfB = build.pdfOfText("4 haelfte.pdf", lines(11500, line));
  const QString last = build.pdfOfText("5 rest.pdf", lines(20, line));
  build.list({small, large, halfA, halfB, last});
  build.run();

  const QString host = build.folder.hostPath("Dokumente/");
  auto entry = [&](const QString& path, const QString& name) {
    return documentEntry(path.toUtf8(), int(path.size()), pdftotextText(host + name));
  };
  EXPECT_TRUE(build.state.SplitHappened);
  EXPECT_EQ(build.state.PartCounter, 2);
  EXPECT_EQ(build.state.PartNumberText, "2");
  EXPECT_EQ(build.part(1), entry(small, "1 klein.pdf") + entry(large, "2 gross.pdf"));
  EXPECT_EQ(build.part(2), entry(halfA, "3 haelfte.pdf") + entry(halfB, "4 haelfte.pdf"));
  EXPECT_EQ(build.document(), entry(last, "5 rest.pdf"));
  EXPECT_GT(build.part(1).size(), 2000000);
  EXPECT_LT(pdftotextText(host + "3 haelfte.pdf").size(), 2000000);
}

TEST(OpenFileWide, ModesAndFilesHeldByOtherPrograms) {
  testing_support::TempFolder folder;
  writeHost(folder.hostPath("a.pdf"), "12345");
  const QString path = folder.windowsPath("a.pdf");
  {
    // Closing the handle at the end of the block lets the later opens go on; while it is open,
    // even a second open by the same process fails with 16.
    platform::WinFile file = OpenFileWide(path, 16);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(GetHandleFileSize(file), 5u);
    EXPECT_FALSE(OpenFileWide(path, 16).isOpen());  // our own exclusive handle
  }
  // With 3 nothing opens even when no handle is held; a closed WinFile has size 0 and a missing
  // file gives -1.
  EXPECT_FALSE(OpenFileWide(path, 3).isOpen());
  EXPECT_FALSE(OpenFileWide(folder.windowsPath("fehlt.pdf"), 16).isOpen());
  EXPECT_EQ(GetHandleFileSize(platform::WinFile()), 0u);
  EXPECT_EQ(GetFileSize32(path), 5);
  EXPECT_EQ(GetFileSize32(folder.windowsPath("fehlt.pdf")), -1);

  struct Holder {
    const char* name;
    QStringList command;
  };
  const QString host = folder.hostPath("a.pdf");
  // An appending writer, an flock holder and a reader: 16 opens only beside the reader, 0x40
  // beside all three.
  const Holder holders[] = {
      {"writer", {"/bin/sh", "-c", "exec 3>>\"$0\"; echo ready; exec sleep 60", host}},
      {"flock", {"/usr/bin/flock", "-o", host, "-c", "echo ready; exec sleep 60"}},
      {"reader", {"/bin/sh", "-c", "exec 3<\"$0\"; echo ready; exec sleep 60", host}},
  };
  for (const Holder& holder : holders) {
    QProcess process;
    process.start(holder.command[0], holder.command.mid(1));
    // Waits for "ready" so that the hold exists before the opens are tried.
    ASSERT_TRUE(process.waitForReadyRead(testing_support::kStateWaitMs)) << holder.name;
    const bool reader = QByteArray(holder.name) == "reader";
    EXPECT_EQ(OpenFileWide(path, 16).isOpen(), reader) << holder.name;
    EXPECT_TRUE(OpenFileWide(path, 0x40).isOpen()) << holder.name;  // sharing both
    process.kill();
    process.waitForFinished();
  }
  EXPECT_TRUE(OpenFileWide(path, 16).isOpen());
}

// Converting ahead with several pdftotext runs changes nothing the walk shows or writes.
TEST(Conversion, AheadAndOneByOneGiveTheSameBoxesCaptionsAndBytes) {
  struct Outcome {
    QStringList boxes, captions;
    QByteArray document;
    int documents;
  };
  // Of 12 paths, indices 1, 5 and 9 are damaged (3 boxes) and 2, 6 and 10 missing, leaving 6 good
  // plus 3 damaged, 9 documents. Each Build has its own folder, so the root is replaced before
  // comparing.
  auto convert = [](int ahead) {
    Build build;
    build.host.ahead = ahead;
    QStringList paths;
    for (int i = 0; i < 12; ++i) {
      if (i % 4 == 1) {
        writeHost(build.folder.hostPath(QString("Dokumente/kaputt%1.pdf").arg(i)),
                  pdfmaker::damagedDocumentBytes());
        paths.append(build.folder.windowsPath(QString("Dokumente\\kaputt%1.pdf").arg(i)));
      } else if (i % 4 == 2) {
        paths.append(build.folder.windowsPath(QString("Dokumente\\fehlt%1.pdf").arg(i)));
      } else {
        paths.append(build.pdfOfText(QString(u"Übersicht %1.pdf"_qs).arg(i),
                                     lines(200 + 37 * i, u"Größenangaben für Bauteil"_qs)));
      }
    }
    build.list(paths);
    build.run();
    QString root = build.folder.windowsPath();
    for (QString& caption : build.host.captions) caption.replace(root, "<root>");
    QByteArray document = build.document();
    document.replace(root.toUtf8(), "<root>");
    return Outcome{build.host.boxes, build.host.captions, document, build.state.DocumentCount};
  };
  const Outcome one = convert(1), ahead = convert(4);
  EXPECT_EQ(one.documents, 9);
  EXPECT_EQ(one.boxes.size(), 3);
  EXPECT_EQ(ahead.boxes, one.boxes);
  EXPECT_EQ(ahead.captions, one.captions);
  EXPECT_EQ(ahead.document, one.document);
  EXPECT_EQ(ahead.documents, one.documents);
}

// The document at the walk's turn is converted first, then the largest ahead of it: a long
// conversion started last would keep the build waiting alone at its end.
TEST(Conversion, TheLargestDocumentAheadIsConvertedBeforeTheSmallOnes) {
  Build build;
  build.host.ahead = 2;
  // Each run appends its PDF path ($4) to gestartet.txt in the program folder ($0's directory),
  // sleeps 0.3 s so the runs overlap, then writes its text.
  build.useStandIn(
      "echo \"$4\" >> \"$(dirname \"$0\")/gestartet.txt\"\nsleep 0.3\n"
      "printf 'Text\\n' > \"$5\"\n");
  QStringList paths;
  for (const char* name : {"a", "b", "c", "d", "gross", "f"})
    paths.append(build.pdfOfText(QString(name) + ".pdf", lines(name[1] ? 3000 : 20, "Zeile")));
  build.list(paths);
  build.run();
  EXPECT_EQ(build.state.DocumentCount, 6);
  const QList<QByteArray> started =
      readHost(build.folder.hostPath("gestartet.txt")).trimmed().split('\n');
  ASSERT_EQ(started.size(), 6);
  // The first two start together; their scripts may log in either order.
  auto name = [](const QByteArray& path) {
    // The logged path may use either separator; with neither present, -1 + 1 keeps the whole name.
    return path.mid(std::max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
  };
  QList<QByteArray> firstTwo{name(started[0]), name(started[1])};
  std::sort(firstTwo.begin(), firstTwo.end());
  EXPECT_EQ(firstTwo, (QList<QByteArray>{"a.pdf", "gross.pdf"}));
}

// pdftotext ended well but its text file is gone (another program removed it): the document
// counts as not indexed, its marker lines do not stand there without text.
TEST(Conversion, TextGoneAfterASuccessfulRunIsNotIndexed) {
  Build build;
  // For b.pdf the script exits 0 without writing its output, so b gets no entry and is not
  // counted.
  build.useStandIn("case \"$4\" in *b.pdf) exit 0;; esac\nprintf 'Text\\n' > \"$5\"\n");
  const QString a = build.pdfOfText("a.pdf", "x");
  const QString b = build.pdfOfText("b.pdf", "y");
  const QString c = build.pdfOfText("c.pdf", "z");
  build.list({a, b, c});
  build.run();
  EXPECT_EQ(build.state.DocumentCount, 2);
  EXPECT_EQ(build.document(), documentEntry(a.toUtf8(), int(a.size()), "Text\r\n") +
                                  documentEntry(c.toUtf8(), int(c.size()), "Text\r\n"));
}

namespace {

enum class BuildEnd { Abort, WriteError, Close };
struct EndCase {
  const char* name;
  BuildEnd end;
};

// pdftotext's outputs (<n>.txt) in the temp folder.
QStringList textOutputs(const Build& build) {
  // Names that start with a digit and end in .txt; Hidden lists hidden files too.
  return QDir(build.folder.hostPath("Datenbank/Temp"))
      .entryList({"[0-9]*.txt"}, QDir::Files | QDir::Hidden);
}

}  // namespace

// However the build ends, the runs started ahead of it end with it: nothing is written into
// the temp folder afterwards.
class RunsAhead : public ::testing::TestWithParam<EndCase> {};
TEST_P(RunsAhead, StopWithTheBuildAndWriteNothingAfterwards) {
  // The closing program is a forked child working in this test's folder.
  GTEST_FLAG_SET(death_test_style, "fast");
  Build build;
  // The first text fills a part at once; every other run takes its time.
  build.useStandIn(
      "case \"$4\" in *a.pdf) head -c 2100000 /dev/zero | tr '\\0' a > \"$5\"; exit 0;; esac\n"
      "sleep 0.8\nprintf 'spaet\\n' > \"$5\"\n");
  QStringList paths{build.pdfOfText("a.pdf", "a")};
  for (int i = 0; i < 6; ++i) paths.append(build.pdfOfText(QString("n%1.pdf").arg(i), "n"));
  build.list(paths);
  switch (GetParam().end) {
    case BuildEnd::Abort:
      build.host.abortAfterTexts = 1;
      build.run();
      EXPECT_EQ(build.state.DocumentCount, 1);
      break;
    case BuildEnd::WriteError:
      // Every part path points into the missing folder Fehlt, so writing the first part, which
      // a.pdf fills, fails and the run throws.
      build.files.documentPartFile = [&](int) {
        return build.folder.windowsPath("Fehlt\\T_UTF8Dokument1.txt");
      };
      EXPECT_ANY_THROW(build.run());
      break;
    case BuildEnd::Close: {
      // Quits at the first taken text with four runs ahead; the fast style keeps the child in this
      // folder, so its leftovers show here.
      struct QuittingHost : PlainHost {
        void showProgress(const QString& text) override {
          if (text.contains("UTF8-Datei:")) QCoreApplication::exit(0);
        }
        int conversionsAhead() override { return 4; }
      };
      EXPECT_EXIT(
          {
            QuittingHost host;
            ErstelleDiePDFtextDokumente(build.state, build.files, host);
            std::exit(3);
          },
          ::testing::ExitedWithCode(0), "");
      break;
    }
  }
  // At most the text of the document at its turn is left (the driver removes the build's
  // folder); nothing comes after the end.
  const QStringList atTheEnd = textOutputs(build);
  EXPECT_LE(atTheEnd.size(), 1) << atTheEnd.join(' ').toStdString();
  // Once no run started ahead is left, none has written into the temp folder.
  EXPECT_TRUE(testing_support::waitUntil(
      [&] { return testing_support::noProcessUses(build.folder.hostPath()); },
      testing_support::kStateWaitMs));
  EXPECT_EQ(textOutputs(build), atTheEnd);
}
INSTANTIATE_TEST_SUITE_P(Table, RunsAhead,
                         ::testing::Values(EndCase{"Abort", BuildEnd::Abort},
                                           EndCase{"WriteError", BuildEnd::WriteError},
                                           EndCase{"Close", BuildEnd::Close}),
                         [](const auto& info) { return std::string(info.param.name); });

// An abort does not wait for the conversions under way: they stop at once, their partial
// output goes, and the documents they were for count as not reached.
TEST(Conversion, AbortStopsTheRunningConversionsAndRemovesTheirOutput) {
  Build build;
  // Each run writes a half output at once, then sleeps 120 s, so only the abort can end it in
  // time.
  build.useStandIn("printf 'halb\\n' > \"$5\"\nexec sleep 120\n");
  build.list({build.pdfOfText("a.pdf", "a"), build.pdfOfText("b.pdf", "b")});
  writeHost(build.folder.hostPath("Datenbank/T_UTF8Dokument.txt"), "alt");
  QTimer watch;
  watch.setInterval(10);
  // Message processing during the wait fires this every 10 ms; once both outputs exist, two runs
  // are under way and the abort is set.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (textOutputs(build).size() == 2) build.host.abortNow = true;
  });
  watch.start();
  build.run();
  EXPECT_TRUE(build.host.abortNow);
  EXPECT_EQ(textOutputs(build), QStringList());
  EXPECT_EQ(build.state.DocumentCount, 0);
  // Neither document reached the file: the older "alt" is replaced by nothing.
  EXPECT_EQ(build.document(), QByteArray());
  EXPECT_TRUE(build.state.ExclusionPrefixes.isEmpty());
}

// A program killed with SIGKILL takes its pdftotext runs with it: none goes on writing into
// its folder.
TEST(Conversion, AKilledProgramLeavesNoConversionRunning) {
  Build build;
  const QString pids = build.folder.hostPath("laeufe");
  // exec keeps the shell's id for the sleep, so each logged id belongs to the process still
  // running in the folder.
  build.useStandIn("echo $$ >> '" + pids.toUtf8() + "'\nexec sleep 120\n");
  QStringList paths;
  for (int i = 0; i < 4; ++i) paths.append(build.pdfOfText(QString("d%1.pdf").arg(i), "d"));
  build.list(paths);
  // The program is killed once as many ids are logged as host.ahead allows runs at once;
  // afterwards none of them may still be running.
  ASSERT_TRUE(testing_support::killWhileWorking(
      [&] { build.run(); },
      [&] { return testing_support::processIdsIn(pids).size() == build.host.ahead; },
      testing_support::kStateWaitMs));
  const QList<pid_t> started = testing_support::processIdsIn(pids);
  EXPECT_EQ(testing_support::processesLeftRunning(started, testing_support::kStateWaitMs),
            QList<pid_t>());
}
