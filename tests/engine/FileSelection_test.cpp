/*
 * Tests the steps that select files for a database: parsing the extension mask text into five
 * masks and finishing them into wildcard form, reading the index exclusion file in several
 * encodings, walking a drive file list for files in a folder that match the masks, choosing
 * between a base and a control drive file list, and writing the database info file. Most tests
 * write real files into a TempFolder through its host path and hand the code under test the
 * Windows-form path of the same file. The walk test turns each row line into Utf8ByteText before
 * the walk and decodes the entries after it, so rows stay readable text.
 */
#include "engine/FileSelection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/Utf8ByteText.h"
#include "engine/ReadDatabaseSourcePath.h"
#include "platform/classlib/ClassLib.h"
#include "platform/files/WinFiles.h"
#include "tests/support/HostFiles.h"
#include "tests/support/TempFolder.h"

using namespace fileselection;

namespace {

QByteArray readHost(const QString& path) {
  return testing_support::readHostFile(path);
}

void writeHost(const QString& path, const QByteArray& bytes) {
  ASSERT_TRUE(testing_support::writeHostFile(path, bytes)) << path.toStdString();
}

// Writes each 16-bit code unit as two bytes, high byte first when bigEndian; for example 'A'
// (0x0041) gives 00 41 big-endian and 41 00 little-endian.
QByteArray utf16(const QString& text, bool bigEndian) {
  QByteArray out;
  for (const QChar c : text) {
    const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
    out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
  }
  return out;
}

// An ExtensionMasks holds five strings; the defaults fill unused slots with "", so a row names
// only the masks it uses.
ExtensionMasks masks(const char* m1, const char* m2 = "", const char* m3 = "", const char* m4 = "",
                     const char* m5 = "") {
  return {m1, m2, m3, m4, m5};
}

}  // namespace

