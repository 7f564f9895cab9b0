// The README's run command, with the commands it calls replaced by recorders on PATH: what it
// builds, whom it asks for rights, where it puts the root part, where it starts the program and
// what it says when started as root. The real build and start are checked by hand (a clean build
// folder under Xvfb).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "tests/support/HostFiles.h"
#include "tests/support/ScriptRecorders.h"
#include "tests/support/TempFolder.h"

using namespace testing_support;

namespace {

struct RunCase {
  const char* name;
  int uid;
  bool rootLine;
};
class RunCommand : public ::testing::TestWithParam<RunCase> {};

}  // namespace

TEST_P(RunCommand, BuildsTheProgramsOnlyAndStartsFromTheProgramFolder) {
  TempFolder root;
  const QString tree = root.hostPath("tree"), tools = root.hostPath("tools");
  QDir().mkpath(tree + "/build/bin");
  QDir().mkpath(tools);
  ASSERT_TRUE(copyScripts(tree, {"run.sh", "install-deps.sh", "build.sh", "install-root-part.sh"}));
  writeHostFile(tree + "/scripts/demo-drive.sh", "echo \"demo-drive $*\" >> \"$CALLS\"\n");
  writeRecorder(tools, "cmake", "");
  writeRecorder(tools, "apt-get", "");
  writeRecorder(tools, "sudo", "exec \"$@\"\n");
  writeRecorder(tools, "install", "");
  writeRecorder(tools, "mv", "");
  writeRecorder(tools, "id", "echo \"$RUN_UID\"\n");
  const QString program = tree + "/build/bin/VARNIK_PDF";  // notes where it was started
  writeHostFile(program, "#!/bin/sh\npwd >> \"$CALLS\"\n");
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  QProcess run;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("PATH", tools + ":/usr/bin:/bin");
  environment.insert("CALLS", root.hostPath("calls.log"));
  environment.insert("RUN_UID", QString::number(GetParam().uid));
  run.setProcessEnvironment(environment);
  run.start("bash", {tree + "/scripts/run.sh"});
  ASSERT_TRUE(run.waitForFinished(60000));
  const QString told = QString::fromUtf8(run.readAllStandardError());
  EXPECT_EQ(run.exitCode(), 0) << told.toStdString();

  QStringList calls = QString::fromUtf8(readHostFile(root.hostPath("calls.log"))).split('\n');
  calls.removeIf([](const QString& call) {
    return call.isEmpty() || call.startsWith("id ") || call.startsWith("demo-drive ");
  });
  // sudo serves the installs only, and only the everyday user: the packages, and the root
  // part with its action into root-owned system folders.
  const QStringList bySudo = calls.filter(QRegularExpression("^sudo "));
  EXPECT_EQ(bySudo.size(), GetParam().uid == 0 ? 0 : 7) << calls.join(" | ").toStdString();
  for (const QString& call : bySudo)
    EXPECT_TRUE(call.startsWith("sudo apt-get ") || call.startsWith("sudo install ") ||
                call.startsWith("sudo mv "))
        << call.toStdString();
  calls = calls.filter(QRegularExpression("^(?!sudo )"));
  const QStringList installs = calls.filter(QRegularExpression("^(install|mv) "));
  calls = calls.filter(QRegularExpression("^(?!install |mv )"));
  ASSERT_EQ(installs.size(), 5) << installs.join(" | ").toStdString();
  EXPECT_EQ(installs[0],
            "install -d -o root -g root -m 0755 /usr/libexec/varnik-pdf "
            "/usr/share/polkit-1/actions");
  EXPECT_EQ(installs[2],
            "mv -f /usr/libexec/varnik-pdf/.koridex-volume.new "
            "/usr/libexec/varnik-pdf/koridex-volume");
  EXPECT_TRUE(installs[3].startsWith("install -o root -g root -m 0644 filelist/"))
      << installs[3].toStdString();
  ASSERT_EQ(calls.size(), 7) << calls.join(" | ").toStdString();
  EXPECT_EQ(calls[0], "apt-get update -qq");
  EXPECT_TRUE(calls[1].startsWith("apt-get install ")) << calls[1].toStdString();
  EXPECT_TRUE(calls[2].startsWith("cmake -S . -B build ")) << calls[2].toStdString();
  // The two programs and their folder: no tests, no benchmarks; then the root part alone.
  EXPECT_TRUE(calls[3].startsWith("cmake --build build ")) << calls[3].toStdString();
  EXPECT_TRUE(calls[3].endsWith(" --target VARNIK_PDF Koridex program_folder"))
      << calls[3].toStdString();
  EXPECT_TRUE(calls[5].endsWith(" --target koridex-volume")) << calls[5].toStdString();
  EXPECT_EQ(calls[6], tree + "/build/bin");  // the program's base folder

  const QString rootLine =
      "Running as root: browsers may refuse to run as root; the result "
      "pages are written to " +
      tree + "/build/bin/Datenbank/Temp/ (first page QX_Ergebnis.htm)\n";
  EXPECT_EQ(told.toStdString(), GetParam().rootLine ? rootLine.toStdString() : std::string());
}
INSTANTIATE_TEST_SUITE_P(Table, RunCommand,
                         ::testing::Values(RunCase{"EverydayUser", 1000, false},
                                           RunCase{"Root", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });
