#include "search/FileLookup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/files/DriveMap.h"
#include "tests/support/HostFileWriting.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::writeBytes;

}  // namespace

TEST(FileLookup, GetFileSize64ThroughFindFirst) {
  testing_support::TempFolder folder;
  writeBytes(folder.hostPath("drei.txt"), "abc");
  writeBytes(folder.hostPath("vier.txt"), "abcd");
  QDir(folder.hostPath()).mkdir("Ordner");
  EXPECT_EQ(GetFileSize64(folder.windowsPath("drei.txt")), 3);
  EXPECT_EQ(GetFileSize64(folder.windowsPath("vier.txt")), 4);
  EXPECT_EQ(GetFileSize64(folder.windowsPath("fehlt.txt")), -1);
  EXPECT_EQ(GetFileSize64(folder.windowsPath("Ordner")), 0);
  // A wildcard finds its first match (names in upper-case order).
  EXPECT_EQ(GetFileSize64(folder.windowsPath("*.txt")), 3);
  EXPECT_EQ(GetFileSize64(QString()), -1);
}

// Every test gets its own drive map: D:, E: and F: stand for folders of its temp folder.
class OtherDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = qgetenv("VARNIK_DRIVE_MAP");
    qputenv("VARNIK_DRIVE_MAP", (dir_.path() + "/Laufwerke.txt").toUtf8());
    for (char letter : {'D', 'E', 'F'}) {
      QDir(dir_.path()).mkpath(QString(QChar(letter)));
      platform::DriveMap::setEntry({QChar(letter), dir_.path() + "/" + QChar(letter), {}});
    }
  }
  void TearDown() override { qputenv("VARNIK_DRIVE_MAP", saved_); }
  void put(char letter, const QString& path) {
    writeBytes(dir_.path() + "/" + QChar(letter) + "/" + path, "x");
  }
  QTemporaryDir dir_;
  QByteArray saved_;
};

TEST_F(OtherDrive, BaseDriveFirst) {
  put('E', "Daten/brief.txt");
  put('D', "Daten/brief.txt");
  EXPECT_EQ(FindFileOnOtherDrive(":\\Daten\\brief.txt", "E:\\Varnik\\"), "E:\\Daten\\brief.txt");
}

TEST_F(OtherDrive, LastLetterWins) {
  put('D', "Daten/brief.txt");
  put('F', "Daten/brief.txt");
  EXPECT_EQ(FindFileOnOtherDrive(":\\Daten\\brief.txt", "E:\\Varnik\\"), "F:\\Daten\\brief.txt");
}

TEST_F(OtherDrive, OnlyD) {
  put('D', "Daten/brief.txt");
  EXPECT_EQ(FindFileOnOtherDrive(":\\Daten\\brief.txt", "E:\\Varnik\\"), "D:\\Daten\\brief.txt");
}

TEST_F(OtherDrive, NowhereGivesTheBaseFolder) {
  EXPECT_EQ(FindFileOnOtherDrive(":\\nirgends\\x.txt", "E:\\Varnik\\"),
            "E:\\Varnik\\nirgends\\x.txt");
  // A folder of that name is no file.
  QDir(dir_.path()).mkpath("D/Ordner");
  EXPECT_EQ(FindFileOnOtherDrive(":\\Ordner", "E:\\Varnik\\"), "E:\\Varnik\\Ordner");
}

TEST_F(OtherDrive, DriveCOnlyThroughTheBaseFolder) {
  // The temp folder lies under C: (the host root): C: is tried only as the base folder's drive.
  put('D', "x");
  const QString onC = "C:" + QString(dir_.path()).replace('/', '\\') + "\\D\\x";
  const QString cut = onC.mid(1);
  EXPECT_EQ(FindFileOnOtherDrive(cut, "E:\\Varnik\\"), "E:\\Varnik\\" + cut.mid(2));
  EXPECT_EQ(FindFileOnOtherDrive(cut, "C:\\Varnik\\"), onC);
}
