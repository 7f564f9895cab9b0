// The README's test command, with the commands it calls replaced by recorders on PATH: the
// everyday user is told how to run the tests labelled root whatever the tests gave, and the
// exit status is the tests' own.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "tests/support/HostFiles.h"
#include "tests/support/ScriptRecorders.h"
#include "tests/support/TempFolder.h"

using namespace testing_support;

namespace {

struct TestCase {
  const char* name;
  int uid;
  int ctestStatus;
};
class TestCommand : public ::testing::TestWithParam<TestCase> {};

}  // namespace

TEST_P(TestCommand, NamesTheRootTestsAndEndsWithTheTestsStatus) {
  const TestCase& row = GetParam();
  TempFolder root;
  const QString tree = root.hostPath("tree"), tools = root.hostPath("tools");
  QDir().mkpath(tree + "/build");
  QDir().mkpath(tools);
  ASSERT_TRUE(copyScripts(tree, {"test.sh"}));
  for (const char* step :
       {"install-deps.sh", "check-format.sh", "build.sh", "install-root-part.sh"})
    writeHostFile(tree + "/scripts/" + step, "echo \"" + QByteArray(step) + "\" >> \"$CALLS\"\n");
  writeRecorder(tools, "ctest", "exit \"$CTEST_STATUS\"\n");
  writeRecorder(tools, "id", "echo \"$RUN_UID\"\n");

  QProcess run;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("PATH", tools + ":/usr/bin:/bin");
  environment.insert("CALLS", root.hostPath("calls.log"));
  environment.insert("RUN_UID", QString::number(row.uid));
  environment.insert("CTEST_STATUS", QString::number(row.ctestStatus));
  run.setProcessEnvironment(environment);
  run.start("bash", {tree + "/scripts/test.sh"});
  ASSERT_TRUE(run.waitForFinished(60000));
  EXPECT_EQ(run.exitCode(), row.ctestStatus);
  const QString told = QString::fromUtf8(run.readAllStandardOutput());
  const QString hint = "The tests labelled root need root: cd build && sudo ctest -L root\n";
  EXPECT_EQ(told, row.uid == 0 ? QString() : hint);

  QStringList calls = QString::fromUtf8(readHostFile(root.hostPath("calls.log"))).split('\n');
  calls.removeIf([](const QString& call) { return call.isEmpty() || call.startsWith("id "); });
  ASSERT_EQ(calls.size(), 5) << calls.join(" | ").toStdString();
  // The root part is in place before the tests that run the drive reader's whole road.
  EXPECT_EQ(calls.mid(0, 4), QStringList({"install-deps.sh", "check-format.sh", "build.sh",
                                          "install-root-part.sh"}));
  EXPECT_TRUE(calls[4].startsWith("ctest --output-on-failure ")) << calls[4].toStdString();
  EXPECT_EQ(calls[4].endsWith(" -LE root"), row.uid != 0) << calls[4].toStdString();
}
INSTANTIATE_TEST_SUITE_P(Table, TestCommand,
                         ::testing::Values(TestCase{"EverydayUserTestsFail", 1000, 8},
                                           TestCase{"EverydayUserTestsPass", 1000, 0},
                                           TestCase{"RootTestsFail", 0, 8}),
                         [](const auto& info) { return std::string(info.param.name); });
