// The builder program on real NTFS images: the list it writes beside itself (order, same-
// folder lines, filter, encoding), its arguments, the administrator test, a list that
// cannot be created, the ownership of a list written by an elevated run, and a build through
// the main program's windows over a drive whose names the line-based list cannot carry.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "filelist/DriveFileList.h"
#include "filelist/KoridexForm.h"
#include "filelist/ProgressForm.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/Dialogs.h"
#include "platform/files/DriveMap.h"
#include "platform/x11/X11Windows.h"
#include "tests/filelist/FakeVolume.h"
#include "tests/filelist/KoridexProgram.h"
#include "tests/support/BuildDriving.h"
#include "tests/support/MountedNtfsDrive.h"
#include "tests/support/NtfsTestImage.h"
#include "tests/support/ProgramTestFiles.h"
#include "tests/support/StateWait.h"
#include "tests/support/XvfbServer.h"

namespace {

using koridex_test::ProgramFolder;

// Built once per suite in SetUpTestSuite and shared by every Koridex test. A non-empty error makes
// SetUp fail each test.
struct Images {
  QTemporaryDir dir;
  QString standard, records4k, empty, many, plain;
  QString error;
  // Used both to fill the many image and as the expected count of listed files.
  int manyFiles = 5800;
};
Images* images = nullptr;

// Compared as UTF-8 through QString::fromUtf8, since the text holds umlauts.
const char kAdminMessage[] =
    "Starten Sie das Programm mit Adminrechten! Rechte Maustaste und im Menü auf \"Als "
    "Administrator ausführen\" klicken.";

// A missing file yields "<missing>", so it never equals the empty list that an empty or non-NTFS
// drive must produce.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The checks every written list must pass: its encoding and line ends, the order of the
// user's locale without regard to case, no two paths equal in that order, same-folder lines
// exactly where the folder part repeats, and nothing under ":\$".
QStringList checkedPaths(const QByteArray& bytes) {
  bool ok = false;
  const QStringList lines = ntfs_test::listLines(bytes, &ok);
  EXPECT_TRUE(ok) << "not a list of CR LF lines";
  const QStringList paths = ntfs_test::expandLines(lines);
  for (qsizetype i = 0; i < paths.size(); ++i) {
    EXPECT_FALSE(paths[i].contains(":\\$")) << paths[i].toStdString();
    // The first line has no line before it, so it must never be a same-folder line.
    if (i == 0) {
      EXPECT_FALSE(lines[i].startsWith("\" "));
      continue;
    }
    // Strictly less ignoring case, so this checks the order and also that no two paths are equal
    // in that order.
    EXPECT_LT(platform::compareTextIgnoreCase(paths[i - 1], paths[i]), 0)
        << paths[i - 1].toStdString() << " / " << paths[i].toStdString();
    // Adjacent paths share a folder when their folder parts have equal length and text.
    // "E:\x\a.txt" then "E:\x\c.txt" gives the line `" c.txt`, while "E:\x\y\b.txt" stands in
    // full.
    const qsizetype a = filelist::FolderPartLength(paths[i - 1]),
                    b = filelist::FolderPartLength(paths[i]);
    const bool sameFolder = a == b && paths[i - 1].left(a) == paths[i].left(b);
    EXPECT_EQ(lines[i].startsWith("\" "), sameFolder) << lines[i].toStdString();
  }
  return paths;
}

class Koridex : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    images = new Images;
    const QString d = images->dir.path();
    QString& error = images->error;
    images->standard = d + "/standard.img";
    images->records4k = d + "/records4k.img";
    images->empty = d + "/empty.img";
    images->many = d + "/many.img";
    images->plain = d + "/plain.img";
    // 1 MiB of 'x' with no file system, for a drive that is not NTFS.
    ntfs_test::writeFile(images->plain, QByteArray(1 << 20, 'x'));
    // The steps are chained with &&, so the first failure stops the rest and leaves its message in
    // error. On success error is cleared, so SetUp lets the tests run.
    const bool ok =
        ntfs_test::makeImage(images->standard, 48, 512, 4096, &error) &&
        ntfs_test::fillImage(images->standard, d + "/m1", ntfs_test::fillStandardTree, &error) &&
        ntfs_test::makeImage(images->records4k, 48, 4096, 4096, &error) &&
        ntfs_test::fillImage(images->records4k, d + "/m2", ntfs_test::fillStandardTree, &error) &&
        ntfs_test::makeImage(images->empty, 16, 512, 4096, &error) &&
        ntfs_test::makeImage(images->many, 64, 512, 4096, &error) &&
        ntfs_test::fillImage(
            images->many, d + "/m3",
            [](const QString& root) {
              // 100 files to a folder: f0 to f57 for 5800 files.
              for (int i = 0; i < images->manyFiles; ++i)
                ntfs_test::writeFile(root + QString("/f%1/datei%2.pdf").arg(i / 100).arg(i), {});
            },
            &error);
    if (ok)
      error.clear();
    else if (error.isEmpty())
      error = "image preparation failed";
  }
  static void TearDownTestSuite() {
    delete images;
    images = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(images->error.isEmpty()) << images->error.toStdString(); }
};

