#include "engine/SearchHits.h"

#include <gtest/gtest.h>
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

#include "engine/Utf8ByteText.h"
#include "platform/files/DriveMap.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"
#include "tests/support/TempFolder.h"

using namespace searchhits;

namespace {

QByteArray repeat(const char* text, int times) {
  return QByteArray(text).repeated(times);
}

// Lines of a fake document by offset; what is not listed is an empty line.
ByteLineAt linesAt(QMap<int64_t, QByteArray> lines) {
  return [lines](int64_t offset) { return lines.value(offset); };
}

}  // namespace

// One row: the hit's line (and what the viewer gives at the two growth offsets), the term, and
// the UTF-8 kind's snippet bytes.
struct Utf8SnippetCase {
  const char* name;
  QByteArray line;
  QByteArray term;
  bool caseSensitive;
  QByteArray expected;
  QMap<int64_t, QByteArray> more = {};  // growth lines by offset (found start 1000)
};
class Utf8Snippet : public ::testing::TestWithParam<Utf8SnippetCase> {};
TEST_P(Utf8Snippet, GrowsAndCuts) {
  const Utf8SnippetCase& c = GetParam();
  const QString snippet = snippetUtf8(c.line, c.term, c.caseSensitive, 1000, linesAt(c.more));
  EXPECT_EQ(platform::wideToAnsi(snippet), c.expected);
}
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Snippet,
    ::testing::Values(
        // Shorter than 150: two more lines, each sought 2 past the length so far.
        Utf8SnippetCase{"GrowsTwice",
                        "kurz Plan",
                        "Plan",
                        true,
                        "kurz Plan zwei drei",
                        {{1000 + 9 + 2, "zwei"}, {1000 + 14 + 2, "drei"}}},
        Utf8SnippetCase{"GrowsOnceTo250",
                        repeat("a", 160) + "Plan",
                        "Plan",
                        true,
                        repeat("a", 39) + "Plan " + repeat("b", 10),
                        {{1000 + 164 + 2, repeat("b", 10)}}},
        Utf8SnippetCase{"TermAt100Stays", repeat("x", 99) + "Plan" + repeat("y", 200), "Plan", true,
                        repeat("x", 99) + "Plan" + repeat("y", 200)},
        Utf8SnippetCase{"TermAt101Keeps39", repeat("x", 100) + "Plan" + repeat("y", 200), "Plan",
                        true, repeat("x", 39) + "Plan" + repeat("y", 200)},
        Utf8SnippetCase{"CaseFoldedPosition", repeat("x", 150) + "PLAN" + repeat("y", 10), "plan",
                        false, repeat("x", 39) + "PLAN" + repeat("y", 10) + " "},
        Utf8SnippetCase{"LongLineCutTo349", repeat("x", 50) + "Plan" + repeat("y", 600), "Plan",
                        true, repeat("x", 50) + "Plan" + repeat("y", 295)},
        // The term stands too late for the 350-cut (position 40, 40 >= 350 - 320).
        Utf8SnippetCase{"LongTermKeepsTheLine",
                        repeat("x", 200) + repeat("T", 320) + repeat("y", 300), repeat("T", 320),
                        true, repeat("x", 39) + repeat("T", 320) + repeat("y", 300)},
        // Longer than 800 after the 350 rule: from 150 before the exact term, 400 units.
        Utf8SnippetCase{"Over800To400", repeat("x", 200) + repeat("T", 320) + repeat("y", 600),
                        repeat("T", 320), true,
                        repeat("x", 39) + repeat("T", 320) + repeat("y", 41)},
        // A cut in the middle of "ä" (C3 A4) at the front and of "€" (E2 82 AC) at the end:
        // the broken sequences go, so the decoder never swallows the "<br>" after them.
        Utf8SnippetCase{"FrontCutInsideUmlaut",
                        repeat("x", 60) + repeat("\xC3\xA4", 30) + "Plan" + repeat("y", 200),
                        "Plan", true, repeat("\xC3\xA4", 19) + "Plan" + repeat("y", 200)},
        Utf8SnippetCase{"EndCutInsideEuro",
                        repeat("x", 50) + "Plan" + repeat("y", 294) + repeat("\xE2\x82\xAC", 100),
                        "Plan", true, repeat("x", 50) + "Plan" + repeat("y", 294)},
        Utf8SnippetCase{"EndCutAfterTwoBytesOfEuro",
                        repeat("x", 50) + "Plan" + repeat("y", 293) + repeat("\xE2\x82\xAC", 100),
                        "Plan", true, repeat("x", 50) + "Plan" + repeat("y", 293)},
        Utf8SnippetCase{"WholeSequenceAtTheEndStays",
                        repeat("x", 50) + "Plan" + repeat("y", 292) + repeat("\xE2\x82\xAC", 100),
                        "Plan", true, repeat("x", 50) + "Plan" + repeat("y", 292) + "\xE2\x82\xAC"},
        // A character above U+FFFF as the document holds it: a surrogate half per three-byte
        // group. A cut between the groups drops the half it leaves.
        Utf8SnippetCase{
            "EndCutBetweenSurrogateGroups",
            repeat("x", 50) + "Plan" + repeat("y", 292) + repeat("\xED\xA0\xB5\xED\xBC\x80", 100),
            "Plan", true, repeat("x", 50) + "Plan" + repeat("y", 292)},
        Utf8SnippetCase{
            "FrontCutBetweenSurrogateGroups",
            repeat("x", 60) + repeat("\xED\xA0\xB5\xED\xBC\x80", 10) + "Plan" + repeat("y", 200),
            "Plan", true, repeat("\xED\xA0\xB5\xED\xBC\x80", 6) + "Plan" + repeat("y", 200)},
        Utf8SnippetCase{
            "WholePairAtTheEndStays",
            repeat("x", 50) + "Plan" + repeat("y", 289) + repeat("\xED\xA0\xB5\xED\xBC\x80", 100),
            "Plan", true, repeat("x", 50) + "Plan" + repeat("y", 289) + "\xED\xA0\xB5\xED\xBC\x80"},
        // An offset that meets a line break selects the break, which stands as a blank.
        Utf8SnippetCase{"ABreakIsABlank",
                        "kurz Plan",
                        "Plan",
                        true,
                        "kurz Plan   x",
                        {{1000 + 9 + 2, "\r"}, {1000 + 11 + 2, "x"}}},
        // The UTF-8 kind keeps a line without the term (the hit may lie across a line break).
        Utf8SnippetCase{"NoTermNotEmptied", repeat("z", 160), "Plan", true,
                        repeat("z", 160) + " "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnsiSnippet, EmptiedWithoutTheTermAndEncodedAsUtf8) {
  const ByteLineAt next = linesAt({{1000 + 0 + 2, "Zeile mit \xE4rger"}});
  // The line does not hold the term: emptied, then grown by the line at found start + 2.
  EXPECT_EQ(snippetAnsi("nichts", "Plan", true, 1000, next),
            makeUtf8ByteText(u" Zeile mit ärger "_qs));
  // Umlauts of an ANSI snippet become UTF-8, and case folding uses the ANSI table.
  const QString snippet = snippetAnsi(QByteArray("Der ") + "\xC4RGER" + repeat(" x", 80),
                                      "\xE4rger", false, 1000, linesAt({}));
  EXPECT_EQ(decodeUtf8ByteText(snippet), u"Der ÄRGER"_qs + QString(" x").repeated(80) + " ");
}

TEST(UnicodeSnippet, FoldsByTheUnicodeMappingAndCountsCharacters) {
  const WideLineAt none = [](int64_t) { return QString(); };
  const QString line = QString(120, u'ж') + u"ΣΟΦΙΑ"_qs + QString(300, u'я');
  const QString snippet = snippetUnicode(line, u"σοφια"_qs, false, 0, none);
  EXPECT_EQ(decodeUtf8ByteText(snippet), QString(39, u'ж') + u"ΣΟΦΙΑ"_qs + QString(300, u'я'));
  EXPECT_EQ(snippetUnicode(line, u"σοφια"_qs, true, 0, none), makeUtf8ByteText(u"  "_qs));
  // A cut that splits a surrogate pair leaves no half of it.
  const QString pairs = QString(50, u'a') + u"Plan"_qs + u"😀"_qs.repeated(200);
  const QString cut = decodeUtf8ByteText(snippetUnicode(pairs, "Plan", true, 0, none));
  EXPECT_EQ(cut, QString(50, u'a') + u"Plan"_qs + u"😀"_qs.repeated(147));
}

TEST(SearchTermForms, AnsiOnlyWithUmlauts) {
  EXPECT_EQ(utf8SearchTermBytes(u"Bär"_qs), QByteArray("B\xC3\xA4r"));
  EXPECT_EQ(ansiSearchTermBytes(u"Bär"_qs), QByteArray("B\xE4r"));
  EXPECT_EQ(ansiSearchTermBytes(u"café"_qs), QByteArray("caf\xC3\xA9"));
  EXPECT_EQ(ansiSearchTermBytes(u" Plan "_qs), QByteArray(" Plan "));
}

TEST(ResultEntry, SnippetStartTrimmedBreakKept) {
  EXPECT_EQ(resultEntry("C:\\a.pdf", " \t Text "), "C:\\a.pdf##text##Text <br>");
  EXPECT_EQ(resultEntry("C:\\a.pdf", ""), "C:\\a.pdf##text##<br>");
  EXPECT_EQ(ansiPathInUtf8Form(u"C:\\Bär.pdf"_qs), makeUtf8ByteText(u"C:\\Bär.pdf"_qs));
  EXPECT_EQ(ansiPathInUtf8Form(u"C:\\café.pdf"_qs), u"C:\\café.pdf"_qs);
}

struct PathRuleCase {
  const char* name;
  const char16_t* path;  // decoded; the rule gets it as Utf8ByteText
  const char16_t* expected;
};
class PathRule : public ::testing::TestWithParam<PathRuleCase> {};
TEST_P(PathRule, FourOutcomesOnAMappedDrive) {
  // E: is a real folder of this test; the base folder is another one under C:.
  testing_support::TempFolder drive, base;
  platform::DriveMap::setEntry({u'E', drive.hostPath(), QString()});
  QDir(drive.hostPath()).mkpath(u"Akten/Müller"_qs);
  QDir(base.hostPath()).mkpath(u"Akten/Müller"_qs);
  auto touch = [](const QString& host) {
    QFile f(host);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  };
  touch(drive.hostPath(u"Akten/Müller/auf E.pdf"_qs));
  touch(base.hostPath(u"Akten/Müller/im Programm.pdf"_qs));
  const QString path = makeUtf8ByteText(QString::fromUtf16(GetParam().path));
  const QString result = applyPathRule(path, "E", makeUtf8ByteText(base.windowsPath()),
                                       [](const QString& p) { return platform::FileExists(p); });
  QString expected = QString::fromUtf16(GetParam().expected);
  expected.replace("<BASE>", base.windowsPath());
  EXPECT_EQ(decodeUtf8ByteText(result), expected);
}
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PathRule,
    ::testing::Values(
        PathRuleCase{"Exists", u"E:\\Akten\\Müller\\auf E.pdf", u"E:\\Akten\\Müller\\auf E.pdf"},
        PathRuleCase{"OnFallbackDrive", u"G:\\Akten\\Müller\\auf E.pdf",
                     u"E:\\Akten\\Müller\\auf E.pdf"},
        PathRuleCase{"UnderBaseFolder", u"G:\\Akten\\Müller\\im Programm.pdf",
                     u"<BASE>Akten\\Müller\\im Programm.pdf"},
        PathRuleCase{"Missing", u"G:\\Akten\\weg.pdf", u"Existiert nicht! E:\\Akten\\weg.pdf"},
        PathRuleCase{"NoTitleLine", u"", u"Existiert nicht! E"}),
    [](const auto& info) { return std::string(info.param.name); });

