// A new database as an everyday user builds it: the program's windows run as a user without
// rights (runuser) on a real X server, the build starts Koridex through pkexec, polkitd on a
// system bus decides by a rule, and Koridex lists a real NTFS drive for the build. When the
// rule refuses, the build ends at once with a box that says so, not after the time limit.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "main/BuildDriverLogic.h"
#include "main/NewDatabaseDialogLogic.h"
#include "platform/classlib/Dialogs.h"
#include "platform/processes/Security.h"
#include "tests/support/BuildDriving.h"
#include "tests/support/MountedNtfsDrive.h"
#include "tests/support/NtfsTestImage.h"
#include "tests/support/PkexecScene.h"
#include "tests/support/XvfbServer.h"

using namespace testing_support;

namespace {

void fillDrive(const QString& root) {
  writePdf(root + u"/Akten/Prüfung der Brücke.pdf"_qs, u"Größe der Prüfung\nÄrger über Öl"_qs);
  writePdf(root + "/Akten/Bericht.pdf", "Bericht zum Stand der Arbeiten");
  writeHostFile(root + "/Akten/notiz.txt", "kein PDF");
}

bool reachableBy(const char* user, const QString& path) {
  return QProcess::execute("runuser", {"-u", user, "--", "test", "-r", path}) == 0;
}

// Runs this program's child test as the scene's user on the server, over the drive's map.
void runChildAsUser(const PkexecScene& scene, const XvfbServer& server, bool allowed) {
  TempFolder staging;
  ::chmod(QFile::encodeName(staging.hostPath()).constData(), 0755);
  const QString driveFolder = staging.hostPath("drive");
  QDir().mkpath(driveFolder);
  ::chmod(QFile::encodeName(driveFolder).constData(), 0755);
  const QString map = staging.hostPath("Laufwerke.txt");
  const QByteArray savedMap = qgetenv("VARNIK_DRIVE_MAP");
  qputenv("VARNIK_DRIVE_MAP", QFile::encodeName(map));
  MountedNtfsDrive drive(driveFolder, u'E', 16, fillDrive);
  qputenv("VARNIK_DRIVE_MAP", savedMap);
  ASSERT_TRUE(drive.ready()) << drive.error().toStdString();
  ASSERT_EQ(::chown(QFile::encodeName(map).constData(), scene.userId(), scene.groupId()), 0);

  // This program and Koridex where the user can run them (a build tree may be closed to it).
  QString program = QCoreApplication::applicationFilePath();
  QString binFolder = QStringLiteral(VARNIK_BIN_DIR);
  if (!reachableBy(PkexecScene::kUser, program) ||
      !reachableBy(PkexecScene::kUser, binFolder + "/Koridex")) {
    binFolder = staging.hostPath("bin");
    QDir().mkpath(binFolder);
    ::chmod(QFile::encodeName(binFolder).constData(), 0755);
    ASSERT_TRUE(QFile::copy(program, binFolder + "/test"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VARNIK_BIN_DIR) + "/Koridex", binFolder + "/Koridex"));
    program = binFolder + "/test";
  }