TEST_F(Koridex, WritesTheSortedListOfTheDriveAndEndsItself) {
  ProgramFolder folder;
  folder.mapDrive("E", images->dir.path() + "/m1", images->standard);
  int exitCode = -1;
  // run() returns false when the program had to be killed or did not exit normally.
  ASSERT_TRUE(folder.run({"open", "E"}, &exitCode)) << "Koridex did not end by itself";
  EXPECT_EQ(exitCode, 0);
  const QByteArray bytes = readAll(folder.listPath("E"));
  // Root files: the first line in full, the next ones of that folder as same-folder lines.
  EXPECT_TRUE(bytes.startsWith("E:\\a.pdf\r\n\" b.pdf\r\n\" big.bin\r\n"))
      << bytes.left(80).toStdString();
  // Names outside 1252 arrive as UTF-8, a character above U+FFFF as its two halves.
  EXPECT_TRUE(
      bytes.contains("E:\\\xC3\x9C"
                     "bersicht\\"))
      << bytes.toStdString();
  EXPECT_TRUE(
      bytes.contains("Stra\xC3\x9F"
                     "e.pdf\r\n"));
  EXPECT_TRUE(bytes.contains("\xED\xA0\xBD\xED\xB8\x80.pdf\r\n"));
  // Equal but for case: the lower record stays; the folder "Daten" differs from "daten".
  EXPECT_TRUE(bytes.contains("E:\\daten\\a.pdf\r\nE:\\Daten\\b.pdf\r\n")) << bytes.toStdString();
  EXPECT_TRUE(bytes.contains("E:\\x\\a.txt\r\n\" c.txt\r\nE:\\x\\y\\b.txt\r\n"));
  EXPECT_TRUE(bytes.contains("E:\\Ordner\\$x.pdf\r\n"));
  QStringList paths = checkedPaths(bytes);
  // Of the two names of one hard-linked file, exactly one must be listed, either one.
  const bool eins = paths.removeAll("E:\\links\\one\\eins.pdf") == 1;
  const bool zwei = paths.removeAll("E:\\links\\two\\zwei.pdf") == 1;
  EXPECT_TRUE(eins != zwei) << "a hard-linked file is listed once";
  QStringList expected = ntfs_test::standardTreeListed("E");
  // Both are sorted plainly because checkedPaths keeps the list's locale order; only the set of
  // paths is compared here.
  std::sort(paths.begin(), paths.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(paths, expected);
}

TEST_F(Koridex, LowerCaseLetterAnd4096ByteRecords) {
  ProgramFolder folder;
  folder.mapDrive("E", images->dir.path() + "/m2", images->records4k);
  ASSERT_TRUE(folder.run({"open", "e"}));
  // One list for the drive whatever the letter's case; its paths keep the letter as passed.
  ASSERT_TRUE(QFileInfo::exists(folder.listPath("E")));
  EXPECT_FALSE(QFileInfo::exists(folder.listPath("e")));
  QStringList paths = checkedPaths(readAll(folder.listPath("E")));
  // Either link name may be the one listed, so both are removed before comparing.
  paths.removeAll("e:\\links\\one\\eins.pdf");
  paths.removeAll("e:\\links\\two\\zwei.pdf");
  QStringList expected = ntfs_test::standardTreeListed("e");
  std::sort(paths.begin(), paths.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(paths, expected);
}

TEST_F(Koridex, EmptyVolumeAndNonNtfsDriveGiveAnEmptyListAndTheProgramEnds) {
  ProgramFolder folder;
  folder.mapDrive("E", images->dir.path(), images->empty);
  folder.mapDrive("F", images->dir.path(), images->plain);
  folder.mapDrive("G", images->dir.path(), images->dir.path() + "/no-such-device");
  // Each drive must still get a list file; readAll would return "<missing>" if none were written.
  for (const QString letter : {"E", "F", "G"}) {
    int exitCode = -1;
    ASSERT_TRUE(folder.run({"open", letter}, &exitCode)) << letter.toStdString();
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(readAll(folder.listPath(letter)), QByteArray()) << letter.toStdString();
  }
}

TEST_F(Koridex, ElevatedRunReplacesALinkAndHandsTheListToTheUser) {
  ProgramFolder folder;
  folder.mapDrive("E", images->dir.path() + "/m1", images->standard);
  const QString victim = folder.dir.path() + "/victim.txt";
  ntfs_test::writeFile(victim, "keep me");
  // The list path is first a symbolic link to a file outside Datenbank, which must keep its
  // content.
  ASSERT_TRUE(QFile::link(victim, folder.listPath("E")));
  QProcessEnvironment env = folder.environment();
  // Set so the run treats the user 4321 as the one it was elevated for; the list must end up owned
  // by that user.
  env.insert("PKEXEC_UID", "4321");
  ASSERT_TRUE(folder.run({"open", "E"}, nullptr, env));
  EXPECT_EQ(readAll(victim), "keep me");
  const QFileInfo list(folder.listPath("E"));
  EXPECT_FALSE(list.isSymLink());
  EXPECT_EQ(list.ownerId(), 4321u);
  EXPECT_TRUE(readAll(list.filePath()).startsWith("E:\\a.pdf\r\n"));
  // Exactly one file in Datenbank: the list itself, with no temporary file beside it.
  EXPECT_EQ(QDir(folder.dir.path() + "/Datenbank").entryList(QDir::Files | QDir::Hidden).size(), 1)
      << "no temporary file is left behind";
}

TEST_F(Koridex, WithoutADriveArgumentTheWindowStaysAndNothingIsWritten) {
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.running()) << "Xvfb did not start";
  ProgramFolder folder;
  QProcess process;
  process.setProcessEnvironment(folder.environment(server.environment()));
  process.start(folder.program, {"open"});
  ASSERT_TRUE(process.waitForStarted(testing_support::kStateWaitMs));
  // Its window shows, the program still there: one that ends without a drive ends at its start.
  platform::X11Display display(server.display());
  ASSERT_TRUE(display.connected());
  // Stops waiting as soon as the program exits or its window appears; either way the next check
  // decides.
  EXPECT_TRUE(testing_support::waitFor(
      [&] {
        return process.state() == QProcess::NotRunning ||
               display.findWindowByClass("TMainForm") != 0;
      },
      testing_support::kStateWaitMs));
  EXPECT_EQ(process.state(), QProcess::Running) << "the builder ended without a drive";
  process.kill();
  process.waitForFinished(5000);
  EXPECT_TRUE(QDir(folder.dir.path() + "/Datenbank").isEmpty());
}

// The window class itself, in this process: its surroundings are the test's.
struct FormRun {
  bool ended = false;
  std::unique_ptr<TMainForm> form;
  // volumes is passed on as given, so tests without a fake leave it null. admin feeds isUserAdmin,
  // and terminate only sets ended, so the test process keeps running.
  FormRun(const QStringList& arguments, const QString& folder, bool admin = true,
          filelist::VolumeApi* volumes = nullptr) {
    KoridexSurroundings s;
    s.volumes = volumes;
    s.arguments = arguments;
    s.executableFolder = folder;
    s.isUserAdmin = [admin] { return admin; };
    s.terminate = [this] { ended = true; };
    form = std::make_unique<TMainForm>(s);
  }
  // Shows the window and handles messages until the program would end, the condition holds or
  // the time is up.
  void showUntil(const std::function<bool()>& condition = [] { return false; }) {
    // A form that refused in its constructor is never shown, but the loop still runs until the
    // time is up.
    if (!form->refused()) form->show();
    QElapsedTimer clock;
    clock.start();
    while (!ended && !condition() && clock.elapsed() < testing_support::kStateWaitMs)
      platform::ProcessMessages();
  }
  // Shows the window until its first paint is drawn and what that paint starts has run.
  void showUntilPainted() {
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get(), testing_support::kStateWaitMs));
    // Three rounds of message handling after exposure let the work queued by the first paint run.
    for (int round = 0; round < 3; ++round) platform::ProcessMessages();
  }
};

