// The Unicode controls' lists: the three marks, ANSI otherwise, and the UTF-16 saving.
#include "platform/classlib/ControlLists.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/classlib/ClassLib.h"
#include "tests/support/TempFolder.h"

namespace {

// Returns the file's bytes, or the marker "<missing>" when it cannot be opened, so a save that
// wrote nothing shows up as a mismatch in the hex comparisons instead of as an empty array.
QByteArray readHostFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll();
}

// One file's raw bytes, the lines LoadControlLines should give for them, and the single text
// LoadMemoText should give, in which the lines are joined by CR LF.
struct ControlCase {
  const char* name;
  QByteArray bytes;
  QStringList lines;
  std::u16string memoText;
};
// gtest calls this to name a failing case by its name instead of dumping its bytes.
void PrintTo(const ControlCase& c, std::ostream* os) {
  *os << c.name;
}

class ControlListLoad : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlListLoad, GivesLinesAndMemoText) {
  testing_support::TempFolder folder;
  // The file is written through its host path under a name with a non-ASCII letter, so the load
  // below has to find it by the Windows form of that name.
  QFile file(folder.hostPath("Datei ä.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(GetParam().bytes);
  file.close();
  // opened by the UTF-16 name, so a name outside 1252 is fine too
  const QString name = folder.windowsPath("Datei ä.txt");
  // Both loaders read the same file, so each case checks the line split and the memo text from one
  // set of bytes.
  EXPECT_EQ(platform::LoadControlLines(name), GetParam().lines);
  EXPECT_EQ(platform::LoadMemoText(name).toStdU16String(), GetParam().memoText);
}

// The UTF-8 mark is removed and the rest decoded, while without a mark each byte becomes one 1252
// character (C3 BC gives two characters, not ü). A lone LF turns into CR LF in the memo text. A
// final break adds no empty line. A zero byte ends the text, so "cd" is never read.
INSTANTIATE_TEST_SUITE_P(
    Files, ControlListLoad,
    ::testing::Values(
        ControlCase{"utf8_mark_decoded",
                    "\xEF\xBB\xBF"
                    "Gr\xC3\xBC\xC3\x9F"
                    "e\r\n",
                    {"Grüße"},
                    u"Gr\u00FC\u00DFe\r\n"},
        // pdftotext's output without mark arrives as Utf8ByteText
        ControlCase{
            "no_mark_is_ansi",
            "Gr\xC3\xBC\n\xE2\x82\xAC",
            {QString::fromUtf16(u"Gr\u00C3\u00BC"), QString::fromUtf16(u"\u00E2\u201A\u00AC")},
            u"Gr\u00C3\u00BC\r\n\u00E2\u201A\u00AC"},
        ControlCase{
            "utf16le", QByteArray::fromHex("FF FE 61 00 0D 00 62 00"), {"a", "b"}, u"a\r\nb"},
        ControlCase{"utf16be",
                    QByteArray::fromHex("FE FF 00 61 00 0A 00 E4"),
                    {"a", QString(QChar(0xE4))},
                    u"a\r\n\u00E4"},
        // only CR LF, CR and LF break a control's lines
        ControlCase{"vertical_tab_stays", "a\vb\r\rc", {"a\vb", "", "c"}, u"a\vb\r\n\r\nc"},
        ControlCase{"ends_at_zero", QByteArray("ab\0cd", 5), {"ab"}, u"ab"}),
    [](const auto& info) { return std::string(info.param.name); });

// Expected bytes: the UTF-16LE mark FF FE, then each item followed by CR LF as 0D 00 0A 00,
// including the empty item and the last one; loading them back gives the same three items with no
// extra empty line.
TEST(ControlLists, ListBoxSaveWritesMarkAndCrLfAfterEveryLine) {
  testing_support::TempFolder folder;
  platform::SaveListBoxItems({"Haus", "", "ä"}, folder.windowsPath("h.txt"));
  EXPECT_EQ(
      readHostFile(folder.hostPath("h.txt")).toHex(' '),
      QByteArray::fromHex("FF FE 48 00 61 00 75 00 73 00 0D 00 0A 00 0D 00 0A 00 E4 00 0D 00 0A 00")
          .toHex(' '));
  EXPECT_EQ(platform::LoadControlLines(folder.windowsPath("h.txt")),
            (QStringList{"Haus", "", "ä"}));
}

// SaveMemoText writes its text as it is, with no CR LF added at the end, while SaveMemoLines adds
// one after each line.
TEST(ControlLists, MemoSaveWritesItsWholeText) {
  testing_support::TempFolder folder;
  platform::SaveMemoText("a\r\nb", folder.windowsPath("m.txt"));
  EXPECT_EQ(readHostFile(folder.hostPath("m.txt")).toHex(' '),
            QByteArray::fromHex("FF FE 61 00 0D 00 0A 00 62 00").toHex(' '));
  platform::SaveMemoLines({"a", "b"}, folder.windowsPath("m.txt"));
  EXPECT_EQ(readHostFile(folder.hostPath("m.txt")).toHex(' '),
            QByteArray::fromHex("FF FE 61 00 0D 00 0A 00 62 00 0D 00 0A 00").toHex(' '));
  // An empty text still gets the two-byte mark.
  platform::SaveMemoText("", folder.windowsPath("leer.txt"));
  EXPECT_EQ(readHostFile(folder.hostPath("leer.txt")).toHex(' '), QByteArray("ff fe"));
}

// FAIL is reached only when no VclError is thrown; the message names the file by the Windows path
// it was asked for.
TEST(ControlLists, MissingFileRaisesTheOpenError) {
  testing_support::TempFolder folder;
  const QString name = folder.windowsPath("fehlt.txt");
  try {
    platform::LoadControlLines(name);
    FAIL() << "no error raised";
  } catch (const platform::VclError& error) {
    EXPECT_EQ(error.message(), "Datei " + name + " kann nicht geöffnet werden");
  }
}

}  // namespace
