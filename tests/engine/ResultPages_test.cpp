/*
 * Checks the page text writeResultPage produces, byte for byte, through a host that keeps each
 * page in memory instead of writing it. runSearch hands the entries over in pages of 25 through
 * handOverInPages, and each page is written with its cumulative hit count, its page number and
 * whether more pages follow. Further tables check the setting line and its rule, the 1-based wide
 * position helpers, where the search term is marked bold, escaping, link addresses and
 * cancellation at a given check. A file-backed test checks that characters above U+FFFF are
 * written as valid UTF-8.
 */
#include "engine/ResultPages.h"

#include <gtest/gtest.h>
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QList>
#include <QStringDecoder>

#include "engine/SearchHits.h"
#include "tests/support/HostFiles.h"
#include "tests/support/TempFolder.h"

using namespace resultpages;
using namespace searchhits;

namespace {

// One written page: its full text and the Windows file name it was meant for.
struct WrittenPage {
  QString text;
  QString fileName;
};

// Records what the writer writes and opens; cancels at the n-th look at the cancel flag.
struct RecordingHost : ResultPageHost {
  // The 1-based number of the check from which searchCancelled answers true; once reached, every
  // later check is also true, because the test is checks >= cancelAtCheck.
  int cancelAtCheck = -1;  // -1: never
  int checks = 0;
  // Counts pageDone calls; the tests expect one per written page, and one even when nothing is
  // written.
  int patienceStops = 0;
  QList<WrittenPage> pages;
  QStringList browserTargets;
  bool searchCancelled() override {
    ++checks;
    return cancelAtCheck >= 0 && checks >= cancelAtCheck;
  }
  void pageDone() override { ++patienceStops; }
  // Keeps the page in memory, so these tests need no folder on disk.
  void writePage(const QString& text, const QString& fileName) override {
    pages.append({text, fileName});
  }
  void startBrowser(const QString& target) override { browserTargets.append(target); }
};

// Ends in a backslash; page files are expected at kBase + "Datenbank\\Temp\\" + name.
const QString kBase = QStringLiteral("C:\\Programme\\Varnik\\");

// hitCount defaults to the number of entries, the setting to case-insensitive substring search,
// and the page number and continuation flag to their defaults.
ResultPageInput input(const QStringList& entries, const QString& searchText = "Plan") {
  ResultPageInput in;
  in.entries = entries;
  in.searchText = searchText;
  in.hitCount = int(entries.size());
  in.databaseName = QStringLiteral("Akten");
  in.baseFolder = kBase;
  return in;  // no drive map: links keep the Windows form of the format
}

// The context holds "Plan" once, so exactly that word is bolded in each entry line.
QString entry(int n) {
  return QStringLiteral("C:\\Akten\\Plan%1.pdf##text##Der Plan Nummer %1<br>").arg(n);
}

// The expected bytes, written out from the page format.
QString expectedEntryLine(int n) {
  return QStringLiteral(
             "<font color=\"#000000\">in: <a href=\"file:///C:/Akten/Plan%1.pdf\" "
             "target=\"_blank\">file:///C:/Akten/Plan%1.pdf</a><br><font color=\"#000080\">Der "
             "<b>Plan</b> Nummer %1<br><br><br>")
      .arg(n);
}

// The header has CRLF endings; countEnding continues the search term line, then come a rule of 50
// underscores, each body line with CRLF, and the closing tags.
QString expectedPage(const QString& countEnding, const QStringList& body) {
  QString page = QStringLiteral(
      "<html>\r\n<Head>\r\n<Title> Varnik-PDF Suchergebnis </Title>\r\n"
      "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n</Head>\r\n"
      "<body bgcolor=\"#FFFFFF\" text=\"#000000\" link=\"#669900\" Vlink=\"#999999\" "
      "Alink=\"#999999\" > <font face=\"verdana, arial, helvetica\">\r\n"
      "Datenbankname: \"Akten\"<br>Sucheinstellung: Gross/klein <u>egal</u> und Suchtext "
      "<u>auch als Teil</u> in einem Wort/Satz finden.<br>\r\n"
      "<br>Suchbegriff: <font color=\"#cc0000\">\"<u>Plan\"</u><font color=\"#000000");
  // 50 underscores is the rule for the default setting: case-insensitive and matching inside words
  // (see the SettingLines table).
  page += countEnding + QStringLiteral("\r\n") + QString(50, u'_') + QStringLiteral("<br><br>\r\n");
  for (const QString& line : body) page += line + QStringLiteral("\r\n");
  return page + QStringLiteral("</font>\r\n</body>\r\n</html>\r\n");
}

// Unlike entry links, the next-page href keeps the backslashes of the base folder, because input
// sets no hostPathOf; page n's file is QX_Ergebnis<n>.htm.
QString expectedLink(int nextPage) {
  return QStringLiteral(
             "<font color=\"#000000\"><a "
             "href=\"file:///C:\\Programme\\Varnik\\Datenbank\\Temp\\QX_Ergebnis%1.htm\" "
             "target=\"_blank\"><span "
             "style=\"font-family:alrial;color:black;text-decoration:none;\">Zur nächsten Steite "
             "hier klicken</span></a><br><br><br>")
      .arg(nextPage);
}

// hitCount here is cumulative. For 60 hits, page 1 reads "wurde bisher in 25 Dateien", page 2
// "bisher in 50" and page 3 "in 60"; 0 and 1 hits have their own wording.
QString countEnding(int hitCount, bool more) {
  if (hitCount == 0) return QStringLiteral("\"> wurde NICHT gefunden:<br>");
  if (hitCount == 1)
    return QStringLiteral(
        "\"> wurde in 1 Datei gefunden.<br>Es wird nur die erste Fundstelle in der Datei hier "
        "aufgelistet:<br>");
  return QStringLiteral(
             "\"> wurde %1 %2 Dateien gefunden.<br>Es wird jeweils nur die erste Fundstelle in "
             "der Datei hier aufgelistet:<br>")
      .arg(more ? "bisher in" : "in")
      .arg(hitCount);
}

// A whole search's pages, handed over as the search run does it.
RecordingHost runSearch(int hits) {
  // Every page is written to the same host, so pages, browser targets and pageDone calls pile up
  // across the whole search.
  RecordingHost host;
  QStringList entries;
  for (int i = 1; i <= hits; ++i) entries.append(entry(i));
  handOverInPages(entries, [&](const QStringList& pageEntries, int hitCount, int pageNumber,
                               bool morePagesFollow) {
    ResultPageInput in = input(pageEntries);
    in.hitCount = hitCount;
    in.resultPageNumber = pageNumber;
    in.morePagesFollow = morePagesFollow;
    writeResultPage(in, host);
  });
  // handOverInPages calls nothing for an empty list (see the Paging case with 0 entries), so the
  // "not found" page is written directly.
  if (entries.isEmpty()) writeResultPage(input({}), host);
  return host;
}

}  // namespace

