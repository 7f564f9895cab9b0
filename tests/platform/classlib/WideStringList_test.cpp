// TWideStringList: which marks it honours, where it breaks lines, and its text and sorting.
#include "platform/classlib/WideStringList.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/classlib/ClassLib.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::TWideStringList;

// Writes the bytes to a temporary file and loads it by its Windows name passed as Latin-1 bytes;
// "<cannot write>" makes a failed write show up as a mismatch.
QStringList loadBytes(const QByteArray& bytes) {
  testing_support::TempFolder folder;
  QFile file(folder.hostPath("liste.txt"));
  if (!file.open(QIODevice::WriteOnly)) return {"<cannot write>"};
  file.write(bytes);
  file.close();
  TWideStringList list;
  list.LoadFromFile(folder.windowsPath("liste.txt").toLatin1());
  return list.lines();
}

// A file's raw bytes and the lines TWideStringList should give for them.
struct LoadCase {
  const char* name;
  QByteArray bytes;
  QStringList lines;
};
void PrintTo(const LoadCase& c, std::ostream* os) {
  *os << c.name;
}

class WideStringListLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(WideStringListLoad, GivesTheseLines) {
  EXPECT_EQ(loadBytes(GetParam().bytes), GetParam().lines);
}

// Only UTF-16 marks are honoured. A UTF-8 file, its mark included, is read byte for byte as 1252,
// so 80 gives the euro sign and 81, which 1252 leaves unassigned, gives U+0081. FE FF swaps each
// unit's two bytes. FF FE 00 00 is the UTF-16LE mark followed by a zero unit, which ends the text,
// so no lines come out.
INSTANTIATE_TEST_SUITE_P(
    Marks, WideStringListLoad,
    ::testing::Values(
        // a UTF-8 file arrives as Utf8ByteText; its mark as three 1252 characters
        LoadCase{"utf8_mark_is_three_ansi_characters",
                 "\xEF\xBB\xBF"
                 "a\xC3\xA4\r\n",
                 {QString::fromUtf16(u"\u00EF\u00BB\u00BFa\u00C3\u00A4")}},
        LoadCase{"no_mark_1252_byte_for_byte",
                 "\x80\x9F\x81",
                 {QString::fromUtf16(u"\u20AC\u0178\u0081")}},
        LoadCase{"utf16le",
                 QByteArray::fromHex("FF FE 41 00 E4 00 0D 00 0A 00 42 00"),
                 {"A" + QString(QChar(0xE4)), "B"}},
        LoadCase{"utf16be_units_swapped",
                 QByteArray::fromHex("FE FF 00 41 20 AC"),
                 {QString::fromUtf16(u"A\u20AC")}},
        LoadCase{
            "utf32_mark_is_utf16_with_zero_unit", QByteArray::fromHex("FF FE 00 00 41 00"), {}},
        LoadCase{"empty_file", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike a control's lines, a vertical tab, a form feed and the Unicode line and paragraph
// separators also break lines here. The final break starts no new line, LF followed by CR counts
// as two breaks, and a zero unit ends the text, so "c" and "d" are never read.
INSTANTIATE_TEST_SUITE_P(
    LineBreaks, WideStringListLoad,
    ::testing::Values(LoadCase{"crlf_cr_lf", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
                      LoadCase{"vertical_tab_and_form_feed", "a\vb\fc", {"a", "b", "c"}},
                      LoadCase{"line_and_paragraph_separators",
                               QByteArray::fromHex("FF FE 61 00 28 20 62 00 29 20 63 00"),
                               {"a", "b", "c"}},
                      LoadCase{"last_break_starts_no_line", "a\r\n", {"a"}},
                      LoadCase{"empty_lines_kept", "\r\n\r\na\n\n", {"", "", "a", ""}},
                      LoadCase{"lf_cr_is_two_breaks", "a\n\rb", {"a", "", "b"}},
                      LoadCase{"text_ends_at_zero", QByteArray("a\r\nb\0c\r\nd", 9), {"a", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Text() puts CR LF after every line, the last one included, and gives an empty string for an
// empty list.
TEST(WideStringList, TextIsEveryLineWithCrLf) {
  TWideStringList list;
  EXPECT_EQ(list.Text(), QString());
  list.Add("a");
  list.Add("");
  list.Add("c");
  EXPECT_EQ(list.Text(), "a\r\n\r\nc\r\n");
  // setText splits on the same breaks as loading, so the vertical tab gives two lines.
  list.setText(u"x\vy");
  EXPECT_EQ(list.lines(), (QStringList{"x", "y"}));
}

// Expected bytes: the UTF-16LE mark FF FE, each character as one little-endian unit (the euro sign
// as AC 20), and CR LF after each line.
TEST(WideStringList, SaveWritesUtf16WithMarkAndLoadsBack) {
  testing_support::TempFolder folder;
  TWideStringList list({"Grüße", "€"});
  list.SaveToFile(folder.windowsPath("s.txt"));
  QFile file(folder.hostPath("s.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toHex(' '),
            QByteArray::fromHex("FF FE 47 00 72 00 FC 00 DF 00 65 00 0D 00 0A 00 AC 20 0D 00 0A 00")
                .toHex(' '));
  TWideStringList back;
  back.LoadFromFile(folder.windowsPath("s.txt"));
  EXPECT_EQ(back.lines(), list.lines());
}

// The name is made ANSI before opening; Ж has no 1252 form and becomes "?", so the existing file
// is not found and the error names the "?" form.
TEST(WideStringList, AnsiNameOutside1252CannotBeOpened) {
  testing_support::TempFolder folder;
  QFile file(folder.hostPath("\u0416.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
  file.close();
  TWideStringList list;
  const QString name = folder.windowsPath("\u0416.txt");
  try {
    list.LoadFromFile(name);
    FAIL() << "opened a name that 1252 cannot hold";
  } catch (const platform::VclError& error) {
    EXPECT_EQ(error.message(),
              "Datei " + folder.windowsPath("?.txt") + " kann nicht geöffnet werden");
  }
}

// On Linux a file may really be named "?.txt"; the ANSI name must still fail as on Windows,
// for loading and for saving.
TEST(WideStringList, QuestionMarkOfTheAnsiNameNeverMatchesAFile) {
  // A file really named "?.txt" exists; loading and saving under the ANSI name must both throw,
  // and the file must still hold "alt" afterwards.
  testing_support::TempFolder folder;
  QFile file(folder.hostPath("?.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("alt");
  file.close();
  TWideStringList list({"neu"});
  const QString name = folder.windowsPath("\u0416.txt");
  EXPECT_THROW(list.LoadFromFile(name), platform::VclError);
  EXPECT_THROW(list.SaveToFile(name), platform::VclError);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("alt"));
}

// A sorted list that ignores duplicates compares without regard to case: "Apfel" and "birne" count
// as duplicates of the words added before them and are dropped, and the rest sort as apfel,
// banane, Birne, Zitrone.
TEST(WideStringList, SortedListIgnoringDuplicatesKeepsTheFirstAdded) {
  TWideStringList list;
  list.setSorted(true);
  list.setDuplicates(TWideStringList::Duplicates::Ignore);
  for (const char* word : {"Birne", "apfel", "Apfel", "birne", "Zitrone", "banane"}) list.Add(word);
  EXPECT_EQ(list.lines(), (QStringList{"apfel", "banane", "Birne", "Zitrone"}));
  EXPECT_EQ(list.IndexOf("BIRNE"), 2);
  EXPECT_EQ(list.IndexOf("Kiwi"), -1);
}

TEST(WideStringList, CustomSortAndEditing) {
  TWideStringList list({"ccc", "a", "bb"});
  // The comparator returns a negative, zero or positive int; by length, "ccc", "a" and "bb" (3, 1,
  // 2) sort to a, bb, ccc.
  list.Sort([](const QString& a, const QString& b) { return int(a.size() - b.size()); });
  EXPECT_EQ(list.lines(), (QStringList{"a", "bb", "ccc"}));
  // Insert at 1 gives a, x, bb, ccc, and Delete(0) then removes "a".
  list.Insert(1, "x");
  list.Delete(0);
  EXPECT_EQ(list.lines(), (QStringList{"x", "bb", "ccc"}));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.IndexOf("BB"), 1);  // without regard to case, as the class library compares
}

}  // namespace
