/*
 * Checks that databaseSourcePathFromBytes returns the text after "PFAD_UND_ENDUNGEN=" up to the
 * end of the first line, with leading and trailing blanks kept. The table covers a UTF-16 mark,
 * UTF-8 encoded twice, each kind of line end, no line end and empty input. A second test writes a
 * real file and reads it through ReadDatabaseSourcePath, and checks that a missing file raises
 * platform::VclError.
 */
#include "engine/ReadDatabaseSourcePath.h"

#include <gtest/gtest.h>

#include <QFile>

#include "common/Utf8ByteText.h"
#include "common/WriteToStream.h"
#include "platform/classlib/ClassLib.h"
#include "tests/support/TempFolder.h"

// One row: name becomes the test name, bytes are the raw file content, and source is the expected
// text.
struct SourceCase {
  const char* name;
  QByteArray bytes;
  QString source;
};
class DatabaseSourcePath : public ::testing::TestWithParam<SourceCase> {};
TEST_P(DatabaseSourcePath, DecodesTheHeaderLine) {
  EXPECT_EQ(databaseSourcePathFromBytes(GetParam().bytes), GetParam().source);
}
// In the Utf16Mark row, the length 24 * 2 counts the 24 UTF-16 units of the literal (18 for the
// key, 3 for " D:", 2 for CRLF, 1 for "x") as bytes, so the terminating null is left out.
INSTANTIATE_TEST_SUITE_P(
    Table, DatabaseSourcePath,
    ::testing::Values(
        SourceCase{"Plain", "PFAD_UND_ENDUNGEN= C:\\Docs *.pdf    \r\nC:\\Docs\\a.pdf\r\n",
                   " C:\\Docs *.pdf    "},
        // ü as UTF-8 (C3 BC), each byte encoded once more.
        SourceCase{"UmlautTwice", "PFAD_UND_ENDUNGEN= C:\\M\xC3\x83\xC2\xBCller *.pdf\r\n",
                   u" C:\\M\u00FCller *.pdf"_qs},
        SourceCase{
            "Utf16Mark",
            QByteArray("\xFF\xFE") +
                QByteArray(reinterpret_cast<const char*>(u"PFAD_UND_ENDUNGEN= D:\r\nx"), 24 * 2),
            " D:"},
        // A file saved by another editor: its first line still ends at a lone LF or CR.
        SourceCase{"LfOnly", "PFAD_UND_ENDUNGEN= C:\\Docs *.pdf\nC:\\Docs\\a.pdf\n",
                   " C:\\Docs *.pdf"},
        SourceCase{"CrOnly", "PFAD_UND_ENDUNGEN= C:\\Docs *.pdf\rC:\\Docs\\a.pdf\r",
                   " C:\\Docs *.pdf"},
        SourceCase{"NoLineEnd", "PFAD_UND_ENDUNGEN= E:\\", " E:\\"}, SourceCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DatabaseSourcePathFile, WrittenByTheBuildAndMissing) {
  testing_support::TempFolder folder;
  const QString info = folder.windowsPath("Probe.dat");
  // The path goes in its UTF-8 byte-text form and the whole line is written as UTF-8, so it lies
  // in the file encoded twice, as in the UmlautTwice row.
  WriteToStream("PFAD_UND_ENDUNGEN= " + makeUtf8ByteText(u"C:\\Müller") + " *.pdf    \r\n", info,
                65001);
  EXPECT_EQ(ReadDatabaseSourcePath(info), u" C:\\Müller *.pdf    "_qs);
  EXPECT_THROW(ReadDatabaseSourcePath(folder.windowsPath("fehlt.dat")), platform::VclError);
}