  QProcess child;
  QProcessEnvironment environment = server.environment();
  for (const char* name : {"VARNIK_REGISTRY", "XDG_RUNTIME_DIR", "XAUTHORITY", "TMPDIR"})
    environment.remove(name);
  environment.insert("QT_QPA_PLATFORM", "xcb");
  environment.insert("VARNIK_DRIVE_MAP", map);
  environment.insert("VARNIK_TEST_BIN_DIR", binFolder);
  environment.insert("VARNIK_TEST_DRIVE", drive.root());
  environment.insert("VARNIK_TEST_RIGHTS", allowed ? "granted" : "refused");
  child.setProcessEnvironment(environment);
  child.setWorkingDirectory(staging.hostPath());
  child.setProcessChannelMode(QProcess::MergedChannels);
  // The same test again, as the user: there it takes the child's part.
  const ::testing::TestInfo* const self = ::testing::UnitTest::GetInstance()->current_test_info();
  child.start("runuser",
              {"-u", PkexecScene::kUser, "--", program,
               QString("--gtest_filter=%1.%2").arg(self->test_suite_name(), self->name())});
  ASSERT_TRUE(child.waitForFinished(600000));
  const QByteArray output = child.readAll();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// The child: the windows as the user, one new database over the drive by the builder road.
void buildAsTheUser() {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  ASSERT_FALSE(platform::isProcessElevated());
  const QString driveRoot = qEnvironmentVariable("VARNIK_TEST_DRIVE");
  const bool granted = qEnvironmentVariable("VARNIK_TEST_RIGHTS") == "granted";
  ASSERT_FALSE(driveRoot.isEmpty());

  ProgramWindows windows;
  platform::DialogScript boxes;
  platform::FolderBrowserScript folders;
  newDatabaseDialogState() = NewDatabaseDialogState();
  windows.start();
  {
    DialogFiller filler(windows, folders, "Akten", driveRoot + "/Akten", true);
    QTest::mouseClick(windows.mainForm->NeuErstellenBtn, Qt::LeftButton);
    ASSERT_TRUE(windows.finished(300000)) << windows.mainForm->Label1->text().toStdString();
  }
  const QString list = windows.databaseFile("Haupt_Dateinamen_Liste_Laufwerk_E.txt");
  if (!granted) {
    EXPECT_EQ(windows.mainForm->Label1->text().toStdString(),
              builddriver::noRightsStatusText().toStdString());
    EXPECT_TRUE(
        boxes.texts().contains(builddriver::noRightsMessage(builddriver::RightsAnswer::NotGranted)))
        << boxes.texts().join('|').toStdString();
    EXPECT_FALSE(boxes.texts().contains(builddriver::timeLimitMessage()));
    EXPECT_FALSE(QFile::exists(list));
    EXPECT_FALSE(QFile::exists(windows.databaseFile("Akten.dat")));
    EXPECT_TRUE(windows.mainForm->NeuErstellenBtn->isEnabled());
    return;
  }
  ASSERT_EQ(windows.mainForm->Label1->text().toStdString(), "Fertig mit der Indizierung.")
      << boxes.texts().join('|').toStdString();
  // Koridex wrote the list with root's rights and handed it to the user.
  EXPECT_EQ(QFileInfo(list).ownerId(), ::getuid());
  bool listOk = false;
  const QStringList listed =
      ntfs_test::expandLines(ntfs_test::listLines(readHostFile(list), &listOk));
  ASSERT_TRUE(listOk);
  EXPECT_TRUE(listed.contains("E:\\Akten\\Bericht.pdf")) << listed.join('|').toStdString();
  const QByteArray document = readHostFile(windows.databaseFile("Akten_UTF8Dokument.txt"));
  const QByteArray info = readHostFile(windows.databaseFile("Akten.dat"));
  for (const QString& name : {u"Prüfung der Brücke.pdf"_qs, u"Bericht.pdf"_qs}) {
    const QString path = "E:\\Akten\\" + name;
    EXPECT_TRUE(info.contains(twiceUtf8(path.toUtf8()) + "\r\n")) << info.toStdString();
    const Extracted text = extractText(driveRoot + "/Akten/" + name);
    ASSERT_TRUE(text.written);
    EXPECT_TRUE(document.contains(documentEntry(path, text.text))) << document.toStdString();
  }
  EXPECT_FALSE(info.contains("notiz.txt"));
}

struct RightsCase {
  const char* name;
  bool allowed;
};
class BuildWithRights : public ::testing::TestWithParam<RightsCase> {};

}  // namespace

TEST_P(BuildWithRights, AsAnEverydayUser) {
  if (!qEnvironmentVariableIsEmpty("VARNIK_TEST_RIGHTS")) return buildAsTheUser();
  if (::geteuid() != 0) GTEST_SKIP() << "runs the program as another user: needs root";
  PkexecScene scene(GetParam().allowed);
  ASSERT_TRUE(scene.ready()) << scene.error().toStdString();
  XvfbServer server;
  ASSERT_TRUE(server.running()) << "Xvfb did not start";
  runChildAsUser(scene, server, GetParam().allowed);
}
INSTANTIATE_TEST_SUITE_P(Table, BuildWithRights,
                         ::testing::Values(RightsCase{"Granted", true},
                                           RightsCase{"Refused", false}),
                         [](const auto& info) { return std::string(info.param.name); });