// The rows show both forms: parsed masks are lower-cased with the leading '*' dropped and "." in
// unused slots, and finished masks are "*.ext" again with unused slots empty.
struct MaskCase {
  const char* name;
  QString text;
  ExtensionMasks parsed;
  ExtensionMasks finished;
};
class ExtensionMaskText : public ::testing::TestWithParam<MaskCase> {};
TEST_P(ExtensionMaskText, GivesTheMasks) {
  const ExtensionMasks parsed = extensionMasksFromText(GetParam().text);
  EXPECT_EQ(parsed, GetParam().parsed);
  // finishExtensionMasks is fed the parsed result, so a row checks the two steps in the order the
  // selection uses them.
  EXPECT_EQ(finishExtensionMasks(parsed), GetParam().finished);
}
// "SixWords" shows that masks written without blanks are still split at each '*' and only the
// first five are kept; "Empty" finishes to five empty slots, the same as masks("").
INSTANTIATE_TEST_SUITE_P(
    Table, ExtensionMaskText,
    ::testing::Values(
        MaskCase{"Design", "*.pdf", masks(".pdf", ".", ".", ".", "."), masks("*.pdf")},
        MaskCase{"UpperWithBlanks", "*.PDF   ", masks(".pdf", ".", ".", ".", "."), masks("*.pdf")},
        MaskCase{"Two", "*.pdf *.Txt", masks(".pdf", ".txt", ".", ".", "."),
                 masks("*.pdf", "*.txt")},
        MaskCase{"Empty", "", masks(".", ".", ".", ".", "."), masks("")},
        MaskCase{"SixWords", "*.a*.b*.c*.d*.e*.f", masks(".a", ".b", ".c", ".d", ".e"),
                 masks("*.a", "*.b", "*.c", "*.d", "*.e")}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExclusionCase {
  const char* name;
  QByteArray bytes;
};
class ExclusionFileEncoding : public ::testing::TestWithParam<ExclusionCase> {};
// Every encoding must yield the same two lines, trimmed of blanks and tabs at both ends, with
// empty and whitespace-only lines dropped.
TEST_P(ExclusionFileEncoding, GivesTrimmedNonEmptyLines) {
  testing_support::TempFolder folder;
  // The encoding is told from the bytes alone: a byte order mark for UTF-8 and either UTF-16
  // order, and single-byte text for the rows without one.
  writeHost(folder.hostPath("AusnahmeIndizierung.txt"), GetParam().bytes);
  EXPECT_EQ(readIndexExclusionFile(folder.windowsPath("AusnahmeIndizierung.txt")),
            (QStringList{u"C:\\Privat"_qs, u"D:\\Müller Ablage"_qs}));
}
// The text of both UTF-16 rows; the other rows spell the same lines as bytes, "Utf8Mark" with bare
// LF breaks and no final break, "LoneCarriageReturns" with bare CR breaks.
const QString kExclusionText = u"  C:\\Privat \r\n\r\n\t\r\n\tD:\\Müller Ablage\t\r\n"_qs;
INSTANTIATE_TEST_SUITE_P(
    Table, ExclusionFileEncoding,
    ::testing::Values(
        ExclusionCase{"Ansi", "  C:\\Privat \r\n\r\n\t\r\n\tD:\\M\xFCller Ablage\t\r\n"},
        ExclusionCase{"Utf8Mark", "\xEF\xBB\xBF  C:\\Privat \n\n\t\n\tD:\\M\xC3\xBCller Ablage\t"},
        ExclusionCase{"Utf16LE", "\xFF\xFE" + utf16(kExclusionText, false)},
        ExclusionCase{"Utf16BE", "\xFE\xFF" + utf16(kExclusionText, true)},
        ExclusionCase{"LoneCarriageReturns", "C:\\Privat\r\r   \rD:\\M\xFCller Ablage\r"}),
    [](const auto& info) { return std::string(info.param.name); });

// Neither a missing file nor a folder under the file's name is an error: both give an empty list.
TEST(ExclusionFile, MissingOrAFolderMeansNoExclusions) {
  testing_support::TempFolder folder;
  EXPECT_TRUE(readIndexExclusionFile(folder.windowsPath("AusnahmeIndizierung.txt")).isEmpty());
  QDir(folder.hostPath()).mkdir("AusnahmeIndizierung.txt");
  EXPECT_TRUE(readIndexExclusionFile(folder.windowsPath("AusnahmeIndizierung.txt")).isEmpty());
}

// The drive file list as Koridex writes it: Utf8ByteText lines, same-folder lines '" name'.
struct WalkCase {
  const char* name;
  QStringList lines;  // decoded text; turned into Utf8ByteText for the walk
  QString folder;
  ExtensionMasks finished;
  QStringList selected;  // decoded text
};
class DriveFileListWalk : public ::testing::TestWithParam<WalkCase> {};
// Each row line is encoded before the walk, so the walk sees lines in the form the drive file list
// stores them.
TEST_P(DriveFileListWalk, SelectsTheListedFiles) {
  QStringList lines;
  for (const QString& line : GetParam().lines) lines.append(makeUtf8ByteText(line));
  int pumped = 0;
  const QStringList entries =
      selectListedFiles(lines, GetParam().folder, GetParam().finished, [&] { ++pumped; });
  QStringList decoded;
  for (const QString& entry : entries) decoded.append(decodeUtf8ByteText(entry));
  EXPECT_EQ(decoded, GetParam().selected);
  EXPECT_EQ(pumped, lines.size());
}
// A line '" name' joins the folder of the last full path with a backslash and the name, so in the
// first row '" c.pdf' after "C:\x\b.PDF" gives "C:\x\c.pdf". The extension is the lower-cased text
// after the last dot of the name, so "archive.pdf.bak" and a dotless name in folder "d.pdf" miss
// while ".pdf" matches. The folder matches anywhere in the path, so "C:\Docs2" is taken for
// "C:\Docs" but "C:\docs" is not. Empty masks select nothing, not even a file without extension.
INSTANTIATE_TEST_SUITE_P(
    Table, DriveFileListWalk,
    ::testing::Values(
        WalkCase{"DriveRootSelectsEveryMatch",
                 {"C:\\a.pdf", "C:\\x\\b.PDF", "\" c.pdf", "\" c.txt", "C:\\y\\d.txt"},
                 "C:\\",
                 masks("*.pdf"),
                 {"C:\\a.pdf", "C:\\x\\b.PDF", "C:\\x\\c.pdf"}},
        WalkCase{"SameFolderLineFirstIsNeverSelected",
                 {"\" a.pdf", "C:\\d\\b.pdf"},
                 "C:\\",
                 masks("*.pdf"),
                 {"C:\\d\\b.pdf"}},
        WalkCase{"ExtensionIsLowerCasedAndLast",
                 {"C:\\d\\Report.PDF", "C:\\d\\archive.pdf.bak", "C:\\d.pdf\\noext", "C:\\d\\.pdf"},
                 "C:\\d",
                 masks("*.pdf"),
                 {"C:\\d\\Report.PDF", "C:\\d\\.pdf"}},
        WalkCase{"FolderTextIsPlainContainment",
                 {"C:\\Docs\\a.pdf", "C:\\Docs2\\b.pdf", "C:\\docs\\c.pdf", "D:\\Docs\\d.pdf"},
                 "C:\\Docs",
                 masks("*.pdf"),
                 {"C:\\Docs\\a.pdf", "C:\\Docs2\\b.pdf"}},
        // A drive letter matches in either case; the rest of the folder stays case-sensitive,
        // and the entry keeps the list's letter.
        WalkCase{"LowerCaseLetterFindsTheListsUpperCase",
                 {"E:\\Akten\\a.pdf", "\" b.pdf", "E:\\akten\\c.pdf", "E:\\Akten2\\d.pdf",
                  "D:\\Akten\\e.pdf"},
                 "e:\\Akten",
                 masks("*.pdf"),
                 {"E:\\Akten\\a.pdf", "E:\\Akten\\b.pdf", "E:\\Akten2\\d.pdf"}},
        WalkCase{"UpperCaseRootFindsALowerCaseList",
                 {"d:\\daten\\a.pdf", "d:\\x.pdf", "e:\\y.pdf"},
                 "D:\\",
                 masks("*.pdf"),
                 {"d:\\daten\\a.pdf", "d:\\x.pdf"}},
        WalkCase{
            "UmlautsInFoldersAndNames",
            {u"E:\\Müller\\Prüfung.pdf"_qs, u"\" Übersicht ß.pdf"_qs, u"E:\\Mueller\\x.pdf"_qs},
            u"E:\\Müller"_qs,
            masks("*.pdf"),
            {u"E:\\Müller\\Prüfung.pdf"_qs, u"E:\\Müller\\Übersicht ß.pdf"_qs}},
        WalkCase{"LinesThatAreNeitherPathsNorSameFolderLines",
                 // "\"x.pdf" counts as a path without folder: the same-folder line after it has
                 // no folder either.
                 {"", "garbage", "\"nospace.pdf", "\"", "C:\\d\\a.pdf", "\" b.pdf", "\"x.pdf",
                  "\" c.pdf"},
                 "C:\\d",
                 masks("*.pdf"),
                 {"C:\\d\\a.pdf", "C:\\d\\b.pdf"}},
        WalkCase{"SeveralMasks",
                 {"C:\\d\\a.pdf", "C:\\d\\b.txt", "C:\\d\\c.doc"},
                 "C:\\",
                 masks("*.pdf", "*.txt"),
                 {"C:\\d\\a.pdf", "C:\\d\\b.txt"}},
        WalkCase{"NoMaskSelectsNothing", {"C:\\d\\a.pdf", "C:\\d\\b"}, "C:\\", masks(""), {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ListChoiceCase {
  const char* name;
  bool inBase, inControl, controlMode;
  bool found;
  // Index into the expected paths built in the test: empty, base, control.
  int chosen;  // 0 none, 1 base, 2 control
};
class DriveFileListChoiceTable : public ::testing::TestWithParam<ListChoiceCase> {};
TEST_P(DriveFileListChoiceTable, ReadsTheListOfTheMode) {
  testing_support::TempFolder folder;
  const QString base = folder.windowsPath("base.txt"), control = folder.windowsPath("control.txt");
  if (GetParam().inBase) writeHost(folder.hostPath("base.txt"), "x");
  if (GetParam().inControl) writeHost(folder.hostPath("control.txt"), "x");
  // Per the rows, the mode picks the list: control mode reads only the control list, normal mode
  // only the base list. found is false only when neither file exists; when just the other mode's
  // file exists, found stays true and path is empty.
  const DriveFileListChoice choice = chooseDriveFileList(base, control, GetParam().controlMode);
  EXPECT_EQ(choice.found, GetParam().found);
  const QString expected[] = {QString(), base, control};
  EXPECT_EQ(choice.path, expected[GetParam().chosen]);
}
INSTANTIATE_TEST_SUITE_P(
    Table, DriveFileListChoiceTable,
    ::testing::Values(ListChoiceCase{"None", false, false, false, false, 0},
                      ListChoiceCase{"Base", true, false, false, true, 1},
                      ListChoiceCase{"BothNormal", true, true, false, true, 1},
                      ListChoiceCase{"BothControl", true, true, true, true, 2},
                      ListChoiceCase{"OnlyBaseInControlMode", true, false, true, true, 0},
                      ListChoiceCase{"OnlyControlOutsideControlMode", false, true, false, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The header is "PFAD_UND_ENDUNGEN=" followed by the folder and all five mask slots, each after
// one blank, so one mask leaves four trailing blanks; every line ends in CRLF. Utf8ByteText lines
// are written as UTF-8 again, so each umlaut takes four bytes in the file.
TEST(DatabaseInfoFile, HeaderWithOneMaskAndDoublyEncodedTexts) {
  testing_support::TempFolder folder;
  const QString info = folder.windowsPath("Probe.dat");
  const QStringList selected{databaseHeaderLine(u"C:\\Müller"_qs, masks("*.pdf")),
                             makeUtf8ByteText(u"C:\\Müller\\Straße.pdf"_qs),
                             makeUtf8ByteText(u"C:\\Müller\\a.pdf"_qs)};
  writeDatabaseInfoFile(info, selected);
  EXPECT_EQ(readHost(folder.hostPath("Probe.dat")),
            QByteArray("PFAD_UND_ENDUNGEN= C:\\M\xC3\x83\xC2\xBCller *.pdf    \r\n"
                       "C:\\M\xC3\x83\xC2\xBCller\\Stra\xC3\x83\xC5\xB8"
                       "e.pdf\r\n"
                       "C:\\M\xC3\x83\xC2\xBCller\\a.pdf\r\n"));
  // Reading back undoes the double encoding and returns the header text after '=', with its
  // leading blank and trailing blanks kept.
  EXPECT_EQ(ReadDatabaseSourcePath(info), u" C:\\Müller *.pdf    "_qs);
}

// A list with the header alone gives a file of one line; two masks leave three trailing blanks.
TEST(DatabaseInfoFile, EmptySelectionWritesTheHeaderOnly) {
  testing_support::TempFolder folder;
  writeDatabaseInfoFile(folder.windowsPath("Leer.dat"),
                        {databaseHeaderLine("D:\\", masks("*.pdf", "*.txt"))});
  EXPECT_EQ(readHost(folder.hostPath("Leer.dat")),
            QByteArray("PFAD_UND_ENDUNGEN= D:\\ *.pdf *.txt   \r\n"));
}

// A failed write throws VclError and leaves the older file's bytes as they were.
TEST(DatabaseInfoFile, FileThatCannotBeWrittenKeepsTheOlderFile) {
  testing_support::TempFolder folder;
  writeHost(folder.hostPath("Alt.dat"), "PFAD_UND_ENDUNGEN= C:\\ *.pdf    \r\n");
  {
    // Held by another handle without sharing: the new file cannot be created over it.
    platform::WinFile holder;
    ASSERT_TRUE(holder.open(folder.windowsPath("Alt.dat"), platform::Access::Read,
                            platform::ShareNone, platform::Disposition::OpenExisting));
    EXPECT_THROW(writeDatabaseInfoFile(folder.windowsPath("Alt.dat"),
                                       {databaseHeaderLine("E:\\", masks("*.pdf"))}),
                 platform::VclError);
  }
  // A folder in the way of the file.
  QDir(folder.hostPath()).mkdir("Ordner.dat");
  // A folder in the way also throws; the older file is then read again after the holder has been
  // closed.
  EXPECT_THROW(writeDatabaseInfoFile(folder.windowsPath("Ordner.dat"), {"x"}), platform::VclError);
  EXPECT_EQ(readHost(folder.hostPath("Alt.dat")),
            QByteArray("PFAD_UND_ENDUNGEN= C:\\ *.pdf    \r\n"));
}
