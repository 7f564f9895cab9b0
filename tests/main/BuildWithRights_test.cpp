// A new database as an everyday user builds it: the program's windows run as a user without
// rights (runuser) on a real X server, the build starts Koridex with the user's rights, Koridex
// asks pkexec for its root part, polkitd on a system bus decides by a rule that allows that
// action alone, and Koridex lists a real NTFS drive, whose image only root may read, from the
// volume the root part opened for it. Koridex itself never runs as root. When the rule
// refuses, the build ends at once with a box that says so, not after the time limit.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QSet>
#include <atomic>
#include <mutex>
#include <thread>

#include "main/BuildDriverLogic.h"
#include "main/NewDatabaseDialogLogic.h"
#include "platform/classlib/Dialogs.h"
#include "platform/processes/Security.h"
#include "tests/support/BuildDriving.h"
#include "tests/support/MountedNtfsDrive.h"
#include "tests/support/NtfsTestImage.h"
#include "tests/support/PkexecScene.h"
#include "tests/support/TestAsUser.h"
#include "tests/support/XvfbServer.h"

using namespace testing_support;

namespace {

void fillDrive(const QString& root) {
  writePdf(root + u"/Akten/Prüfung der Brücke.pdf"_qs, u"Größe der Prüfung\nÄrger über Öl"_qs);
  writePdf(root + "/Akten/Bericht.pdf", "Bericht zum Stand der Arbeiten");
  writeHostFile(root + "/Akten/notiz.txt", "kein PDF");
}

// The user and group ids of every process of Koridex with the marker in its environment
// (other tests may run their own) seen while `running` holds, read from /proc ("Uid:" and
// "Gid:" lines: real, effective, saved, file system).
struct ProcessWatch {
  explicit ProcessWatch(const QByteArray& marker) : marker(marker) {}
  const QByteArray marker;
  std::atomic<bool> running{true};
  std::mutex mutex;
  QSet<QByteArray> idLines;
  std::thread thread{[this] {
    while (running) {
      for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // By the program file: Koridex starts itself once more through /proc/self/exe, after
        // which its process name reads "exe".
        if (QFileInfo(QFile::symLinkTarget("/proc/" + pid + "/exe")).fileName() != "Koridex")
          continue;
        QFile environ("/proc/" + pid + "/environ");
        if (!environ.open(QIODevice::ReadOnly) || !environ.readAll().split('\0').contains(marker))
          continue;
        QFile status("/proc/" + pid + "/status");
        if (!status.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : status.readAll().split('\n'))
          if (line.startsWith("Uid:") || line.startsWith("Gid:")) {
            const std::lock_guard<std::mutex> guard(mutex);
            idLines.insert(line.simplified());
          }
      }
    }
  }};
  ~ProcessWatch() { stop(); }
  void stop() {
    running = false;
    if (thread.joinable()) thread.join();
  }
};

// Runs this program's child test as the scene's user on the server, over the drive's map.
// usersImage: the image lies in the user's folder and is the user's, as the demo drive's;
// otherwise only root may read it, as a USB stick's device.
void runChildAsUser(const PkexecScene& scene, const XvfbServer& server, bool allowed,
                    bool usersImage) {
  TempFolder staging;
  ::chmod(QFile::encodeName(staging.hostPath()).constData(), 0755);
  const QString driveFolder = staging.hostPath("drive");
  const QString imageFolder = staging.hostPath("root-only");
  QDir().mkpath(driveFolder);
  QDir().mkpath(imageFolder);
  ::chmod(QFile::encodeName(driveFolder).constData(), 0755);
  ::chmod(QFile::encodeName(imageFolder).constData(), usersImage ? 0755 : 0700);
  const QString map = staging.hostPath("Laufwerke.txt");
  const QByteArray savedMap = qgetenv("VARNIK_DRIVE_MAP");
  qputenv("VARNIK_DRIVE_MAP", QFile::encodeName(map));
  MountedNtfsDrive drive(driveFolder, u'E', 16, fillDrive, imageFolder);
  qputenv("VARNIK_DRIVE_MAP", savedMap);
  ASSERT_TRUE(drive.ready()) << drive.error().toStdString();
  ASSERT_EQ(::chown(QFile::encodeName(map).constData(), scene.userId(), scene.groupId()), 0);
  if (usersImage) {
    for (const QString& path : {imageFolder, drive.image()})
      ASSERT_EQ(::chown(QFile::encodeName(path).constData(), scene.userId(), scene.groupId()), 0);
  }
  ASSERT_EQ(reachableBy(PkexecScene::kUser, drive.image()), usersImage);
  // The rule grants the drive reader's action and nothing else: not pkexec's own action for
  // any program, through which the old question granted every command.
  EXPECT_EQ(PkexecScene::pkexecAsUser({"/usr/bin/env", "true"}), 127);

  QProcessEnvironment environment = server.environment();
  for (const char* name : {"VARNIK_REGISTRY", "XDG_RUNTIME_DIR", "XAUTHORITY", "TMPDIR"})
    environment.remove(name);
  environment.insert("QT_QPA_PLATFORM", "xcb");
  environment.insert("VARNIK_DRIVE_MAP", map);
  environment.insert("VARNIK_TEST_DRIVE", drive.root());
  environment.insert("VARNIK_TEST_RIGHTS", allowed ? "granted" : "refused");
  ProcessWatch watch(("VARNIK_DRIVE_MAP=" + map).toUtf8());
  const ChildTestRun child =
      runThisTestAs(PkexecScene::kUser, staging.hostPath(), environment, nullptr);
  watch.stop();
  EXPECT_TRUE(child.passed()) << child.output.toStdString();
  if (!allowed) return;
  // Koridex ran, and only ever with the user's ids: its reader never had root.
  const QString uid = QString::number(scene.userId()), gid = QString::number(scene.groupId());
  const QSet<QByteArray> expected = {QString("Uid: %1 %1 %1 %1").arg(uid).toUtf8(),
                                     QString("Gid: %1 %1 %1 %1").arg(gid).toUtf8()};
  EXPECT_EQ(watch.idLines, expected)
      << QList<QByteArray>(watch.idLines.begin(), watch.idLines.end()).join('|').toStdString();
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
  // Koridex wrote the list with the user's own rights.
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
  bool usersImage;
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
  runChildAsUser(scene, server, GetParam().allowed, GetParam().usersImage);
}
INSTANTIATE_TEST_SUITE_P(Table, BuildWithRights,
                         ::testing::Values(RightsCase{"Granted", true, false},
                                           RightsCase{"GrantedOverTheUsersOwnImage", true, true},
                                           RightsCase{"Refused", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });
