// Koridex for an everyday user, against what such a user could set up to make the root part
// work for them: the builder runs in this test's process as a user without rights (the test
// runs itself again through runuser), asks pkexec for its root part, and polkitd on a system
// bus allows that action alone. A drive whose image only root reads is listed; a drive map
// that names a root-owned file, a Datenbank that is a link to a root-owned folder, a map that
// names a root-only image and a mount whose image lies in the user's own folder but is not the
// user's give the user nothing that is not theirs.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include "filelist/KoridexForm.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/Dialogs.h"
#include "platform/files/DriveMap.h"
#include "tests/support/MountedNtfsDrive.h"
#include "tests/support/PkexecScene.h"
#include "tests/support/StateWait.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestAsUser.h"
#include "tests/support/TestPdf.h"

using namespace testing_support;

namespace {

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool setMode(const QString& path, mode_t mode) {
  return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool giveTo(const PkexecScene& scene, const QString& path) {
  return ::chown(QFile::encodeName(path).constData(), scene.userId(), scene.groupId()) == 0;
}

// The builder in this process, over a program folder, until it ends or shows a box.
struct BuilderRun {
  bool ended = false;
  platform::DialogScript boxes;
  std::unique_ptr<TMainForm> form;
  BuilderRun(const QString& letter, const QString& programFolder) {
    KoridexSurroundings s = KoridexSurroundings::ofProcess();
    s.arguments = {"open", letter};
    s.executableFolder = programFolder;
    s.terminate = [this] { ended = true; };
    form = std::make_unique<TMainForm>(s);
    if (!form->refused()) form->show();
    QElapsedTimer clock;
    clock.start();
    while (!ended && boxes.texts().isEmpty() && clock.elapsed() < kStateWaitMs)
      platform::ProcessMessages();
  }
};

QString listOf(const QString& programFolder, const QString& letter) {
  return programFolder + "/Datenbank/Haupt_Dateinamen_Liste_Laufwerk_" + letter + ".txt";
}

// The child: each road as the user.
void asTheUser() {
  ASSERT_NE(::geteuid(), 0u);
  const QString stage = qEnvironmentVariable("VARNIK_TEST_STAGE");
  const QString userMap = stage + "/user/Laufwerke.txt";
  const QString program = stage + "/user/programm";
  {
    SCOPED_TRACE("a mounted drive whose image only root reads");
    BuilderRun run("E", program);
    ASSERT_TRUE(run.ended) << run.boxes.texts().join('|').toStdString();
    EXPECT_EQ(run.boxes.texts(), QStringList());
    EXPECT_EQ(QFileInfo(listOf(program, "E")).ownerId(), ::getuid());
    EXPECT_EQ(bytesOf(listOf(program, "E")), "E:\\Akten\\Bericht.pdf\r\n");
  }
  {
    SCOPED_TRACE("a mount whose image lies in the user's folder but is root's alone");
    BuilderRun run("F", program);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(bytesOf(listOf(program, "F")), QByteArray());
  }
  {
    SCOPED_TRACE("a map line that names a root-only image as the drive's device");
    BuilderRun run("S", program);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(bytesOf(listOf(program, "S")), QByteArray());
  }
  {
    SCOPED_TRACE("a Datenbank that is a link to a root-owned folder");
    BuilderRun run("E", stage + "/user/verlinkt");
    EXPECT_FALSE(run.ended);
    ASSERT_EQ(run.boxes.texts().size(), 1);
    EXPECT_TRUE(run.boxes.texts()[0].endsWith(" kann nicht erstellt werden"))
        << run.boxes.texts()[0].toStdString();
  }
  {
    SCOPED_TRACE("a drive map that names a root-owned file, the program on an unmapped volume");
    qputenv("VARNIK_DRIVE_MAP", QFile::encodeName(stage + "/root-map.txt"));
    BuilderRun run("E", stage + "/e/mnt/programm");
    qputenv("VARNIK_DRIVE_MAP", QFile::encodeName(userMap));
    EXPECT_TRUE(run.ended) << run.boxes.texts().join('|').toStdString();
  }
}

void fillE(const QString& root) {
  QDir().mkpath(root + "/Akten");
  writeTestPdf(root + "/Akten/Bericht.pdf", {"Bericht zum Stand der Arbeiten"});
  QDir().mkpath(root + "/programm/Datenbank");
}

void fillSecret(const QString& root) {
  QDir().mkpath(root + "/Geheim");
  writeTestPdf(root + "/Geheim/Tresor.pdf", {"Geheim"});
}

TEST(KoridexRights, AnEverydayUserGetsTheDrivesListAndNothingOfRoots) {
  if (!qEnvironmentVariableIsEmpty("VARNIK_TEST_STAGE")) return asTheUser();
  if (::geteuid() != 0) GTEST_SKIP() << "runs the builder as another user: needs root";
  PkexecScene scene(true);
  ASSERT_TRUE(scene.ready()) << scene.error().toStdString();
  TempFolder staging;
  const QString stage = staging.hostPath();
  for (const char* folder : {"user/programm/Datenbank", "user/verlinkt", "user/bilder", "nur-root",
                             "nur-root-2", "root-ordner", "e", "f", "s", "t"})
    ASSERT_TRUE(QDir().mkpath(staging.hostPath(folder)));
  for (const char* folder : {"", "user", "e", "f", "s", "t", "root-ordner"})
    ASSERT_TRUE(setMode(staging.hostPath(folder), 0755));
  ASSERT_TRUE(setMode(staging.hostPath("nur-root"), 0700));
  ASSERT_TRUE(setMode(staging.hostPath("nur-root-2"), 0700));
  const QString userMap = staging.hostPath("user/Laufwerke.txt");
  const QByteArray savedMap = qgetenv("VARNIK_DRIVE_MAP");
  qputenv("VARNIK_DRIVE_MAP", QFile::encodeName(userMap));
  MountedNtfsDrive e(staging.hostPath("e"), u'E', 16, fillE, staging.hostPath("nur-root"));
  MountedNtfsDrive f(staging.hostPath("f"), u'F', 16, fillSecret, staging.hostPath("user/bilder"));
  MountedNtfsDrive t(staging.hostPath("t"), u'T', 16, fillSecret, staging.hostPath("nur-root-2"));
  platform::DriveMap::setEntry({u'S', staging.hostPath("s"), t.image()});
  qputenv("VARNIK_DRIVE_MAP", savedMap);
  ASSERT_TRUE(e.ready() && f.ready() && t.ready())
      << (e.error() + f.error() + t.error()).toStdString();
  ASSERT_TRUE(setMode(f.image(), 0600));
  ASSERT_TRUE(
      QFile::link(staging.hostPath("root-ordner"), staging.hostPath("user/verlinkt/Datenbank")));
  for (const char* path : {"user", "user/Laufwerke.txt", "user/programm", "user/verlinkt",
                           "user/programm/Datenbank", "user/bilder"})
    ASSERT_TRUE(giveTo(scene, staging.hostPath(path))) << path;
  ASSERT_TRUE(staging.writeFile("root-map.txt", "E: /etc\n"));
  ASSERT_TRUE(setMode(staging.hostPath("root-map.txt"), 0600));

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"VARNIK_REGISTRY", "XDG_RUNTIME_DIR", "XAUTHORITY", "TMPDIR"})
    environment.remove(name);
  environment.insert("VARNIK_DRIVE_MAP", userMap);
  environment.insert("VARNIK_TEST_STAGE", stage);
  const ChildTestRun child = runThisTestAs(PkexecScene::kUser, stage, environment, nullptr);
  EXPECT_TRUE(child.passed()) << child.output.toStdString();