// hits is the total number of entries; entriesPerPage is how many land on each page, in order.
struct PageCountCase {
  int hits;
  QList<int> entriesPerPage;
};
class ResultPageCounts : public ::testing::TestWithParam<PageCountCase> {};
TEST_P(ResultPageCounts, PagesAreByteExact) {
  const PageCountCase& c = GetParam();
  const RecordingHost host = runSearch(c.hits);
  ASSERT_EQ(host.pages.size(), c.entriesPerPage.size());
  // The number of the first entry on the current page; after the loop adds the page's entries,
  // first - 1 is the cumulative hit count.
  int first = 1;
  for (qsizetype p = 0; p < host.pages.size(); ++p) {
    const bool more = p + 1 < host.pages.size();
    QStringList body;
    for (int n = first; n < first + c.entriesPerPage[p]; ++n) body.append(expectedEntryLine(n));
    first += c.entriesPerPage[p];
    // p is 0-based, so the page after page p + 1 is number p + 2.
    if (more) body.append(expectedLink(int(p) + 2));
    // For 60 hits, this gives 25, 50 and 60 on the three pages; a search with no hits keeps 0.
    const int hitCount = c.hits == 0 ? 0 : first - 1;
    EXPECT_EQ(host.pages[p].text, expectedPage(countEnding(hitCount, more), body)) << "page " << p;
    // Only the first page has no number in its name; the second is QX_Ergebnis2.htm.
    const QString name =
        p == 0 ? QStringLiteral("QX_Ergebnis.htm") : QStringLiteral("QX_Ergebnis%1.htm").arg(p + 1);
    EXPECT_EQ(host.pages[p].fileName, kBase + "Datenbank\\Temp\\" + name);
  }
  // Only page 1 is opened, and it is the file that was written.
  EXPECT_EQ(host.browserTargets, QStringList{kBase + "Datenbank\\Temp\\QX_Ergebnis.htm"});
  EXPECT_EQ(host.patienceStops, host.pages.size());
}
// 26 is the smallest count that spills onto a second page; 60 gives a short third page of 10.
INSTANTIATE_TEST_SUITE_P(Hits, ResultPageCounts,
                         ::testing::Values(PageCountCase{0, {0}}, PageCountCase{1, {1}},
                                           PageCountCase{25, {25}}, PageCountCase{26, {25, 1}},
                                           PageCountCase{50, {25, 25}},
                                           PageCountCase{60, {25, 25, 10}}),
                         [](const auto& info) { return std::to_string(info.param.hits); });

