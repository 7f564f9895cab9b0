// The demo drive's script in a copy of the tree, run as an everyday user would run it: a PATH
// without the sbin folders, sudo for the mounts (a recorder that runs the command, or refuses),
// the real mkntfs and ntfs-3g. It mounts a real image; when a step fails, that step's message
// shows and nothing half made stays (no partial image, no empty mount folder).
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "tests/support/HostFiles.h"
#include "tests/support/ScriptRecorders.h"
#include "tests/support/TempFolder.h"

using namespace testing_support;

namespace {

bool isMounted(const QString& mountPoint) {
  return readHostFile("/proc/self/mountinfo").contains(" " + QFile::encodeName(mountPoint) + " ");
}

// Unmounts the demo drive of a test tree whatever the test came to.
struct MountGuard {
  QString mountPoint;
  ~MountGuard() {
    if (isMounted(mountPoint)) QProcess::execute("umount", {mountPoint});
  }
};

struct DemoCase {
  const char* name;
  QByteArray sudo;    // the sudo recorder's body
  QByteArray mkntfs;  // a mkntfs recorder's body on PATH; empty: the real one from sbin
  bool needsRoot;     // the real mount
  int exitCode;
  const char* shown;  // expected in the script's error output
};
class DemoDrive : public ::testing::TestWithParam<DemoCase> {};

}  // namespace

TEST_P(DemoDrive, MountsOrShowsTheFailureAndLeavesNothingHalfMade) {
  const DemoCase& row = GetParam();
  if (row.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "mounts the image: needs root";
  TempFolder root;
  const QString tree = root.hostPath("tree"), tools = root.hostPath("tools");
  const QString demo = tree + "/build/demo-drive";
  MountGuard guard{demo + "/Laufwerk"};
  QDir().mkpath(tree + "/build/assets");
  QDir().mkpath(tools);
  ASSERT_TRUE(copyScripts(tree, {"demo-drive.sh"}));
  // The asset tool's stand-in writes one PDF onto the drive.
  writeHostFile(tree + "/build/assets/make_assets", "#!/bin/sh\necho demo > \"$2/Demo.pdf\"\n");
  QFile::setPermissions(tree + "/build/assets/make_assets",
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  writeRecorder(tools, "cmake", "");
  writeRecorder(tools, "sudo", row.sudo);
  writeRecorder(tools, "id", "echo 1000\n");
  if (!row.mkntfs.isEmpty()) writeRecorder(tools, "mkntfs", row.mkntfs);

  auto runScript = [&](const QString& command, QString* errors) {
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", tools + ":/usr/bin:/bin");
    environment.insert("CALLS", root.hostPath("calls.log"));
    run.setProcessEnvironment(environment);
    run.start("bash", {tree + "/scripts/demo-drive.sh", command});
    if (!run.waitForFinished(120000)) return -1;
    *errors = QString::fromUtf8(run.readAllStandardError());
    return run.exitCode();
  };
  QString errors;
  EXPECT_EQ(runScript("up", &errors), row.exitCode) << errors.toStdString();
  EXPECT_TRUE(errors.contains(row.shown)) << errors.toStdString();
  EXPECT_FALSE(QFile::exists(demo + "/Demo.img.part"));
  if (row.exitCode != 0) {
    EXPECT_TRUE(errors.contains("demo-drive: ")) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(demo + "/Laufwerk"));
    EXPECT_FALSE(QFile::exists(demo + "/Demo.img"));
    EXPECT_FALSE(isMounted(demo + "/Laufwerk"));
    return;
  }
  EXPECT_TRUE(isMounted(demo + "/Laufwerk"));
  EXPECT_EQ(readHostFile(demo + "/Laufwerk/Demo.pdf"), "demo\n");
  EXPECT_EQ(runScript("remove", &errors), 0) << errors.toStdString();
  EXPECT_FALSE(isMounted(demo + "/Laufwerk"));
  EXPECT_FALSE(QFile::exists(demo));
}
INSTANTIATE_TEST_SUITE_P(
    Table, DemoDrive,
    ::testing::Values(DemoCase{"MkntfsFromSbin", "exec \"$@\"\n", "", true, 0, ""},
                      DemoCase{"SudoRefuses", "echo 'sudo: a password is required' >&2\nexit 1\n",
                               "", false, 1, "sudo: a password is required"},
                      DemoCase{"MkntfsFails", "exec \"$@\"\n",
                               "echo 'mkntfs: the image is too small' >&2\nexit 1\n", false, 1,
                               "mkntfs: the image is too small"}),
    [](const auto& info) { return std::string(info.param.name); });