  // Nothing of root's changed hands or content.
  EXPECT_EQ(bytesOf(staging.hostPath("root-map.txt")), "E: /etc\n");
  struct stat rootMap {};
  ASSERT_EQ(::stat(QFile::encodeName(staging.hostPath("root-map.txt")).constData(), &rootMap), 0);
  EXPECT_EQ(rootMap.st_uid, 0u);
  EXPECT_EQ(rootMap.st_mode & 07777, 0600u);
  EXPECT_EQ(QDir(staging.hostPath("root-ordner"))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
  EXPECT_EQ(QFileInfo(f.image()).ownerId(), 0u);
}

// What the install step put in place is root's, and the program loads nothing of the build
// tree: no library of it, no search path into it (a folder the user may write).
TEST(KoridexRights, TheRootPartIsRootsAndLoadsOnlyTheSystemsLibraries) {
  for (const QString& path : {QString("/usr/libexec"), QString("/usr/libexec/varnik-pdf"),
                              QString(PkexecScene::kRootPart), QString(PkexecScene::kActionFile)}) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0)
        << path.toStdString() << ": bash scripts/install-root-part.sh puts it in place";
    EXPECT_EQ(st.st_uid, 0u) << path.toStdString();
    EXPECT_EQ(st.st_mode & 022, 0u) << path.toStdString() << " may be written by others";
  }
  EXPECT_TRUE(bytesOf(PkexecScene::kRootPart) ==
              bytesOf(QStringLiteral(VARNIK_BIN_DIR) + "/../root-part/koridex-volume"))
      << "the installed root part is not this build's: bash scripts/install-root-part.sh";
  QProcess readelf;
  readelf.start("readelf", {"-d", PkexecScene::kRootPart});
  ASSERT_TRUE(readelf.waitForFinished(kStateWaitMs));
  const QString dynamic = QString::fromUtf8(readelf.readAllStandardOutput());
  EXPECT_FALSE(dynamic.contains("RPATH") || dynamic.contains("RUNPATH")) << dynamic.toStdString();
  const QRegularExpression needed("\\(NEEDED\\).*\\[(.*)\\]");
  int libraries = 0;
  for (auto match = needed.globalMatch(dynamic); match.hasNext(); ++libraries) {
    const QString library = match.next().captured(1);
    EXPECT_TRUE(QStringList({"libc.so.6", "libstdc++.so.6", "libgcc_s.so.1", "libm.so.6"})
                    .contains(library))
        << library.toStdString();
  }
  EXPECT_GT(libraries, 0) << dynamic.toStdString();
  EXPECT_TRUE(bytesOf(PkexecScene::kActionFile)
                  .contains(QByteArray("<annotate key=\"org.freedesktop.policykit.exec.path\">") +
                            PkexecScene::kRootPart + "</annotate>"));
}

