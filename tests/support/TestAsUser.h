#pragma once
// Runs the running test once more, in a process of another user (runuser): a test as root
// sets the stage, the same test as the user takes the child's part, which it tells by an
// environment variable of its own. The test program and Koridex are copied where the user can
// run them when the build tree is closed to that user.
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace testing_support {

struct ChildTestRun {
  bool finished = false;
  int exitCode = -1;
  QByteArray output;
  // The child's test ran and passed.
  bool passed() const {
    return finished && exitCode == 0 && output.contains("[  PASSED  ] 1 test");
  }
};

inline bool reachableBy(const char* user, const QString& path) {
  return QProcess::execute("runuser", {"-u", user, "--", "test", "-r", path}) == 0;
}

// staging: a folder of the test's that the user may enter (made so); binFolder is set to the
// folder that holds the Koridex the child is to use.
inline ChildTestRun runThisTestAs(const char* user, const QString& staging,
                                  QProcessEnvironment environment, QString* binFolder,
                                  int timeoutMs = 600000) {
  ::chmod(QFile::encodeName(staging).constData(), 0755);
  QString program = QCoreApplication::applicationFilePath();
  QString bin = QStringLiteral(VARNIK_BIN_DIR);
  if (!reachableBy(user, program) || !reachableBy(user, bin + "/Koridex")) {
    bin = staging + "/bin";
    QDir().mkpath(bin);
    ::chmod(QFile::encodeName(bin).constData(), 0755);
    QFile::copy(program, bin + "/test");
    QFile::copy(QStringLiteral(VARNIK_BIN_DIR) + "/Koridex", bin + "/Koridex");
    program = bin + "/test";
  }
  if (binFolder) *binFolder = bin;
  environment.insert("VARNIK_TEST_BIN_DIR", bin);
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setWorkingDirectory(staging);
  child.setProcessChannelMode(QProcess::MergedChannels);
  const ::testing::TestInfo* const self = ::testing::UnitTest::GetInstance()->current_test_info();
  child.start("runuser",
              {"-u", user, "--", program,
               QString("--gtest_filter=%1.%2").arg(self->test_suite_name(), self->name())});
  ChildTestRun run;
  run.finished = child.waitForFinished(timeoutMs);
  if (!run.finished) {
    child.kill();
    child.waitForFinished(20000);
  }
  run.output = child.readAll();
  run.exitCode = child.exitCode();
  return run;
}

}  // namespace testing_support