// line is the expected setting text; underscores is the length of the rule line that goes with it.
struct SettingCase {
  bool caseSensitive, wholeWords;
  const char* line;
  int underscores;
};
class SettingLines : public ::testing::TestWithParam<SettingCase> {};
TEST_P(SettingLines, LineAndRule) {
  const SettingCase& c = GetParam();
  EXPECT_EQ(settingLine(c.caseSensitive, c.wholeWords), QString::fromUtf8(c.line));
  // The rule length follows the setting: 41, 57, 34 or 50 underscores.
  EXPECT_EQ(ruleLine(c.caseSensitive, c.wholeWords), QString(c.underscores, u'_') + "<br><br>");
  RecordingHost host;
  ResultPageInput in = input({entry(1)});
  in.caseSensitive = c.caseSensitive;
  in.wholeWords = c.wholeWords;
  writeResultPage(in, host);
  ASSERT_EQ(host.pages.size(), 1);
  // With CRLF splitting, index 6 holds the database name and the setting line, index 7 the search
  // term, index 8 the rule and index 9 the first entry.
  const QStringList lines = host.pages[0].text.split("\r\n");
  EXPECT_EQ(lines[6], "Datenbankname: \"Akten\"<br>" + QString::fromUtf8(c.line) + "<br>");
  EXPECT_EQ(lines[8], QString(c.underscores, u'_') + "<br><br>");
}
INSTANTIATE_TEST_SUITE_P(
    Options, SettingLines,
    ::testing::Values(
        SettingCase{true, true,
                    "Sucheinstellung: Gross/Kleinschreibung <u>beachten</u> und nur "
                    "<u>ganze</u> Wörter.",
                    41},
        SettingCase{true, false,
                    "Sucheinstellung: Gross/Kleinschreibung <u>beachten</u> und Suchtext "
                    "<u>auch als Teil</u> in einem Wort/Satz finden.",
                    57},
        SettingCase{false, true,
                    "Sucheinstellung: Gross/klein <u>egal</u> und <u>nur</u> ganze Wörter.", 34},
        SettingCase{false, false,
                    "Sucheinstellung: Gross/klein <u>egal</u> und Suchtext <u>auch als "
                    "Teil</u> in einem Wort/Satz finden.",
                    50}));

// Positions are 1-based, and 0 means not found. last is the expected result of LastPosWide;
// fromStart is that of PosExWide searching from start.
struct PositionCase {
  const char16_t* sub;
  const char16_t* s;
  qsizetype start;  // for PosExWide
  qsizetype last, fromStart;
};
class WidePositions : public ::testing::TestWithParam<PositionCase> {};
TEST_P(WidePositions, LastPosAndPosEx) {
  const PositionCase& c = GetParam();
  EXPECT_EQ(LastPosWide(QStringView(c.sub), QStringView(c.s)), c.last);
  EXPECT_EQ(PosExWide(QStringView(c.sub), QStringView(c.s), c.start), c.fromStart);
}
// Traces: "ab" in "abxab" from 2 finds 4, and from 5 only "b" remains, so 0. A start of 0 or past
// the end gives 0, as does an empty sub. "aa" in "aaa" has its last match at 2 because matches may
// overlap.
INSTANTIATE_TEST_SUITE_P(
    Table, WidePositions,
    ::testing::Values(PositionCase{u"ab", u"abxab", 1, 4, 1},
                      PositionCase{u"ab", u"abxab", 2, 4, 4},
                      PositionCase{u"ab", u"abxab", 5, 4, 0},
                      PositionCase{u"ab", u"abxab", 0, 4, 0},
                      PositionCase{u"ab", u"abxab", 6, 4, 0}, PositionCase{u"", u"abxab", 1, 0, 0},
                      PositionCase{u"ab", u"", 1, 0, 0}, PositionCase{u"aa", u"aaa", 1, 2, 1},
                      PositionCase{u"xyz", u"xy", 1, 0, 0}, PositionCase{u"ä", u"Bär", 1, 2, 2}));