// The password question names the drive reader's action and says, in German, what is asked
// for, with the drive letter and the folder; pkexec's text agent shows it in a terminal.
TEST(KoridexRights, TheQuestionNamesTheDriveReadersAction) {
  if (::geteuid() != 0) GTEST_SKIP() << "asks as another user: needs root";
  PkexecScene scene(PkexecScene::Answer::AskForTheAdministratorsPassword);
  ASSERT_TRUE(scene.ready()) << scene.error().toStdString();
  QProcess question;
  question.setProcessChannelMode(QProcess::MergedChannels);
  question.start("runuser", {"-u", PkexecScene::kUser, "--", "script", "-qec",
                             QString("pkexec %1 E /media/anna/ARCHIV").arg(PkexecScene::kRootPart),
                             "/dev/null"});
  QByteArray shown;
  QElapsedTimer clock;
  clock.start();
  while (!shown.contains("Password:") && question.state() != QProcess::NotRunning &&
         clock.elapsed() < kStateWaitMs) {
    question.waitForReadyRead(100);
    shown += question.readAll();
  }
  // No answer comes: the question ends with its terminal's input, and nothing of it is left.
  question.closeWriteChannel();
  if (!question.waitForFinished(kStateWaitMs)) question.kill();
  EXPECT_EQ(question.exitStatus(), QProcess::NormalExit);
  EXPECT_TRUE(shown.contains("AUTHENTICATING FOR de.heldrun.varnik-pdf.read-drive"))
      << shown.toStdString();
  EXPECT_TRUE(
      shown.contains(u"Varnik-PDF möchte die Dateitabelle (Master-File-Table) eines "
                     u"NTFS-Laufwerks lesen"_qs.toUtf8()))
      << shown.toStdString();
  EXPECT_TRUE(shown.contains("koridex-volume E /media/anna/ARCHIV")) << shown.toStdString();
}

}  // namespace
