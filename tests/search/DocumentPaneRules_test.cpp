// The document pane's rules: what a document's first bytes and size say before it is opened,
// the page title and its shortening, the bookmark's text.
#include <gtest/gtest.h>

#include <QFile>

#include "engine/Utf8ByteText.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/WideStringList.h"
#include "platform/files/WinFiles.h"
#include "search/DocumentPaneRules.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace documentpane;

// One row: the document kind, the file's bytes, and the expected unicode mode and empty-list
// caption.
struct StartCase {
  const char* name;
  databasefiles::DocumentKind kind;
  QByteArray bytes;
  bool unicodeMode;
  const char* caption;
};
void PrintTo(const StartCase& c, std::ostream* os) {
  *os << c.name;
}
class DocumentStartTable : public ::testing::TestWithParam<StartCase> {};

TEST_P(DocumentStartTable, ModeAndCaption) {
  const StartCase& c = GetParam();
  testing_support::TempFolder folder;
  QFile file(folder.hostPath("d.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(c.bytes);
  file.close();
  // The file is written through the host path and inspected through the Windows-style path of the
  // same folder.
  const DocumentStart start = InspectDocumentStart(folder.windowsPath("d.txt"), c.kind);
  EXPECT_TRUE(start.opened) << c.name;
  EXPECT_EQ(start.unicodeMode, c.unicodeMode) << c.name;
  EXPECT_EQ(start.emptyCaption, QString::fromUtf8(c.caption)) << c.name;
}

using K = databasefiles::DocumentKind;
// UTF-8 at 0 and 3 bytes gets a caption, but at 4 bytes it does not. A leading FF FE switches on
// unicode mode even for the UTF-8 kind, and FE FF does too while still getting the caption at 2
// bytes. A UTF-16 mark alone gets one, but 2 bytes without a mark do not. The UTF-8 mark in the
// Unicode kind gets the caption that names no kind.
INSTANTIATE_TEST_SUITE_P(
    Table, DocumentStartTable,
    ::testing::Values(
        StartCase{"UTF-8, 0 bytes", K::Utf8, "", false, "UTF8-Dokument enthält keine Einträge:"},
        StartCase{"UTF-8, 3 bytes", K::Utf8, "abc", false, "UTF8-Dokument enthält keine Einträge:"},
        StartCase{"UTF-8, 4 bytes", K::Utf8, "abcd", false, ""},
        StartCase{"UTF-8 beginning with FF FE", K::Utf8,
                  "\xFF\xFE"
                  "ab",
                  true, ""},
        StartCase{"UTF-8 beginning with FE FF", K::Utf8, "\xFE\xFF", true,
                  "UTF8-Dokument enthält keine Einträge:"},
        StartCase{"UTF-8 beginning with its mark", K::Utf8,
                  "\xEF\xBB\xBF"
                  "abc",
                  false, ""},
        StartCase{"ANSI, 2 bytes", K::Ansi, "ab", false, "ANSI-Dokument enthält keine Einträge:"},
        StartCase{"UTF-16 without mark, 2 bytes", K::Unicode, "ab", false, ""},
        StartCase{"UTF-16 mark, 2 bytes", K::Unicode, "\xFF\xFE", true,
                  "Unicode-Dokument enthält keine Einträge:"},
        StartCase{"UTF-16 mark, 6 bytes", K::Unicode,
                  QByteArray("\xFF\xFE"
                             "a\0b\0",
                             6),
                  true, ""},
        StartCase{"UTF-8 mark in the UTF-16 variant", K::Unicode, "\xEF\xBB\xBF", false,
                  "Dokument enthält keine Einträge:"}));

TEST(DocumentStart, MissingOrLockedFileIsNotOpened) {
  testing_support::TempFolder folder;
  EXPECT_FALSE(InspectDocumentStart(folder.windowsPath("none.txt"), K::Utf8).opened);
  QFile file(folder.hostPath("locked.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("abcdef");
  file.close();
  // The exclusive handle stays open until the end of the test, so the file is still locked during
  // the inspection below.
  platform::WinFile exclusive;
  ASSERT_TRUE(exclusive.open(folder.windowsPath("locked.txt"), platform::Access::ReadWrite,
                             platform::ShareNone, platform::Disposition::OpenExisting));
  EXPECT_FALSE(InspectDocumentStart(folder.windowsPath("locked.txt"), K::Utf8).opened);
}

class PageTitleTable : public ::testing::Test {
 protected:
  // A title-file line: the marker's offset, " #" and the path, UTF-8 applied twice.
  static QString line(int64_t offset, const QString& path) {
    // The marker's offset is written in decimal, before " #" and the twice-converted path.
    return QString::number(offset) + QStringLiteral(" #") +
           makeUtf8ByteText(makeUtf8ByteText(path));
  }
  const QString first = QStringLiteral("E:\\Akten\\Überblick.pdf");
  const QString second = QStringLiteral("E:\\Akten\\Straße 2.pdf");
  const QString third = QStringLiteral("E:\\Akten\\€uro.pdf");
  // 2^32 + 17 checks that offsets past 32 bits are compared intact.
  const int64_t beyond4GiB = (int64_t(1) << 32) + 17;
  QStringList lines{line(100, first), line(5000, second), line(beyond4GiB, third)};
  // A label of this form enables the lookup. The sorted-list label used further down disables it.
  const QString label8 = QStringLiteral("UTF8-DB: \"x\"  Position: ");
};

TEST_F(PageTitleTable, PageOffsetsGiveTheirDocuments) {
  struct Row {
    int64_t offset;
    QString path;  // empty: the offset alone
  };
  // Offsets 100 through 5000 give the first document and 5001 on gives the second. A page exactly
  // at a later marker belongs to the document before it, while a page exactly at the first marker
  // already belongs to the first.
  const Row rows[] = {
      {0, QString()},             // before the first marker
      {99, QString()},            //
      {100, first},               // from the first marker on: the first document
      {101, first},               //
      {5000, first},              // exactly at a marker: the document before it
      {5001, second},             //
      {beyond4GiB, second},       //
      {beyond4GiB + 1, third},    // the last document for every page after its marker
      {int64_t(1) << 40, third},  //
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.offset);
    const PageTitle title = PageTitleFor(row.offset, lines, label8);
    // The caption starts with the offset in thousands form; with a document it continues with two
    // spaces and the quoted path.
    const QString number = platform::formatThousands(double(row.offset));
    if (row.path.isEmpty()) {
      EXPECT_EQ(title.caption, number);
      EXPECT_FALSE(title.hint.has_value());
      // lookedUp is true even when no document comes before the offset.
      EXPECT_TRUE(title.lookedUp);
    } else {
      EXPECT_EQ(title.caption, number + QStringLiteral("  \"") + row.path + QStringLiteral("\""));
      EXPECT_EQ(title.hint.value_or(QString()), row.path);
    }
  }
}

TEST_F(PageTitleTable, EqualOffsetsAndAListChangedBetweenPages) {
  // 2^31 + 5 lies above the largest signed 32-bit value.
  const int64_t beyond2GiB = (int64_t(1) << 31) + 5;
  platform::TWideStringList list(
      QStringList{line(100, first), line(100, second), line(beyond2GiB, third)});
  const auto hintAt = [&](int64_t offset) {
    return PageTitleFor(offset, list.lines(), label8).hint.value_or(QString());
  };
  EXPECT_EQ(hintAt(99), QString());
  // With two markers at 100, offset 100 gives the first document and 101 the second, so the later
  // of equal markers wins past them.
  EXPECT_EQ(hintAt(100), first);  // both begin here: the first one
  EXPECT_EQ(hintAt(101), second);
  EXPECT_EQ(hintAt(beyond2GiB), second);
  EXPECT_EQ(hintAt(beyond2GiB + 1), third);
  // The pages after a change show the list as it is now, however it changed.
  list.setStrings(1, line(100, QStringLiteral("E:\\Neu\\zwei.pdf")));
  EXPECT_EQ(hintAt(101), QStringLiteral("E:\\Neu\\zwei.pdf"));
  // With the third line gone, offsets past its old marker fall to the last remaining document.
  list.Delete(2);
  EXPECT_EQ(hintAt(beyond2GiB + 1), QStringLiteral("E:\\Neu\\zwei.pdf"));
  list.setText(line(7, third));
  EXPECT_EQ(hintAt(8), third);
  list.Clear();
  // An empty list means no lookup at all.
  EXPECT_FALSE(PageTitleFor(8, list.lines(), label8).lookedUp);
}

TEST_F(PageTitleTable, NoLookupForAnEmptyListOrASortedList) {
  EXPECT_EQ(PageTitleFor(6000, {}, label8).caption, platform::formatThousands(6000));
  // With the sorted-list label the caption is the bare number and nothing is looked up, even
  // though lines are present.
  const PageTitle sorted =
      PageTitleFor(6000, lines, QStringLiteral("Sortierte Textliste \"x\"  Position: "));
  EXPECT_EQ(sorted.caption, platform::formatThousands(6000));
  EXPECT_FALSE(sorted.hint.has_value());
  EXPECT_FALSE(sorted.lookedUp);
  EXPECT_FALSE(PageTitleFor(6000, {}, label8).lookedUp);
}

TEST_F(PageTitleTable, DamagedLinesArePassedOver) {
  const QStringList damaged{QStringLiteral("kaputt #xyz"), line(100, first),
                            QStringLiteral("12x4 #abc"), line(5000, second)};
  // Lines whose offset is not a plain number are skipped, so 300 still finds the first document
  // and 6000 the second.
  EXPECT_EQ(PageTitleFor(300, damaged, label8).hint.value_or(QString()), first);
  EXPECT_EQ(PageTitleFor(6000, damaged, label8).hint.value_or(QString()), second);
}

TEST(ShortenLabel, CutsSevenAtATimeAndEndsWithDots) {
  // Every character 10 pixels wide.
  const auto width = [](const QString& text) { return int(text.size()) * 10; };
  struct Row {
    QString caption;
    int left;
    int panel;
    QString expected;
  };
  // A caption is kept when left plus its width stays below the panel, so "0123456789" fits at 101
  // but not at 100. Otherwise seven characters come off at a time and "..." is added. For the
  // 20-character row, keeping 13 needs 50 + 160, while keeping 6 needs 50 + 90 = 140 < 150. A left
  // edge past the panel leaves only "...".
  const Row rows[] = {
      {QStringLiteral("kurz"), 0, 100, QStringLiteral("kurz")},              // fits
      {QStringLiteral("0123456789"), 0, 101, QStringLiteral("0123456789")},  // 100 < 101
      {QStringLiteral("0123456789"), 0, 100, QStringLiteral("012...")},      // 100 reaches 100
      {QStringLiteral("0123456789ABCDEFGHIJ"), 50, 150, QStringLiteral("012345...")},
      {QStringLiteral("abc"), 200, 100, QStringLiteral("...")},  // nothing can fit
      {QString(), 200, 100, QString()},                          // nothing to cut
  };
  for (const Row& row : rows)
    EXPECT_EQ(ShortenLabelCaption(row.caption, width, row.left, row.panel), row.expected)
        << row.caption.toStdString() << " at " << row.left;
}

TEST(Bookmark, NameAndTextRoundTrip) {
  // The name is "Lesezeichen_", the kind, "_" and the given name.
  EXPECT_EQ(BookmarkValueName(K::Utf8, QStringLiteral("Akten")),
            QStringLiteral("Lesezeichen_Utf8_Akten"));
  EXPECT_EQ(BookmarkValueName(K::Ansi, QStringLiteral("A")), QStringLiteral("Lesezeichen_Ansi_A"));
  EXPECT_EQ(BookmarkValueName(K::Unicode, QStringLiteral("A")),
            QStringLiteral("Lesezeichen_Unicode_A"));
  EXPECT_EQ(FormatBookmark(1048576), QStringLiteral("1048576"));
  // Formatting and then parsing keeps every value, negative ones and both 64-bit extremes
  // included.
  for (const int64_t value : {int64_t(0), int64_t(1048576), int64_t(2147483648LL),
                              (int64_t(1) << 32) + 5, int64_t(-7), INT64_MAX, INT64_MIN})
    EXPECT_EQ(ParseBookmark(FormatBookmark(value)), value);
  struct Row {
    QString text;
    int64_t value;
  };
  // Surrounding spaces and a leading '+' are accepted. Anything else gives 0: trailing letters,
  // dot separators, hex, a lone sign, or a value past the 64-bit range.
  const Row rows[] = {{QString(), 0},
                      {QStringLiteral(" 42 "), 42},
                      {QStringLiteral("+42"), 42},
                      {QStringLiteral("abc"), 0},
                      {QStringLiteral("12abc"), 0},
                      {QStringLiteral("1.048.576"), 0},
                      {QStringLiteral("0x10"), 0},
                      {QStringLiteral("-"), 0},
                      {QStringLiteral("9223372036854775808"), 0},  // beyond 64 bits
                      {QStringLiteral("-12"), -12}};
  for (const Row& row : rows)
    EXPECT_EQ(ParseBookmark(row.text), row.value) << row.text.toStdString();
}

}  // namespace
