/*
 * Tests the joining of split text parts and the index log. documentPartNumber reads the part
 * number from the end of a file name, and JoinSplitDocuments uses such parts in a folder to build
 * one target file in numeric order, reporting each part to a caption callback. ConcatFiles throws
 * platform::VclError for a part it cannot open and leaves the older target as it was.
 * WriteIndexLog writes four lines as UTF-16. The helpers read and write through host paths, while
 * the code under test gets the Windows-form paths that TempFolder gives for the same files.
 */
#include "engine/PartJoin.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/classlib/ClassLib.h"
#include "tests/support/HostFiles.h"
#include "tests/support/TempFolder.h"

using namespace partjoin;

namespace {

// Reads the raw bytes at a host path, which the expectations then compare byte for byte.
QByteArray readHost(const QString& path) {
  return testing_support::readHostFile(path);
}

// A failed ASSERT here returns only from this helper; gtest still marks the test as failed.
void writeHost(const QString& path, const QByteArray& bytes) {
  ASSERT_TRUE(testing_support::writeHostFile(path, bytes)) << path.toStdString();
}

// Builds the expected log bytes: the BOM FF FE, then each UTF-16 code unit with its low byte
// first, so "A" gives 41 00.
QByteArray utf16le(const QString& text) {
  QByteArray out("\xFF\xFE");
  for (const QChar c : text) out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  return out;
}

}  // namespace

struct PartNameCase {
  const char* name;
  int number;
};
class PartNumber : public ::testing::TestWithParam<PartNameCase> {};
// The number is read from the name after the "_UTF8Dokument" stem.
TEST_P(PartNumber, FromTheEndOfTheName) {
  EXPECT_EQ(documentPartNumber(QString::fromUtf8(GetParam().name)), GetParam().number);
}
// The stem matches in any case and the extension may be ".TXT"; numbers up to 99999 are read,
// while 100000, a missing number or another stem all give 0.
INSTANTIATE_TEST_SUITE_P(Table, PartNumber,
                         ::testing::Values(PartNameCase{"Akte_UTF8Dokument1.txt", 1},
                                           PartNameCase{"Akte_UTF8Dokument12.txt", 12},
                                           PartNameCase{"Patente 2017_UTF8Dokument3.txt", 3},
                                           PartNameCase{"x_utf8dokument7.TXT", 7},
                                           PartNameCase{"Akte_UTF8Dokument99999.txt", 99999},
                                           PartNameCase{"Akte_UTF8Dokument100000.txt", 0},
                                           PartNameCase{"Akte_UTF8Dokument.txt", 0},
                                           PartNameCase{"Akte_UTF8_12.txt", 0},
                                           PartNameCase{"12.txt", 0}));

// Twelve parts make sure that 10, 11 and 12 follow 9, which a text sort would put before 2.
TEST(JoinSplitDocuments, PartsOneToTwelveInNumericOrder) {
  testing_support::TempFolder folder;
  QDir(folder.hostPath()).mkpath("Temp");
  QDir(folder.hostPath()).mkpath("Datenbank");
  QByteArray expected;
  for (int n = 1; n <= 12; ++n) {
    const QByteArray bytes = "Teil " + QByteArray::number(n) + "\r\n";
    writeHost(folder.hostPath("Temp/Patente_UTF8Dokument" + QString::number(n) + ".txt"), bytes);
    expected += bytes;
  }
  // "1.txt" lacks the stem, so its content must not appear in the target.
  writeHost(folder.hostPath("Temp/1.txt"), "pdftotext");  // no "_utf8": not a part
  writeHost(folder.hostPath("Temp/.versteckt_UTF8Dokument13.txt"), "Teil 13\r\n");
  expected += "Teil 13\r\n";  // hidden entries are joined too
  QStringList captions;
  JoinSplitDocuments(folder.windowsPath("Temp\\"),
                     folder.windowsPath("Datenbank\\Patente_UTF8Dokument.txt"),
                     [&](const QString& caption) { captions.append(caption); });
  EXPECT_EQ(readHost(folder.hostPath("Datenbank/Patente_UTF8Dokument.txt")), expected);
  // One caption for each of the 13 parts; the tenth caption names part 10, which shows the numeric
  // order and the caption's text.
  ASSERT_EQ(captions.size(), 13);
  EXPECT_EQ(captions[9], "Aufgeteilte Dateien zusammenfügen:  " +
                             folder.windowsPath("Temp\\Patente_UTF8Dokument10.txt"));
}

