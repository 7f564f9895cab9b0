/*
 * Checks the process lookup, first against a process folder laid out by the test and then against
 * the system's own. It also checks that elevation means an effective user id of 0.
 */
#include "platform/processes/Security.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "tests/support/TempFolder.h"

using namespace platform;

namespace {
// Writes comm with its trailing newline and cmdline as NUL-separated arguments, the way the kernel
// shows them.
void makeEntry(const QString& folder, const QByteArray& comm, const QByteArray& cmdline) {
  QDir().mkpath(folder);
  QFile c(folder + "/comm");
  ASSERT_TRUE(c.open(QIODevice::WriteOnly));
  c.write(comm + "\n");
  QFile l(folder + "/cmdline");
  ASSERT_TRUE(l.open(QIODevice::WriteOnly));
  l.write(cmdline);
}
}  // namespace

TEST(ProcessList, FindsProcessesByNameWithoutRegardToCase) {
  testing_support::TempFolder temp;
  // The explicit length 18 keeps the embedded NULs in cmdline.
  makeEntry(temp.hostPath("proc/12"), "MsMpEng", QByteArray("/opt/x/MsMpEng\0-a\0", 18));
  // comm holds only 15 characters, so the full name can only come from cmdline's first argument.
  makeEntry(temp.hostPath("proc/13"), "a-very-long-nam",
            QByteArray("/usr/bin/a-very-long-name-indeed\0", 33));
  // A folder whose name is not a number is never taken as a process.
  makeEntry(temp.hostPath("proc/self-not-a-pid"), "ghost", "ghost");
  setProcessFolder(temp.hostPath("proc"));
  EXPECT_TRUE(isProcessRunning("MSMPENG.exe"));
  EXPECT_TRUE(isProcessRunning("msmpeng"));
  EXPECT_TRUE(isProcessRunning("a-very-long-name-indeed.exe"));  // longer than comm holds
  EXPECT_FALSE(isProcessRunning("ghost.exe"));
  EXPECT_FALSE(isProcessRunning("MsMp.exe"));
  EXPECT_FALSE(isProcessRunning(""));
  // An empty folder restores the system's; the lookup then finds this test program, with ".exe"
  // added.
  setProcessFolder(QString());
  EXPECT_TRUE(
      isProcessRunning(QFileInfo(QCoreApplication::applicationFilePath()).fileName() + ".exe"));
}

TEST(Elevation, IsTheEffectiveUserRoot) {
  EXPECT_EQ(isProcessElevated(), ::geteuid() == 0);
}