// The position is 1-based; the whole sub must lie inside the string, an empty sub never matches,
// and position 0 is rejected.
TEST(WideStartsWithAt, WholeSubAtPosition) {
  EXPECT_TRUE(WideStartsWithAt(u"ab", u"xab", 2));
  EXPECT_FALSE(WideStartsWithAt(u"ab", u"xab", 3));  // runs past the end
  EXPECT_FALSE(WideStartsWithAt(u"", u"xab", 1));
  EXPECT_FALSE(WideStartsWithAt(u"ab", u"xab", 0));
}

// entry is one search entry; context is how its text should look after the blue font tag.
struct MarkCase {
  const char* name;
  const char16_t* entry;
  const char16_t* searchText;
  bool caseSensitive;
  const char16_t* context;  // the context part of the written entry line
};
class Marking : public ::testing::TestWithParam<MarkCase> {};
TEST_P(Marking, LastOccurrenceInTheContextOnly) {
  const MarkCase& c = GetParam();
  RecordingHost host;
  ResultPageInput in = input({QString::fromUtf16(c.entry)}, QString::fromUtf16(c.searchText));
  in.caseSensitive = c.caseSensitive;
  writeResultPage(in, host);
  ASSERT_EQ(host.pages.size(), 1);
  // Index 9 is the only entry line on this page.
  const QString line = host.pages[0].text.split("\r\n")[9];
  const QString start = "<font color=\"#000080\">";
  ASSERT_TRUE(line.contains(start)) << line.toStdString();
  EXPECT_EQ(line.mid(line.indexOf(start) + start.size()),
            QString::fromUtf16(c.context) + "<br><br><br>");
}
// Only the last match in the context is bolded, never one in the path. Case folding covers
// umlauts, and a trailing blank in the search text is ignored. Matches are sought in the raw
// context and then escaped, so "< b" becomes "&lt; b", while "amp" inside an escaped "&amp;" or
// "br" inside the final "<br>" is not marked.
INSTANTIATE_TEST_SUITE_P(
    Table, Marking,
    ::testing::Values(MarkCase{"Twice", u"C:\\a.pdf##text##ein Wort und ein Wort<br>", u"Wort",
                               false, u"ein Wort und ein <b>Wort</b>"},
                      MarkCase{"OnlyInPath", u"C:\\Wort\\a.pdf##text##nichts<br>", u"Wort", false,
                               u"nichts"},
                      MarkCase{"CaseFolded", u"C:\\a.pdf##text##das WORT hier<br>", u"wort", false,
                               u"das <b>WORT</b> hier"},
                      MarkCase{"CaseSensitiveMisses", u"C:\\a.pdf##text##das WORT hier<br>",
                               u"wort", true, u"das WORT hier"},
                      MarkCase{"TrailingBlank", u"C:\\a.pdf##text##ein Wort hier<br>", u"Wort ",
                               false, u"ein <b>Wort</b> hier"},
                      MarkCase{"Markup", u"C:\\a.pdf##text##a < b & c<br>", u"< b", false,
                               u"a <b>&lt; b</b> &amp; c"},
                      MarkCase{"NotInsideAReference", u"C:\\a.pdf##text##amp & amp; &<br>", u"amp",
                               false, u"amp &amp; <b>amp</b>; &amp;"},
                      MarkCase{"NotInTheBreaks", u"C:\\a.pdf##text##br und br<br>", u"br", false,
                               u"br und <b>br</b>"},
                      MarkCase{"Umlaut", u"C:\\a.pdf##text##Ärger und ärger<br>", u"ÄRGER", false,
                               u"Ärger und <b>ärger</b>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every piece of outside text is escaped: the database name, the search term, the path inside the
// href (& and quotes) and the context, so none of it turns into live markup.
TEST(ResultPageText, OutsideTextIsEscaped) {
  RecordingHost host;
  ResultPageInput in =
      input({u"C:\\A&B\\\"x\".pdf##text##<script>alert(1)</script> & co<br>"_qs}, "<i>\"&\"");
  in.databaseName = "<b>DB</b>";
  writeResultPage(in, host);
  ASSERT_EQ(host.pages.size(), 1);
  const QString text = host.pages[0].text;
  EXPECT_TRUE(text.contains("Datenbankname: \"&lt;b&gt;DB&lt;/b&gt;\"<br>"));
  EXPECT_TRUE(text.contains("\"<u>&lt;i&gt;&quot;&amp;&quot;\"</u>"));
  EXPECT_TRUE(text.contains("href=\"file:///C:/A&amp;B/&quot;x&quot;.pdf\""));
  EXPECT_TRUE(text.contains("&lt;script&gt;alert(1)&lt;/script&gt; &amp; co<br><br><br>"));
  EXPECT_FALSE(text.contains("<script>"));
  EXPECT_FALSE(text.contains("<i>"));
}

// Lines that are not entries — no "##text##", or no path before it — are escaped and written as
// they are, one per line.
TEST(ResultPageText, LinesThatAreNoEntryStayText) {
  RecordingHost host;
  writeResultPage(input({"<br>", "keine Trennung <u>", "##text##ohne Pfad"}), host);
  ASSERT_EQ(host.pages.size(), 1);
  const QStringList lines = host.pages[0].text.split("\r\n");
  EXPECT_EQ(lines[9], "&lt;br&gt;");
  EXPECT_EQ(lines[10], "keine Trennung &lt;u&gt;");
  EXPECT_EQ(lines[11], "##text##ohne Pfad");
}

// linkAddress returns two forms. text is the readable address; target percent-encodes "#" as %23
// and "%" as %25, and leaves blanks and umlauts as they are.
TEST(ResultPageLinks, HostAddressesWithEncodedHashAndPercent) {
  const HostPathOf host = [](const QString& windowsPath) {
    // Drops the drive letter and colon, and puts the rest under /srv with forward slashes.
    return "/srv" + QString(windowsPath).mid(2).replace('\\', '/');
  };
  const LinkAddress plain = linkAddress("E:\\Akten\\Plan 1.pdf", host);
  EXPECT_EQ(plain.text, "file:///srv/Akten/Plan 1.pdf");
  EXPECT_EQ(plain.target, plain.text);
  const LinkAddress odd = linkAddress(u"E:\\Akten\\Nr#5 100%ä.pdf"_qs, host);
  EXPECT_EQ(odd.text, u"file:///srv/Akten/Nr#5 100%ä.pdf"_qs);
  EXPECT_EQ(odd.target, u"file:///srv/Akten/Nr%235 100%25ä.pdf"_qs);
  // A letter the map does not know, and a path that is no drive path, keep the format's text.
  const HostPathOf unmapped = [](const QString&) { return QString(); };
  // An empty answer from the map leaves the Windows form with slashes, and "#" is still encoded in
  // the target.
  EXPECT_EQ(linkAddress("X:\\a#b.pdf", unmapped).target, "file:///X:/a%23b.pdf");
  EXPECT_EQ(linkAddress("Existiert nicht! E:\\a.pdf", host).text,
            "file:///Existiert nicht! E:/a.pdf");
  // Page 3's successor is QX_Ergebnis4.htm, and the mapped base folder's "#" is encoded there as
  // well.
  EXPECT_TRUE(nextPageLink("E:\\Prog#1\\", 3, host)
                  .startsWith("<font color=\"#000000\"><a "
                              "href=\"file:///srv/Prog%231/Datenbank/Temp/QX_Ergebnis4.htm\" "));
}

// written says whether a page is written and opened; boldLines is how many entries still get their
// term bolded.
struct CancelCase {
  const char* name;
  int cancelAtCheck;  // which look at the flag sees it set (3 entries: 1-3 collect, 4-6 convert)
  bool written;
  int boldLines;
};
class Cancel : public ::testing::TestWithParam<CancelCase> {};
TEST_P(Cancel, BeforeConvertingNothingDuringMarkingTheRestUnmarked) {
  const CancelCase& c = GetParam();
  RecordingHost host;
  host.cancelAtCheck = c.cancelAtCheck;
  writeResultPage(input({entry(1), entry(2), entry(3)}), host);
  ASSERT_EQ(host.pages.size(), c.written ? 1 : 0);
  EXPECT_EQ(host.browserTargets.size(), c.written ? 1 : 0);
  if (c.written) {
    EXPECT_EQ(host.pages[0].text.count("<b>Plan</b>"), c.boldLines);
    EXPECT_EQ(host.pages[0].text.count("<a href"), 3);
  }
}
// A cancel anywhere up to check 7 writes nothing. At check 9 the page is still written and opened
// with all three links, but only the first entry is marked before the rest are left unmarked.
INSTANTIATE_TEST_SUITE_P(Checks, Cancel,
                         ::testing::Values(CancelCase{"Never", -1, true, 3},
                                           CancelCase{"WhileCollecting", 2, false, 0},
                                           CancelCase{"WhileConverting", 5, false, 0},
                                           CancelCase{"BeforeWriting", 7, false, 0},
                                           CancelCase{"WhileMarking", 9, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// When the search text named a file, nothing is written or opened and an empty string comes back,
// but pageDone is still called once.
TEST(ResultPageWriter, NothingWhenTheSearchTextNamedAFile) {
  RecordingHost host;
  ResultPageInput in = input({entry(1)});
  in.searchTextFileOpened = true;
  EXPECT_TRUE(writeResultPage(in, host).isEmpty());
  EXPECT_TRUE(host.pages.isEmpty());
  EXPECT_TRUE(host.browserTargets.isEmpty());
  EXPECT_EQ(host.patienceStops, 1);
}

TEST(ResultPageWriter, WritesTheFileTheBrowserOpens) {
  // The page file and the opened target are one name, letter case included.
  RecordingHost host;
  writeResultPage(input({entry(1)}), host);
  ASSERT_EQ(host.pages.size(), 1);
  // The page is written and opened under the same name, letter case included.
  EXPECT_EQ(host.browserTargets, QStringList{host.pages[0].fileName});
  EXPECT_TRUE(host.pages[0].fileName.endsWith("\\QX_Ergebnis.htm"));
}

// A character above U+FFFF (here "𝐀𝐁𝐂", in the path and the context, as the search hands such
// entries over) stands in the page file as one four-byte sequence: the file is valid UTF-8.
TEST(ResultPageWriter, CharactersAboveFfffAreValidUtf8InTheFile) {
  // Never cancels, ignores page-done and browser start, and leaves writePage to the base class, so
  // the page is written to disk and can be read back as bytes.
  struct FileHost : ResultPageHost {
    bool searchCancelled() override { return false; }
    void pageDone() override {}
    void startBrowser(const QString&) override {}
  } host;
  testing_support::TempFolder base;
  QDir(base.hostPath()).mkpath("Datenbank/Temp");
  const QString abc = u"\U0001D400\U0001D401\U0001D402"_qs;
  ResultPageInput in = input(
      {u"C:\\Formeln\\"_qs + abc + u".pdf##text##Die Formel "_qs + abc + u" gilt<br>"_qs}, abc);
  in.baseFolder = base.windowsPath();
  writeResultPage(in, host);
  const QByteArray bytes =
      testing_support::readHostFile(base.hostPath("Datenbank/Temp/QX_Ergebnis.htm"));
  // The four-byte UTF-8 form of the three characters; the term, the bolded context and the link
  // text must each hold it unbroken.
  const QByteArray abcBytes = "\xF0\x9D\x90\x80\xF0\x9D\x90\x81\xF0\x9D\x90\x82";
  EXPECT_TRUE(bytes.contains("Suchbegriff: <font color=\"#cc0000\">\"<u>" + abcBytes + "\"</u>"))
      << bytes.toStdString();
  EXPECT_TRUE(bytes.contains("Die Formel <b>" + abcBytes + "</b> gilt<br>"));
  EXPECT_TRUE(bytes.contains("file:///C:/Formeln/" + abcBytes + ".pdf</a>"));
  EXPECT_FALSE(bytes.contains("\xED"));  // no surrogate half as a three-byte group
  // A stateless strict decoder reports any invalid sequence through hasError, so a lone surrogate
  // written as its own three-byte group would fail here too.
  QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = strict(bytes);
  EXPECT_FALSE(strict.hasError());
  EXPECT_FALSE(decoded.contains(QChar(0xFFFD)));
}