// The part folder "Leer" is never created, yet the older target is still overwritten with an empty
// file.
TEST(JoinSplitDocuments, NoPartsGiveAnEmptyDocument) {
  testing_support::TempFolder folder;
  writeHost(folder.hostPath("Alt_UTF8Dokument.txt"), "alter Inhalt");
  JoinSplitDocuments(folder.windowsPath("Leer\\"), folder.windowsPath("Alt_UTF8Dokument.txt"), {});
  EXPECT_EQ(readHost(folder.hostPath("Alt_UTF8Dokument.txt")), QByteArray());
}

// The first call must throw at the missing second part and leave "alt" untouched; the second call
// lists the same file twice, and both copies are joined.
TEST(ConcatFiles, PartThatCannotBeOpenedKeepsTheOlderTarget) {
  testing_support::TempFolder folder;
  writeHost(folder.hostPath("a.txt"), "A");
  writeHost(folder.hostPath("ziel.txt"), "alt");
  EXPECT_THROW(ConcatFiles({folder.windowsPath("a.txt"), folder.windowsPath("fehlt.txt")},
                           folder.windowsPath("ziel.txt"), {}),
               platform::VclError);
  EXPECT_EQ(readHost(folder.hostPath("ziel.txt")), QByteArray("alt"));
  ConcatFiles({folder.windowsPath("a.txt"), folder.windowsPath("a.txt")},
              folder.windowsPath("ziel.txt"), {});
  EXPECT_EQ(readHost(folder.hostPath("ziel.txt")), QByteArray("AA"));
}

struct LogCase {
  const char* name;
  IndexLogTotals totals;
  QStringList lines;
};
class IndexLog : public ::testing::TestWithParam<LogCase> {};
// Every line, the last one included, ends in CRLF, and the whole text is compared as UTF-16LE with
// a BOM.
TEST_P(IndexLog, FourLinesInUtf16) {
  testing_support::TempFolder folder;
  WriteIndexLog(folder.windowsPath("DB.log"), GetParam().totals);
  QString text;
  for (const QString& line : GetParam().lines) text += line + "\r\n";
  EXPECT_EQ(readHost(folder.hostPath("DB.log")), utf16le(text));
}
// The failed count is total minus indexed (12 - 10 = 2); the size is shown in whole units, so 3 *
// 1048576 + 5 gives "3 MB", 1025 gives "1 KB" and 0 gives "0 Bytes".
INSTANTIATE_TEST_SUITE_P(
    Table, IndexLog,
    ::testing::Values(
        LogCase{
            "Normal",
            {12, 10, "0:1:5", 3 * 1048576 + 5},
            {" ", "Dateien insgesamt: 12", "Konnten nicht indiziert werden: 2",
             u"10 PDF-Dateien wurden indiziert.   Zeit: 0:1:5  Gesamtgröße der Datei(en) : 3 MB"_qs}},
        LogCase{
            "EveryFileLocked",
            {3, 0, "0:0:1", 0},
            {" ", "Dateien insgesamt: 3", "Konnten nicht indiziert werden: 3",
             u"0 PDF-Dateien wurden indiziert.   Zeit: 0:0:1  Gesamtgröße der Datei(en) : 0 Bytes"_qs}},
        LogCase{
            "Thousands",
            {1234, 1200, "1:2:5", 1025},
            {" ", "Dateien insgesamt: " + platform::formatThousands(1234),
             "Konnten nicht indiziert werden: 34",
             platform::formatThousands(1200) +
                 u" PDF-Dateien wurden indiziert.   Zeit: 1:2:5  Gesamtgröße der Datei(en) : 1 KB"_qs}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IndexLog, ThousandsSeparatorIsUsed) {
  // If formatThousands gave the plain digits here, the "Thousands" row would not test a separator
  // at all.
  EXPECT_NE(platform::formatThousands(1234), "1234");
}
