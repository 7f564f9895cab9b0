/*
 * Checks claimed scratch folders under Temp. Emptying Temp with a mask removes everything except
 * folders that are still claimed, whether by this process or by another live one. A
 * ClaimedFolder's own folder is gone once the object goes out of scope. The second test holds the
 * claim from outside, through flock on the folder's .belegt file, and shows the claim ends with
 * that process.
 */
#include "platform/files/FolderClaim.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "platform/files/DriveMap.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"
#include "tests/support/StateWait.h"
#include "tests/support/TempFolder.h"

using namespace platform;
using testing_support::TempFolder;

namespace {

bool emptyTemp(const TempFolder& temp) {
  // Empties Temp through the mask deletion, passing the path through wideToAnsi, as the call takes
  // it.
  return DeleteFilesByMask(wideToAnsi(temp.windowsPath("Temp\\*.*")));
}

QStringList entries(const QString& hostFolder) {
  return QDir(hostFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

// Emptying Temp leaves the folder a live build works in, and takes everything else.
TEST(ClaimedFolder, EmptyingLeavesItAndItGoesWithItsOwner) {
  TempFolder temp;
  QDir(temp.hostPath()).mkpath("Temp/alt");
  ASSERT_TRUE(temp.writeFile("Temp/1.txt", "fremd"));
  QString host;
  {
    ClaimedFolder folder(temp.windowsPath("Temp\\"), "Indizierung_");
    ASSERT_TRUE(folder.isClaimed());
    EXPECT_TRUE(folder.windowsPath().startsWith(temp.windowsPath("Temp\\Indizierung_")));
    EXPECT_TRUE(folder.windowsPath().endsWith(u'\\'));
    host = DriveMap::toHostPath(folder.windowsPath());
    ASSERT_TRUE(QFile(host + "/1.txt").open(QIODevice::WriteOnly));
    ClaimedFolder second(temp.windowsPath("Temp\\"), "Indizierung_");
    EXPECT_NE(second.windowsPath(), folder.windowsPath());
    EXPECT_TRUE(emptyTemp(temp));
    // Two entries stay, the two claimed folders; alt and the outer 1.txt are gone.
    EXPECT_EQ(entries(temp.hostPath("Temp")).size(), 2);
    EXPECT_TRUE(QFile::exists(host + "/1.txt"));
  }
  EXPECT_FALSE(QFile::exists(host));
  EXPECT_EQ(entries(temp.hostPath()), QStringList{"Temp"});  // nothing left beside Temp
}

// The claim of another process holds while that process lives; once it has gone, the next
// emptying removes the folder.
TEST(ClaimedFolder, AnotherProcessesClaimHoldsWhileItLives) {
  TempFolder temp;
  QDir(temp.hostPath()).mkpath("Temp/Indizierung_1");
  const QString lock = temp.hostPath("Temp/Indizierung_1/.belegt");
  QProcess holder;
  // flock holds a lock on .belegt while the shell runs, and the echo tells the test that the lock
  // is taken.
  holder.start("/usr/bin/flock", {"-o", lock, "-c", "echo bereit; exec sleep 60"});
  ASSERT_TRUE(holder.waitForReadyRead(testing_support::kStateWaitMs));
  EXPECT_TRUE(isClaimedByLiveProcess(QFile::encodeName(temp.hostPath("Temp/Indizierung_1"))));
  EXPECT_TRUE(emptyTemp(temp));
  // The lock file survives, so the claimed folder was left in place.
  EXPECT_TRUE(QFile::exists(lock));
  holder.kill();
  holder.waitForFinished();
  EXPECT_FALSE(isClaimedByLiveProcess(QFile::encodeName(temp.hostPath("Temp/Indizierung_1"))));
  EXPECT_TRUE(emptyTemp(temp));
  EXPECT_TRUE(entries(temp.hostPath("Temp")).isEmpty());
}