// The rule asks for each candidate once, whichever of them coincide: the fallback drive is
// often the path's own drive, and the base folder may be that drive's root.
struct PathTestsCase {
  const char* name;
  const char16_t* path;
  const char* fallback;
  const char16_t* base;
  QStringList present;   // the files that exist
  QStringList expected;  // the candidates tested, in order
  const char16_t* result;
};
void PrintTo(const PathTestsCase& c, std::ostream* os) {
  *os << c.name;
}
class PathRuleTests : public ::testing::TestWithParam<PathTestsCase> {};
TEST_P(PathRuleTests, EachCandidateOnce) {
  const PathTestsCase& c = GetParam();
  QStringList tested;
  const QString result =
      applyPathRule(makeUtf8ByteText(QString::fromUtf16(c.path)), c.fallback,
                    makeUtf8ByteText(QString::fromUtf16(c.base)), [&](const QString& candidate) {
                      tested.append(candidate);
                      return c.present.contains(candidate);
                    });
  EXPECT_EQ(tested, c.expected);
  EXPECT_EQ(decodeUtf8ByteText(result), QString::fromUtf16(c.result));
}
INSTANTIATE_TEST_SUITE_P(
    Candidates, PathRuleTests,
    ::testing::Values(PathTestsCase{"MissingOnItsOwnFallbackDrive",
                                    u"E:\\Akten\\weg.pdf",
                                    "E",
                                    u"C:\\Programm\\",
                                    {},
                                    {"E:\\Akten\\weg.pdf", "C:\\Programm\\Akten\\weg.pdf"},
                                    u"Existiert nicht! E:\\Akten\\weg.pdf"},
                      PathTestsCase{"UnderBaseOnItsOwnFallbackDrive",
                                    u"E:\\Akten\\Bär.pdf",
                                    "E",
                                    u"C:\\Programm\\",
                                    {u"C:\\Programm\\Akten\\Bär.pdf"_qs},
                                    {u"E:\\Akten\\Bär.pdf"_qs, u"C:\\Programm\\Akten\\Bär.pdf"_qs},
                                    u"C:\\Programm\\Akten\\Bär.pdf"},
                      PathTestsCase{"BaseIsTheFallbackDrivesRoot",
                                    u"G:\\Akten\\weg.pdf",
                                    "E",
                                    u"E:\\",
                                    {},
                                    {"G:\\Akten\\weg.pdf", "E:\\Akten\\weg.pdf"},
                                    u"Existiert nicht! E:\\Akten\\weg.pdf"},
                      PathTestsCase{"AllDifferent",
                                    u"G:\\Akten\\weg.pdf",
                                    "E",
                                    u"C:\\Programm\\",
                                    {},
                                    {"G:\\Akten\\weg.pdf", "E:\\Akten\\weg.pdf",
                                     "C:\\Programm\\Akten\\weg.pdf"},
                                    u"Existiert nicht! E:\\Akten\\weg.pdf"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PagingCase {
  int entries;
  QList<int> pageSizes;
  QList<int> hitCounts;
  QList<bool> more;
  QList<int> pageNumbers;
};
class Paging : public ::testing::TestWithParam<PagingCase> {};
TEST_P(Paging, PagesOf25) {
  const PagingCase& c = GetParam();
  QStringList entries;
  for (int i = 0; i < c.entries; ++i) entries.append(QString::number(i));
  QList<int> sizes, counts, numbers;
  QList<bool> mores;
  handOverInPages(entries,
                  [&](const QStringList& pageEntries, int hitCount, int pageNumber, bool more) {
                    sizes.append(int(pageEntries.size()));
                    counts.append(hitCount);
                    numbers.append(pageNumber);
                    mores.append(more);
                  });
  EXPECT_EQ(sizes, c.pageSizes);
  EXPECT_EQ(counts, c.hitCounts);
  EXPECT_EQ(mores, c.more);
  EXPECT_EQ(numbers, c.pageNumbers);
}
INSTANTIATE_TEST_SUITE_P(
    Counts, Paging,
    ::testing::Values(
        PagingCase{0, {}, {}, {}, {}}, PagingCase{1, {1}, {1}, {false}, {1}},
        PagingCase{25, {25}, {25}, {false}, {1}},
        PagingCase{26, {25, 1}, {25, 26}, {true, false}, {1, 2}},
        PagingCase{50, {25, 25}, {25, 50}, {true, false}, {1, 2}},
        PagingCase{60, {25, 25, 10}, {25, 50, 60}, {true, true, false}, {1, 2, 3}},
        PagingCase{
            76, {25, 25, 25, 1}, {25, 50, 75, 76}, {true, true, true, false}, {1, 2, 3, 4}}));