TEST_F(Koridex, WithoutAdministratorRightsTheMessageIsShownAndNothingRuns) {
  platform::DialogScript script;
  ProgramFolder folder;
  platform::DriveMap::setEntry({'E', images->dir.path() + "/m1", images->standard});
  FormRun run({"open", "E"}, folder.dir.path(), false);
  // The refusal happens in the constructor, before any show, so nothing is written and no window
  // appears.
  EXPECT_TRUE(run.form->refused());
  ASSERT_EQ(script.texts(), QStringList{QString::fromUtf8(kAdminMessage)});
  EXPECT_FALSE(run.form->isVisible());
  EXPECT_TRUE(QDir(folder.dir.path() + "/Datenbank").isEmpty());
}

// The answer to the question for the drive's rights: declined or refused, the program ends at
// once with pkexec's answer and no box of its own (the main program shows one); without a way
// to ask, the administrator message shows; otherwise the work goes on.
struct RightsRow {
  const char* name;
  platform::VolumeRightsAnswer answer;
  bool refused;
  int exitCode;
  bool adminMessage;
};
class KoridexRightsAnswer : public ::testing::TestWithParam<RightsRow> {};

TEST_P(KoridexRightsAnswer, TheAnswerDecidesTheStart) {
  // Records the letter passed to ObtainVolume and returns the row's answer; everything else comes
  // from FakeVolume.
  struct AnsweringVolume : fake_volume::FakeVolume {
    platform::VolumeRightsAnswer answer{};
    QChar asked;
    platform::VolumeRightsAnswer ObtainVolume(QChar letter) override {
      asked = letter;
      return answer;
    }
  } volume;
  volume.answer = GetParam().answer;
  platform::DialogScript script;
  ProgramFolder folder;
  FormRun run({"open", "e"}, folder.dir.path(), true, &volume);
  // The letter reaches ObtainVolume in lower case, as it was given on the command line.
  EXPECT_EQ(volume.asked, u'e');
  EXPECT_EQ(run.form->refused(), GetParam().refused);
  EXPECT_EQ(run.form->exitCode(), GetParam().exitCode);
  EXPECT_EQ(script.texts(), GetParam().adminMessage ? QStringList{QString::fromUtf8(kAdminMessage)}
                                                    : QStringList());
}
// Declined and NotGranted refuse with 126 and 127 and show no box. CannotAsk refuses with exit
// code 0 and the administrator message. Held and NoVolume let the start go on.
INSTANTIATE_TEST_SUITE_P(
    Table, KoridexRightsAnswer,
    ::testing::Values(
        RightsRow{"Declined", platform::VolumeRightsAnswer::Declined, true, 126, false},
        RightsRow{"NotGranted", platform::VolumeRightsAnswer::NotGranted, true, 127, false},
        RightsRow{"CannotAsk", platform::VolumeRightsAnswer::CannotAsk, true, 0, true},
        RightsRow{"Held", platform::VolumeRightsAnswer::Held, false, 0, false},
        RightsRow{"NoVolume", platform::VolumeRightsAnswer::NoVolume, false, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Koridex, IdleWindowForNoArgumentsOrOpenAlone) {
  for (const QStringList& arguments : {QStringList{}, QStringList{"open"}}) {
    platform::DialogScript script;
    ProgramFolder folder;
    FormRun run(arguments, folder.dir.path());
    run.showUntilPainted();
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(run.form->windowTitle(), QString());
    EXPECT_TRUE(QDir(folder.dir.path() + "/Datenbank").isEmpty());
    EXPECT_TRUE(script.texts().isEmpty());
    // Even with no drive, the base folder is set and ends with a backslash.
    EXPECT_TRUE(run.form->moduleState().BaseFolder.endsWith('\\'));
  }
}

TEST_F(Koridex, ManyFilesMakeAboutFiftySixProgressStepsAndAreAllListed) {
  platform::DialogScript script;
  ProgramFolder folder;
  platform::DriveMap::setEntry({'E', images->dir.path() + "/m3", images->many});
  FormRun run({"open", "E"}, folder.dir.path());
  // The Windows form of the program folder plus a backslash, already set in the constructor before
  // the window shows.
  EXPECT_EQ(run.form->moduleState().BaseFolder,
            platform::DriveMap::toWindowsPath(folder.dir.path()) + "\\");
  run.showUntil();
  ASSERT_TRUE(run.ended);
  EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join("|").toStdString();
  EXPECT_EQ(run.form->windowTitle(), QString());
  // 5800 files give 56 or 57 steps; both are accepted.
  EXPECT_GE(run.form->progressSteps(), 56);
  EXPECT_LE(run.form->progressSteps(), 57);
  EXPECT_EQ(run.form->frm_Progress->progress->value(), 100);
  EXPECT_TRUE(run.form->sb->currentMessage().endsWith(
      "  -  " + filelist::InsertThousandSeparators(images->manyFiles) +
      " Dateien mit Ordnerangabe eingelesen."))
      << run.form->sb->currentMessage().toStdString();
  const QStringList paths = checkedPaths(readAll(folder.listPath("E")));
  EXPECT_EQ(paths.size(), images->manyFiles);
}

TEST_F(Koridex, FewerThan56RecordsMakeAProgressStepAtEveryRecord) {
  fake_volume::FakeVolume volume;
  // Record 5 is the root directory named "." whose parent is itself; records 16 to 69 are 54 files
  // in it.
  volume.records[5] = fake_volume::RecordBuilder().directory().fileName(5, ".").end();
  for (uint64_t r = 16; r < 16 + 54; ++r)
    volume.records[r] = fake_volume::RecordBuilder().fileName(5, QString("d%1.pdf").arg(r)).end();
  platform::DialogScript script;
  ProgramFolder folder;
  FormRun run({"open", "E"}, folder.dir.path(), true, &volume);
  run.showUntil();
  ASSERT_TRUE(run.ended);
  // 55 records in all (the root plus 54 files) give one step each, so 55 steps.
  EXPECT_EQ(run.form->progressSteps(), 55);
  EXPECT_EQ(checkedPaths(readAll(folder.listPath("E"))).size(), 54);
}

TEST_F(Koridex, ListThatCannotBeCreatedShowsTheErrorAndKeepsTheCaption) {
  platform::DialogScript script;
  ProgramFolder folder(false);  // no Datenbank folder
  platform::DriveMap::setEntry({'E', images->dir.path() + "/m1", images->standard});
  FormRun run({"open", "E"}, folder.dir.path());
  // Stops at the first box rather than at the end, since a list that cannot be created must not
  // end the program.
  run.showUntil([&] { return !script.texts().isEmpty(); });
  // One more round after the box, so an end or a caption change that follows it would still be
  // seen.
  platform::ProcessMessages();
  EXPECT_FALSE(run.ended);
  const QString listPath = platform::DriveMap::toWindowsPath(folder.dir.path()) +
                           "\\Datenbank\\Haupt_Dateinamen_Liste_Laufwerk_E.txt";
  ASSERT_EQ(script.texts(), QStringList{"Datei " + listPath + " kann nicht erstellt werden"});
  EXPECT_EQ(run.form->windowTitle(), "Koridex - von Laufwerk E:\\");
  // The progress window stays open beside the error box.
  EXPECT_TRUE(run.form->frm_Progress->isVisible());
}

// A name holding LF or CR cannot stand on one line of the list: it is left out, and every
// other file of its folder is listed, selected and indexed by a build through the windows.
TEST(KoridexBuild, NamesWithLineBreaksAreLeftOutAndTheRestOfTheirFolderIsIndexed) {
  using namespace testing_support;
  TempFolder driveFolder;
  // The five names listed, in the order the list must hold them; the expected paths are compared
  // without sorting.
  const QStringList kept = {"Anfang.pdf", "Zeile1.pdf", "Zeile2.pdf", "Zeile3.pdf", "Zeile4.pdf"};
  MountedNtfsDrive drive(driveFolder.hostPath(), u'E', 32, [&](const QString& root) {
    for (const QString& name : kept) writePdf(root + "/Akten/" + name, "Text von " + name);
    writePdf(root + "/Akten/Zeile\nUmbruch.pdf", "Text mit Zeilenumbruch");
    writePdf(root + u"/Akten/Wagen\rRücklauf.pdf"_qs, "Text mit Wagenrücklauf");
    writePdf(root + "/Zeilen\nOrdner/innen.pdf", "Text im Ordner");
  });
  ASSERT_TRUE(drive.ready()) << drive.error().toStdString();
  // Confirms the drive really holds a name with LF, so an empty result would not be trivially
  // true.
  ASSERT_TRUE(QFile::exists(drive.hostPath("Akten/Zeile\nUmbruch.pdf")));
  ProgramWindows windows;
  platform::DialogScript boxes;
  platform::FolderBrowserScript folders;
  windows.start();
  DialogFiller filler(windows, folders, "Akten", drive.hostPath("Akten"), true);
  QTest::mouseClick(windows.mainForm->NeuErstellenBtn, Qt::LeftButton);
  ASSERT_TRUE(windows.finished(testing_support::kStateWaitMs))
      << windows.mainForm->Label1->text().toStdString();
  EXPECT_EQ(windows.mainForm->Label1->text(), "Fertig mit der Indizierung.");

  const QByteArray list =
      readHostFile(windows.databaseFile("Haupt_Dateinamen_Liste_Laufwerk_E.txt"));
  QStringList paths = checkedPaths(list);
  QStringList expected;
  for (const QString& name : kept) expected << "E:\\Akten\\" + name;
  EXPECT_EQ(paths, expected) << list.toStdString();

  const QByteArray info = readHostFile(windows.databaseFile("Akten.dat"));
  // The info file starts with the folder and pattern line, then one CR LF line per selected path.
  QByteArray expectedInfo = "PFAD_UND_ENDUNGEN= E:\\Akten *.pdf    \r\n";
  for (const QString& path : expected) expectedInfo += path.toUtf8() + "\r\n";
  EXPECT_EQ(info, expectedInfo);
  const QByteArray document = readHostFile(windows.databaseFile("Akten_UTF8Dokument.txt"));
  for (const QString& name : kept)
    EXPECT_TRUE(document.contains(("Text von " + name).toUtf8())) << name.toStdString();
  // No text of the files left out reaches the document.
  EXPECT_FALSE(document.contains("Zeilenumbruch"));
}

}  // namespace
