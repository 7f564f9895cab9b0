/*
 * Tests the search-history rules: AddSearchText puts a text on top of a list, RemoveListEntries
 * deletes exact matches, FilesToSave picks which of four history files a search outcome updates,
 * and SaveAfterSearch writes them. Table-driven cases fix the list rules: case and trailing blanks
 * make separate entries, and a list of 50 or more entries keeps its length by dropping its last
 * one. The file tests write through SaveAfterSearch and read back through
 * platform::LoadControlLines, so damaged input must come out as a well-formed UTF-16 file with a
 * byte-order mark and CR LF line ends.
 */
#include "engine/SearchWordHistory.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/classlib/ClassLib.h"
#include "platform/classlib/ControlLists.h"
#include "tests/support/TempFolder.h"

using namespace searchhistory;

namespace {

// Numbering starts at 1, so numbered(3) gives Wort1, Wort2, Wort3, and numbered(49) is
// numbered(50) without its last entry, which is what the length-limit cases expect.
QStringList numbered(int count) {
  QStringList list;
  for (int i = 1; i <= count; ++i) list << QString("Wort%1").arg(i);
  return list;
}

// A file that cannot be opened yields an empty array, so it never equals non-empty expected bytes.
QByteArray readBytes(const QString& hostPath) {
  QFile file(hostPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds the expected file bytes: the FF FE mark, then two bytes per UTF-16 unit, copied as the
// units lie in memory.
QByteArray utf16Le(const QString& text) {
  return QByteArray("\xFF\xFE") +
         QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

}  // namespace

// The empty string is removed like any other text. Matching is case-sensitive, so removing "a"
// leaves "A", and every match goes, not just the first.
TEST(RemoveListEntries, ExactAndEveryOne) {
  QStringList list{"", "a", "", "A", "a", ""};
  RemoveListEntries(list, "");
  EXPECT_EQ(list, QStringList({"a", "A", "a"}));
  RemoveListEntries(list, "a");
  EXPECT_EQ(list, QStringList({"A"}));
}

// The name becomes the test's name through the lambda given at instantiation.
struct HistoryCase {
  const char* name;
  QStringList before;
  QString text;
  QStringList after;
};
class HistoryUpdate : public ::testing::TestWithParam<HistoryCase> {};
TEST_P(HistoryUpdate, FollowsTheRules) {
  QStringList list = GetParam().before;
  AddSearchText(list, GetParam().text);
  EXPECT_EQ(list, GetParam().after);
}
// In OnlyTheLastNoTextLineGoes, only the later of the two no-text lines is removed. In
// LongerLosesOne, 60 entries plus "Neu" gives "Neu" followed by Wort1 to Wort59, still 60 entries.
INSTANTIATE_TEST_SUITE_P(
    Table, HistoryUpdate,
    ::testing::Values(
        HistoryCase{"First", {}, "Haus", {"Haus"}},
        HistoryCase{"SameTwiceOnce", {"Haus", "Boot"}, "Haus", {"Haus", "Boot"}},
        HistoryCase{"OlderCopyMovesUp", {"Boot", "Haus", "Tür"}, "Haus", {"Haus", "Boot", "Tür"}},
        HistoryCase{"OtherCaseIsAnotherEntry", {"Haus"}, "haus", {"haus", "Haus"}},
        HistoryCase{"TrailingBlankIsAnotherEntry", {"Haus"}, "Haus ", {"Haus ", "Haus"}},
        HistoryCase{"EmptyLinesGo", {"", "Boot", "", ""}, "Haus", {"Haus", "Boot"}},
        HistoryCase{"NoTextLineGoes",
                    {"Boot", "Sie_haben_keinen_Suchtext_eingegeben!", "Tür"},
                    "Haus",
                    {"Haus", "Boot", "Tür"}},
        HistoryCase{"OnlyTheLastNoTextLineGoes",
                    {"Sie_haben_keinen_Suchtext_eingegeben!", "Boot",
                     "Sie_haben_keinen_Suchtext_eingegeben!"},
                    "Haus",
                    {"Haus", "Sie_haben_keinen_Suchtext_eingegeben!", "Boot"}},
        HistoryCase{"FiftyStayFifty", numbered(50), "Neu", QStringList{"Neu"} + numbered(49)},
        HistoryCase{"FiftyWithTheTextStayFifty", numbered(50), "Wort50",
                    QStringList{"Wort50"} + numbered(49)},
        HistoryCase{"LongerLosesOne", numbered(60), "Neu", QStringList{"Neu"} + numbered(59)}),
    [](const auto& info) { return std::string(info.param.name); });

struct SaveCase {
  const char* name;
  SearchOutcome outcome;
  QStringList saved;  // which of "ansi", "utf8", "unicode", "ohne"
};
class HistoryTargets : public ::testing::TestWithParam<SaveCase> {};
// With 0 as the third argument, no file is chosen for any outcome. With 1, the outcome's flags
// decide.
TEST_P(HistoryTargets, ByTheHitFlags) {
  const HistoryFiles files{"ansi", "utf8", "unicode", "ohne"};
  EXPECT_EQ(FilesToSave(GetParam().outcome, files, 1), GetParam().saved);
  EXPECT_TRUE(FilesToSave(GetParam().outcome, files, 0).isEmpty());
}
// The flags report misses, so a cleared flag counts as a hit. With no document shown, only the
// fourth file is chosen, and only when there is a search result. With a document shown, each kind
// whose miss flag is clear is chosen, in the order ansi, utf8, unicode.
INSTANTIATE_TEST_SUITE_P(
    Table, HistoryTargets,
    ::testing::Values(
        SaveCase{"NoDocumentWithResult", {}, {"ohne"}},
        SaveCase{"NoDocumentWithoutResult", {.noSearchResult = true}, {}},
        SaveCase{"Utf8ShownHitInIt",
                 {.utf8DocumentShown = true, .noAnsiHit = true, .noUnicodeHit = true},
                 {"utf8"}},
        SaveCase{
            "Utf8ShownNoHit",
            {.utf8DocumentShown = true, .noAnsiHit = true, .noUtf8Hit = true, .noUnicodeHit = true},
            {}},
        SaveCase{"AnsiShownHit",
                 {.ansiDocumentShown = true, .noUtf8Hit = true, .noUnicodeHit = true},
                 {"ansi"}},
        SaveCase{"UnicodeShownHit",
                 {.unicodeDocumentShown = true, .noAnsiHit = true, .noUtf8Hit = true},
                 {"unicode"}},
        // Flags left clear by an earlier search count as hits of their kind.
        SaveCase{"StaleFlagsClear", {.utf8DocumentShown = true}, {"ansi", "utf8", "unicode"}},
        SaveCase{
            "DocumentShownResultIgnored",
            {.ansiDocumentShown = true, .noAnsiHit = true, .noUtf8Hit = true, .noUnicodeHit = true},
            {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the UTF-8 kind has a hit, so only u.txt is written, newest entry first, with every line
// ending in CR LF.
TEST(HistoryFile, SavedAsUtf16WithMarkAndCrLf) {
  testing_support::TempFolder folder;
  const HistoryFiles files{folder.windowsPath("a.txt"), folder.windowsPath("u.txt"),
                           folder.windowsPath("w.txt"), folder.windowsPath("g.txt")};
  QStringList list{"Boot"};
  AddSearchText(list, u"Häuser"_qs);
  SaveAfterSearch(list, {.utf8DocumentShown = true, .noAnsiHit = true, .noUnicodeHit = true},
                  files);
  EXPECT_EQ(readBytes(folder.hostPath("u.txt")), utf16Le(u"Häuser\r\nBoot\r\n"_qs));
  EXPECT_FALSE(QFile::exists(folder.hostPath("a.txt")));
  EXPECT_FALSE(QFile::exists(folder.hostPath("g.txt")));
  EXPECT_FALSE(QFile::exists(folder.hostPath("w.txt")));
}

struct DamagedCase {
  const char* name;
  QByteArray bytes;
  QStringList saved;
};
class DamagedHistory : public ::testing::TestWithParam<DamagedCase> {};
// The three document-kind names are empty and the empty outcome chooses only the fourth file. The
// result is checked both after reloading and byte for byte.
TEST_P(DamagedHistory, LoadedUpdatedAndSavedCleanly) {
  testing_support::TempFolder folder;
  const QString file = folder.windowsPath("g.txt");
  {
    QFile out(folder.hostPath("g.txt"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(GetParam().bytes);
  }
  QStringList list = platform::LoadControlLines(file);
  AddSearchText(list, "Haus");
  SaveAfterSearch(list, {}, {"", "", "", file});
  EXPECT_EQ(platform::LoadControlLines(file), GetParam().saved);
  EXPECT_EQ(readBytes(folder.hostPath("g.txt")),
            utf16Le(platform::linesWithCrLf(GetParam().saved)));
}
// OddLength is 15 bytes: the mark, "Boot\r\n" in 12 bytes, then a lone "X". Nul is 8 bytes: the
// mark, "B", a NUL unit and "x", which leaves only "B".
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedHistory,
    ::testing::Values(
        // A lone byte after the last whole unit holds no character.
        DamagedCase{"OddLength",
                    QByteArray("\xFF\xFE"
                               "B\0o\0o\0t\0\r\0\n\0X",
                               15),
                    {"Haus", "Boot"}},
        // Without a mark the bytes are ANSI text.
        DamagedCase{"NoMark", "Boot\r\nT\xFCr\r\n", {"Haus", "Boot", u"Tür"_qs}},
        // The text ends at its first NUL.
        DamagedCase{"Nul",
                    QByteArray("\xFF\xFE"
                               "B\0\0\0x\0",
                               8),
                    {"Haus", "B"}},
        DamagedCase{"EmptyLinesAndNoText",
                    "\r\n\r\nBoot\r\n\r\nSie_haben_keinen_Suchtext_eingegeben!\r\n",
                    {"Haus", "Boot"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Adding "Haus" to 10000 lines keeps the count at 10000 by dropping Wort10000, so Wort9999 becomes
// last.
TEST(HistoryFile, TenThousandLinesLoseOne) {
  testing_support::TempFolder folder;
  const QString file = folder.windowsPath("g.txt");
  platform::SaveListBoxItems(numbered(10000), file);
  QStringList list = platform::LoadControlLines(file);
  AddSearchText(list, "Haus");
  EXPECT_EQ(list.size(), 10000);
  EXPECT_EQ(list.first(), "Haus");
  EXPECT_EQ(list.last(), "Wort9999");
}
