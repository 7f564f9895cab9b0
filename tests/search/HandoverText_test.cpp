/*
 * Checks that ReadHandoverText decodes a handover file from its raw bytes. A UTF-8 or UTF-16
 * byte-order mark picks that encoding and is dropped. Bytes without a mark become one character
 * each, even when they form valid UTF-8. Each bare \n or \r becomes \r\n. A missing file, or a
 * folder with the file's name, gives no value.
 */
#include "search/HandoverText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "tests/support/HostFileWriting.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::writeBytes;

}  // namespace

struct HandoverCase {
  const char* name;
  QByteArray bytes;
  QString text;
};
class HandoverFile : public ::testing::TestWithParam<HandoverCase> {};
// Each row gets a fresh folder, so no row reads bytes left behind by another.
TEST_P(HandoverFile, ReadsEveryEncoding) {
  testing_support::TempFolder folder;
  writeBytes(folder.hostPath("Suchtext.txt"), GetParam().bytes);
  const auto text = handover::ReadHandoverText(folder.windowsPath("Suchtext.txt"));
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, GetParam().text);
}
// The UTF-16 rows give QByteArray an explicit length of 6 because their bytes contain zeros that
// would end the literal early. OnlyMark shows that a mark with nothing after it gives empty text,
// not no value.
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
  EXPECT_FALSE(handover::ReadHandoverText(folder.windowsPath("Suchtext.txt")).has_value());
  // A folder with that name fails the read just as a missing file does.
  QDir(folder.hostPath()).mkdir("Suchtext.txt");
  EXPECT_FALSE(handover::ReadHandoverText(folder.windowsPath("Suchtext.txt")).has_value());
}
