// ReadTextFile: the byte-order marks, and a UTF-8 file without mark coming back as its text.
#include "engine/ReadTextFile.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/classlib/ClassLib.h"
#include "tests/support/TempFolder.h"

namespace {

struct ReadCase {
  const char* name;
  QByteArray bytes;
  std::u16string text;
};
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadTextFileBytes : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTextFileBytes, GivesTheText) {
  testing_support::TempFolder folder;
  QFile file(folder.hostPath("in.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(GetParam().bytes);
  file.close();
  EXPECT_EQ(ReadTextFile(folder.windowsPath("in.txt")).toStdU16String(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadTextFileBytes,
    ::testing::Values(
        // the database information file: UTF-8 without mark
        ReadCase{"utf8_without_mark",
                 "PFAD_UND_ENDUNGEN= C:\\B\xC3\xBC"
                 "cher *.pdf\r\n\xE2\x82\xAC\r\n",
                 u"PFAD_UND_ENDUNGEN= C:\\B\u00FCcher *.pdf\r\n\u20AC\r\n"},
        // each path of that file is encoded twice and comes back once decoded
        ReadCase{"utf8_twice_gives_utf8_byte_text", "C:\\\xC3\x83\xC2\xA4", u"C:\\\u00C3\u00A4"},
        ReadCase{"empty", "", u""},
        ReadCase{"utf16le_mark", QByteArray::fromHex("FF FE 41 00 0D 00 0A 00 42 00"), u"A\r\nB"},
        ReadCase{"utf16be_mark", QByteArray::fromHex("FE FF 00 41 00 42"), u"AB"},
        ReadCase{"utf32le_mark", QByteArray::fromHex("FF FE 00 00 41 00 00 00 42 00 00 00"), u"AB"},
        ReadCase{"utf8_mark_skipped",
                 "\xEF\xBB\xBF"
                 "abc",
                 u"abc"},
        // with a mark, non-ASCII text does not survive the narrowing and decoding afterwards
        ReadCase{"utf16_umlaut_is_lost", QByteArray::fromHex("FF FE 61 00 E4 00"), u"a\uFFFD"},
        ReadCase{"utf16_outside_1252_is_question_mark", QByteArray::fromHex("FF FE 16 04"), u"?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadTextFile, MissingFileRaisesTheOpenError) {
  testing_support::TempFolder folder;
  const QString name = folder.windowsPath("fehlt.dat");
  try {
    ReadTextFile(name);
    FAIL() << "no error raised";
  } catch (const platform::VclError& error) {
    EXPECT_EQ(error.message(), "Datei " + name + " kann nicht geöffnet werden");
  }
}

}  // namespace
