#include "search/SearchRoutines.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/files/DriveMap.h"
#include "tests/support/TempFolder.h"

namespace {

void writeBytes(const QString& hostPath, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(hostPath).path());
  QFile file(hostPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

}  // namespace

TEST(SearchRoutines, GetFileSize64ThroughFindFirst) {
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

struct PosCase {
  const char* name;
  QByteArray pattern;
  QByteArray text;
  int start;
  int position;
};
class PosExAnsiTable : public ::testing::TestWithParam<PosCase> {};
TEST_P(PosExAnsiTable, FindsBytes) {
  EXPECT_EQ(PosExAnsi(GetParam().pattern, GetParam().text, GetParam().start), GetParam().position);
}
INSTANTIATE_TEST_SUITE_P(
    Table, PosExAnsiTable,
    ::testing::Values(
        PosCase{"AtStart", "ab", "abcab", 1, 1}, PosCase{"AfterStart", "ab", "abcab", 2, 4},
        PosCase{"StartOnHit", "ab", "abcab", 4, 4}, PosCase{"RestTooShort", "ab", "abcab", 5, 0},
        PosCase{"StartBeyondText", "a", "abc", 9, 0}, PosCase{"StartBelowOne", "a", "abc", 0, 0},
        PosCase{"EmptyPattern", "", "abc", 1, 0}, PosCase{"EmptyText", "a", "", 1, 0},
        PosCase{"CaseMatters", "A", "abc", 1, 0},
        PosCase{"HighBytes", "\xE4\xFC", "x\xE4\xE4\xFC", 1, 3},
        PosCase{"NulInside", QByteArray("b\0c", 3), QByteArray("ab\0c", 4), 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SearchRoutines, IsAsciiText) {
  EXPECT_TRUE(IsAsciiText(QString()));
  EXPECT_TRUE(IsAsciiText(u"Haus \x7F"_qs));
  EXPECT_FALSE(IsAsciiText(u"Häuser"_qs));
  EXPECT_FALSE(IsAsciiText(QString(QChar(0x80))));
  EXPECT_FALSE(IsAsciiText(u"\U0001F600"_qs));
}

TEST(SearchRoutines, HexEscapeAnsi) {
  EXPECT_EQ(HexEscapeAnsi("ab"), "#$61#$62");
  EXPECT_EQ(HexEscapeAnsi(""), "");
  EXPECT_EQ(HexEscapeAnsi(QByteArray("\xE4\x00\x0F", 3)), "#$E4#$00#$0F");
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

struct HandoverCase {
  const char* name;
  QByteArray bytes;
  QString text;
};
class HandoverFile : public ::testing::TestWithParam<HandoverCase> {};
TEST_P(HandoverFile, ReadsEveryEncoding) {
  testing_support::TempFolder folder;
  writeBytes(folder.hostPath("Suchtext.txt"), GetParam().bytes);
  const auto text = searchroutines::ReadHandoverText(folder.windowsPath("Suchtext.txt"));
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(
    Table, HandoverFile,
    ::testing::Values(HandoverCase{"Ansi", "Haus", "Haus"},
                      HandoverCase{"AnsiUmlaut", "H\xE4user", u"Häuser"_qs},
                      HandoverCase{"Utf8Mark", "\xEF\xBB\xBFH\xC3\xA4user", u"Häuser"_qs},
                      HandoverCase{"Utf8WithoutMarkIsAnsi", "H\xC3\xA4", u"H\u00C3\u00A4"_qs},
                      HandoverCase{"Utf16LE", QByteArray("\xFF\xFEH\0\xE4\0", 6), u"Hä"_qs},
                      HandoverCase{"Utf16BE", QByteArray("\xFE\xFF\0H\0\xE4", 6), u"Hä"_qs},
                      HandoverCase{"LineBreaksAsCrLf", "Haus\nBoot\r", "Haus\r\nBoot\r\n"},
                      HandoverCase{"Empty", "", ""}, HandoverCase{"OnlyMark", "\xFF\xFE", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HandoverFileMissing, GivesNothing) {
  testing_support::TempFolder folder;
  EXPECT_FALSE(searchroutines::ReadHandoverText(folder.windowsPath("Suchtext.txt")).has_value());
  QDir(folder.hostPath()).mkdir("Suchtext.txt");
  EXPECT_FALSE(searchroutines::ReadHandoverText(folder.windowsPath("Suchtext.txt")).has_value());
}
