/*
 * Checks the file-system-free rules of a search run, with lambdas standing in for the
 * file-existence check. The rules covered are: which drive letter holds a copy of a file, the
 * fallback letter and document marker for a source pattern, refusing one-character searches,
 * trimming a trailing replacement character, the text copied to the clipboard, and where a memo
 * selection is restored.
 */
#include "search/SearchRunRules.h"

#include "engine/DriveLetters.h"

#include <gtest/gtest.h>
#include "tests/support/QtPrinters.h"

#include <QSet>

using namespace searchrun;

// The file exists on B:, F: and X:, yet X comes back, so the highest letter with a hit wins and C:
// never counts. A name found nowhere, a check that accepts only C:, and an empty path all give an
// empty letter.
TEST(FindDriveLetterOfFile, LastLetterNeverC) {
  const QSet<QString> files = {"B:\\db\\A.dat", "C:\\db\\A.dat", "F:\\db\\A.dat", "X:\\db\\A.dat"};
  const FileExistsCheck exists = [&](const QString& p) { return files.contains(p); };
  EXPECT_EQ(FindDriveLetterOfFile("C:\\db\\A.dat", exists), "X");
  EXPECT_EQ(FindDriveLetterOfFile("C:\\db\\B.dat", exists), "");
  const FileExistsCheck onlyC = [](const QString& p) { return p.startsWith('C'); };
  EXPECT_EQ(FindDriveLetterOfFile("E:\\db\\A.dat", onlyC), "");
  EXPECT_EQ(FindDriveLetterOfFile("", exists), "");
}

// The letter comes from the drive where the info file's path exists, E here. With no such drive it
// falls back to the source's own letter, G. A source that names an existing file gives no letter
// at all.
TEST(FallbackDriveLetter, FromTheInfoFileElseTheSource) {
  const FileExistsCheck onE = [](const QString& p) { return p == "E:\\Prog\\Datenbank\\A.dat"; };
  EXPECT_EQ(fallbackDriveLetterFor("G:\\Akten *.pdf", "C:\\Prog\\Datenbank\\A.dat", onE), "E");
  const FileExistsCheck none = [](const QString&) { return false; };
  EXPECT_EQ(fallbackDriveLetterFor("G:\\Akten *.pdf", "C:\\Prog\\Datenbank\\A.dat", none), "G");
  const FileExistsCheck sourceIsAFile = [](const QString& p) { return p == "G:\\x.pdf"; };
  EXPECT_EQ(fallbackDriveLetterFor("G:\\x.pdf", "C:\\a.dat", sourceIsAFile), std::nullopt);
  EXPECT_EQ(documentMarkerPrefixFor("G:\\Akten *.pdf"), "#G:\\");
}

struct SearchFieldCase {
  const char16_t* text;
  bool oneCharacter;
  const char16_t* afterRun;
};
class SearchField : public ::testing::TestWithParam<SearchFieldCase> {};
// A single character is refused even with surrounding blanks, and even when it is only U+FFFD. One
// trailing U+FFFD is dropped, but a text that also holds an earlier one keeps both.
TEST_P(SearchField, RefusalAndReplacementCharacter) {
  const QString text = QString::fromUtf16(GetParam().text);
  EXPECT_EQ(isOneCharacterSearch(text), GetParam().oneCharacter);
  EXPECT_EQ(withoutTrailingReplacementCharacter(text), QString::fromUtf16(GetParam().afterRun));
}
INSTANTIATE_TEST_SUITE_P(
    Table, SearchField,
    ::testing::Values(SearchFieldCase{u"a", true, u"a"}, SearchFieldCase{u"  a\t", true, u"  a\t"},
                      SearchFieldCase{u"ab", false, u"ab"}, SearchFieldCase{u"", false, u""},
                      SearchFieldCase{u"Wort\uFFFD", false, u"Wort"},
                      SearchFieldCase{u"W\uFFFDrt\uFFFD", false, u"W\uFFFDrt\uFFFD"},
                      SearchFieldCase{u"\uFFFD", true, u""}));

struct ClipboardCase {
  const char* text;
  bool phrase, fileOpened;
  const char* copied;
};
class Clipboard : public ::testing::TestWithParam<ClipboardCase> {};
// With phrase on, the trimmed text is copied whole; otherwise only its first word. A "#" file name
// with an opened file loses its "#" when phrase is off, while "#Wort" without an opened file stays
// as typed.
TEST_P(Clipboard, PhraseOrFirstWord) {
  const ClipboardCase& c = GetParam();
  EXPECT_EQ(clipboardSearchText(c.text, c.phrase, c.fileOpened), c.copied);
}
INSTANTIATE_TEST_SUITE_P(Table, Clipboard,
                         ::testing::Values(ClipboardCase{" zwei Worte ", true, false, "zwei Worte"},
                                           ClipboardCase{" zwei Worte ", false, false, "zwei"},
                                           ClipboardCase{"eins", false, false, "eins"},
                                           ClipboardCase{"#C:\\a b.pdf", false, true, "C:\\a"},
                                           ClipboardCase{"#C:\\a b.pdf", true, true,
                                                         "#C:\\a b.pdf"},
                                           ClipboardCase{"#Wort", false, false, "#Wort"}));

// If the memo's new text still begins with the old first line, the start stays 5. Otherwise it
// moves to 7 + 5 + 2 = 14, and the length 3 is kept either way.
TEST(MemoSelection, KeptWhenTheFirstLineStaysElseShifted) {
  EXPECT_EQ(restoredMemoSelection("Titel", {5, 3}, "Titel und mehr").start, 5);
  const MemoSelection shifted = restoredMemoSelection("Titel", {5, 3}, "Anderes");
  EXPECT_EQ(shifted.start, 7 + 5 + 2);
  EXPECT_EQ(shifted.length, 3);
}
