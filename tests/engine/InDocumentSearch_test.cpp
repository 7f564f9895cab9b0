// The in-document search without a window: the case-blind byte search, the scan of a file
// through its mapping (also beyond 2 and 4 GiB), and the step's selection and memo rules.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <thread>

#include "engine/InDocumentSearch.h"
#include "platform/files/FileMapping.h"
#include "platform/text/CodePage.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace indocumentsearch;

// The same question answered the plain way: every start, every byte folded.
int64_t plainFind(const QByteArray& pattern, const QByteArray& data, int64_t start) {
  // A negative start is clamped to 0 here as well, so the reference agrees with the "negative
  // start counts as 0" row.
  if (start < 0) start = 0;
  const int64_t m = pattern.size();
  // An empty pattern gives -1, as does a rest too short for the pattern: "abc" in "abcab" from 3
  // has 3 > 5 - 3 = 2 and so gives -1.
  if (m < 1 || m > data.size() - start) return -1;
  // Every start from start up to data.size() - m is tried in order, so the first hit found is the
  // lowest offset at or after start.
  for (int64_t at = start; at + m <= data.size(); ++at) {
    int64_t j = 0;
    // Both sides are folded with the same platform::ansiLower, so a 1252 pair such as C4/E4
    // matches while the second bytes of UTF-8 "Ä" and "ä" (84, A4) do not.
    while (j < m && platform::ansiLower(uchar(data.at(qsizetype(at + j)))) ==
                        platform::ansiLower(uchar(pattern.at(qsizetype(j)))))
      ++j;
    if (j == m) return at;
  }
  return -1;
}

// Passes the pattern and data lengths explicitly and views the data as unsigned bytes; start
// defaults to 0, the form used by the repeated searches further down.
int64_t bmh(const QByteArray& pattern, const QByteArray& data, int64_t start = 0) {
  return FindTextBMHCaseless(pattern.constData(), reinterpret_cast<const uchar*>(data.constData()),
                             pattern.size(), start, data.size());
}

// One row of the table, where expected is -1 when the pattern does not occur at or after start.
struct FindCase {
  const char* name;
  QByteArray pattern;
  QByteArray data;
  int64_t start;
  int64_t expected;
};
// Lets gtest name a failing row by its label instead of printing the raw bytes.
void PrintTo(const FindCase& c, std::ostream* os) {
  *os << c.name;
}
class CaselessFind : public ::testing::TestWithParam<FindCase> {};

// Each row is checked against both the BMH search and the plain search, so a wrong expected value
// fails in both places rather than only in one.
TEST_P(CaselessFind, FindsTheFirstOccurrenceAtOrAfterStart) {
  const FindCase& c = GetParam();
  EXPECT_EQ(bmh(c.pattern, c.data, c.start), c.expected) << c.name;
  EXPECT_EQ(plainFind(c.pattern, c.data, c.start), c.expected) << c.name;
}

// In "mismatch shift, second", "abcab" also starts at offset 1 of "xabcabcab", but start 2 passes
// over it, and the next occurrence is bytes 4 to 8.
INSTANTIATE_TEST_SUITE_P(
    Table, CaselessFind,
    ::testing::Values(
        FindCase{"at offset 0", "Haus", "haus am see", 0, 0},
        FindCase{"at the last byte", "x", "abcx", 0, 3},
        FindCase{"ending at the last byte", "SEE", "haus am see", 0, 8},
        FindCase{"capitals find small letters", "REGIERUNG", "die regierung tagt", 0, 4},
        FindCase{"small letters find mixed case", "regierung", "Die ReGiErUnG", 0, 4},
        FindCase{"1252 umlauts fold", "\xC4RGER", "viel \xE4rger", 0, 5},
        // UTF-8 "Ä" is C3 84 and "ä" C3 A4: 84 has no case in 1252, so they never meet.
        FindCase{"UTF-8 capital umlaut misses small", "\xC3\x84rger", "viel \xC3\xA4rger", 0, -1},
        FindCase{"UTF-8 small umlaut misses capital", "\xC3\xA4rger", "VIEL \xC3\x84RGER", 0, -1},
        FindCase{"UTF-8 umlaut, same case, other letters differ", "\xC3\xA4RGER",
                 "viel \xC3\xA4rger", 0, 5},
        FindCase{"sharp s has no capital", "STRASSE",
                 "stra\xC3\x9F"
                 "e",
                 0, -1},
        FindCase{"overlapping: from 1", "aa", "aaaa", 1, 1},
        FindCase{"overlapping: from 2", "aa", "aaaa", 2, 2},
        FindCase{"overlapping: from 3 nothing", "aa", "aaaa", 3, -1},
        FindCase{"negative start counts as 0", "ab", "abab", -5, 0},
        FindCase{"pattern longer than the data", "abcdef", "abc", 0, -1},
        FindCase{"pattern longer than the rest", "abc", "abcab", 3, -1},
        FindCase{"pattern exactly the data", "AbC", "aBc", 0, 0},
        FindCase{"empty pattern", "", "abc", 0, -1},
        FindCase{"mismatch shift does not skip", "abcab", "abcabcab", 0, 0},
        FindCase{"mismatch shift, second", "abcab", "xabcabcab", 2, 4},
        FindCase{"anchor repeats", "anna", "nnanxanna", 0, 5},
        FindCase{"no case bytes", QByteArray::fromHex("0102"), QByteArray::fromHex("00010102"), 0,
                 2},
        FindCase{"y diaeresis pairs", "\xFF", "ab\x9F", 0, 2}));

// Random texts over a small alphabet of both cases against the plain search.
TEST(CaselessFindProperty, AgreesWithThePlainSearch) {
  // The fixed seed makes the 3000 rounds the same on every run, so a failure that is printed can
  // be reproduced.
  QRandomGenerator random(1234);
  // The alphabet mixes both cases of letters with 1252 umlaut bytes and C3, so folded matches and
  // UTF-8 lead bytes come up often.
  const QByteArray alphabet = "aAbB\xE4\xC4\xC3";
  for (int round = 0; round < 3000; ++round) {
    // Data lengths run from 0 to 59, so empty data is included; patterns are 1 to 5 bytes long.
    QByteArray data(random.bounded(0, 60), '\0');
    for (char& c : data) c = alphabet[random.bounded(int(alphabet.size()))];
    QByteArray pattern(random.bounded(1, 6), '\0');
    for (char& c : pattern) c = alphabet[random.bounded(int(alphabet.size()))];
    // Starts from -2 to 9 cover negative starts and starts beyond the end of short data.
    const int64_t start = random.bounded(-2, 10);
    ASSERT_EQ(bmh(pattern, data, start), plainFind(pattern, data, start))
        << pattern.toHex().constData() << " in " << data.toHex().constData() << " from " << start;
  }
}

// The scan's vectorised search gives exactly the offsets of repeated BMH searches, also where
// texts reach the end of the data or lie across the 16-byte steps.
TEST(CaselessFindProperty, ScanAgreesWithRepeatedSearches) {
  // A different seed and alphabet from the previous property test, with FF and 9F added, which the
  // table shows as a pair that folds together.
  QRandomGenerator random(99);
  const QByteArray alphabet = "aAbB\xE4\xC4\xFF\x9F";
  for (int round = 0; round < 2000; ++round) {
    // Data of up to 119 bytes spans several 16-byte steps, and a random pattern often sits across
    // one of their edges.
    QByteArray data(random.bounded(0, 120), '\0');
    for (char& c : data) c = alphabet[random.bounded(int(alphabet.size()))];
    QByteArray pattern(random.bounded(1, 5), '\0');
    for (char& c : pattern) c = alphabet[random.bounded(int(alphabet.size()))];
    std::vector<int64_t> expected;
    // Each search restarts at the last hit plus one, so overlapping occurrences are all collected
    // in ascending order.
    for (int64_t at = bmh(pattern, data); at >= 0; at = bmh(pattern, data, at + 1))
      expected.push_back(at);
    // The vector starts with -1, which no expected list contains, so the assertion also shows that
    // the call replaces earlier contents instead of appending to them.
    std::vector<int64_t> offsets{-1};
    FindAllPositionsInMemory(reinterpret_cast<const uchar*>(data.constData()), data.size(), pattern,
                             offsets);
    ASSERT_EQ(offsets, expected) << pattern.toHex().constData() << " in "
                                 << data.toHex().constData();
  }
}

class InDocumentScan : public ::testing::Test {
 protected:
  // Every call writes the same doc.txt, so a test that calls it twice keeps only the last
  // document; the code under test gets the Windows-form path.
  QString write(const QByteArray& bytes) {
    EXPECT_TRUE(folder.writeFile("doc.txt", bytes));
    return folder.windowsPath("doc.txt");
  }
  // The hits are drained from the front into a plain vector, so the offsets keep the order in
  // which the scan delivered them.
  std::vector<int64_t> scan(const QString& path, const QByteArray& pattern) {
    InDocumentHits hits;
    const bool found = FindAllPositionsAnsi(path, pattern, hits);
    std::vector<int64_t> offsets;
    for (; !hits.isEmpty(); hits.removeFirst()) offsets.push_back(hits.first());
    // The return value of FindAllPositionsAnsi must say exactly whether any offset was found.
    EXPECT_EQ(found, !offsets.empty());
    return offsets;
  }
  // A fresh temporary folder for each test, so documents from one test never reach another.
  testing_support::TempFolder folder;
};

struct ScanCase {
  const char* name;
  QByteArray document;
  QByteArray pattern;
  std::vector<int64_t> expected;
};
void PrintTo(const ScanCase& c, std::ostream* os) {
  *os << c.name;
}
// Joins the fixture's write and scan helpers with a parameter row.
class InDocumentScanTable : public InDocumentScan,
                            public ::testing::WithParamInterface<ScanCase> {};

TEST_P(InDocumentScanTable, FindsEveryOccurrence) {
  const ScanCase& c = GetParam();
  EXPECT_EQ(scan(write(c.document), c.pattern), c.expected) << c.name;
}

// Offsets of "Straße" are 0, 8 and 16 because each word is 7 bytes (ß is two) plus a blank; in the
// umlaut row only offset 7 matches, after "Äpfel " of 7 bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, InDocumentScanTable,
    ::testing::Values(ScanCase{"overlapping run of four", "xaaaay", "AA", {1, 2, 3}},
                      ScanCase{"offset 0 and the last byte", "q..q..q", "Q", {0, 3, 6}},
                      ScanCase{"UTF-8 word in three cases",
                               "Stra\xC3\x9F"
                               "e STRA\xC3\x9F"
                               "E stra\xC3\x9F"
                               "e",
                               "stra\xC3\x9F"
                               "e",
                               {0, 8, 16}},
                      ScanCase{"UTF-8 umlaut of the other case is not found",
                               "\xC3\x84pfel \xC3\xA4pfel \xC3\x84PFEL",
                               "\xC3\xA4pfel",
                               {7}},
                      ScanCase{"document shorter than the text", "abc", "abcd", {}},
                      ScanCase{"no occurrence", "abcabc", "abd", {}},
                      ScanCase{"empty document", "", "a", {}},
                      ScanCase{"empty text", "abc", "", {}}));

// Layout: "x" at 0, the capital copy at 1 to 5000, "yy" at 5001 and 5002, the small copy at 5003
// to 10002 and "z" at 10003.
TEST_F(InDocumentScan, OneAndFiveThousandCharacters) {
  QByteArray long5000;
  // The letters a to t repeat, so the pattern has many partial matches inside itself.
  for (int i = 0; i < 5000; ++i) long5000 += char('a' + i % 20);
  QByteArray document = "x" + long5000.toUpper() + "yy" + long5000 + "z";
  const QString path = write(document);
  EXPECT_EQ(scan(path, long5000), (std::vector<int64_t>{1, 5003}));
  EXPECT_EQ(scan(path, "Z"), (std::vector<int64_t>{10003}));
  EXPECT_EQ(scan(path, "Y"), (std::vector<int64_t>{5001, 5002}));
  QByteArray longer = long5000 + "!";
  // A 5001-byte pattern whose last byte "!" occurs nowhere gives no hits, even though its first
  // 5000 bytes match twice.
  EXPECT_TRUE(scan(path, longer).empty());
}

// The hits are filled in advance, so the test shows that a file that cannot be opened returns
// false and also leaves hits empty.
TEST_F(InDocumentScan, MissingFileFindsNothing) {
  InDocumentHits hits;
  std::vector<int64_t> earlier{1, 2};
  hits.assign(std::move(earlier));
  EXPECT_FALSE(FindAllPositionsAnsi(folder.windowsPath("missing.txt"), "a", hits));
  EXPECT_TRUE(hits.isEmpty());
}

// Offsets are 64-bit: occurrences beyond 2 GiB are found, in a sparse file of a little more.
TEST_F(InDocumentScan, FindsOccurrencesBeyondTwoGiB) {
  // POSIX open needs the host path, while the scan below is given the Windows-form path of the
  // same file.
  const QString host = folder.hostPath("sparse.txt");
  const int fd = ::open(host.toLocal8Bit().constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // The size is 2 GiB plus 1 MiB; the places are near the start, across the 2 GiB line (twoGiB - 3
  // to twoGiB + 1), beyond it, and ending at the file's last byte.
  const int64_t twoGiB = int64_t(1) << 31, size = twoGiB + (1 << 20);
  const std::vector<int64_t> places{5, twoGiB - 3, twoGiB + 7, size - 5};
  // Only these four short writes hold data; the rest of the file is left as holes that read as
  // zero bytes.
  for (const int64_t at : places) ASSERT_EQ(::pwrite(fd, "Marke", 5, at), 5);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
  // The pattern is in mixed case, and the hits must equal the places exactly, in ascending order.
  EXPECT_EQ(scan(folder.windowsPath("sparse.txt"), "mARKE"), places);
}

// A file shortened by another program while it is mapped: the scan ends quietly with nothing
// found instead of ending the program.
TEST_F(InDocumentScan, FileShortenedWhileMappedEndsTheScanQuietly) {
  // The target "Ziel" lies after 8 MiB of filler, so the search has to read far into the mapping.
  const QString path = write(QByteArray(8 << 20, 'a') + "Ziel");
  platform::ReadOnlyFileMapping mapping;
  ASSERT_TRUE(mapping.map(path));
  // The file is cut to length 0 while the mapping still covers its old size, so reading the mapped
  // pages now lies beyond the file's end.
  ASSERT_EQ(::truncate(folder.hostPath("doc.txt").toLocal8Bit().constData(), 0), 0);
  // The search result travels through the void* context; -2 differs from -1 and from every offset,
  // so it shows whether the search ever returned.
  struct Job {
    const platform::ReadOnlyFileMapping* mapping;
    int64_t found;
  } job{&mapping, -2};
  // guardedMappedRead runs the callback with the context and reports false when the read did not
  // complete.
  const bool completed = platform::guardedMappedRead(
      [](void* context) {
        auto& j = *static_cast<Job*>(context);
        j.found = FindTextBMHCaseless("ziel", j.mapping->data(), 4, 0, j.mapping->size());
      },
      &job);
  EXPECT_FALSE(completed);
  // found still being -2 shows that the search was interrupted before it could assign a result.
  EXPECT_EQ(job.found, -2);
  // The whole scan, run on the shortened file, maps what is there now: nothing.
  EXPECT_TRUE(scan(path, "ziel").empty());
  // The guard is gone after the failure: a later guarded read runs normally.
  int ran = 0;
  // The counter shows that the callback ran exactly once and that the call reported success.
  EXPECT_TRUE(platform::guardedMappedRead([](void* c) { ++*static_cast<int*>(c); }, &ran));
  EXPECT_EQ(ran, 1);
}

// The length is the character count plus half the extra UTF-8 bytes, rounded down: "Stäße" has 5 +
// (7 - 5) / 2 = 6, "ä" has 1 + 1 / 2 = 1, and "€" has 1 + 2 / 2 = 2.
TEST(InDocumentSelection, LengthCountsHalfOfTheExtraUtf8Bytes) {
  EXPECT_EQ(InDocumentSelectionLength(QStringLiteral("Haus")), 4);
  EXPECT_EQ(InDocumentSelectionLength(QStringLiteral("Stäße")), 6);  // 5 characters, 7 bytes
  EXPECT_EQ(InDocumentSelectionLength(QStringLiteral("ä")), 1);      // 1 character, 2 bytes
  EXPECT_EQ(InDocumentSelectionLength(QStringLiteral("€")), 2);      // 1 character, 3 bytes
  EXPECT_EQ(InDocumentSelectionLength(QString()), 0);
}

// firstMatch is where the text first occurs in the memo and selection is the start to highlight;
// -1 stands for none in both.
struct HighlightCase {
  const char* name;
  QString memo;
  QString text;
  int64_t selected;  // the memo position of the viewer's occurrence
  int64_t firstMatch;
  int64_t selection;
};
void PrintTo(const HighlightCase& c, std::ostream* os) {
  *os << c.name;
}
class MemoHighlightTable : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(MemoHighlightTable, HighlightsTheViewersOccurrence) {
  const HighlightCase& c = GetParam();
  // One call returns both values, so each row checks the first match and the selected occurrence
  // together.
  const MemoHighlight h = FindMemoHighlight(c.memo, c.text, c.selected);
  EXPECT_EQ(h.firstMatchStart, c.firstMatch) << c.name;
  EXPECT_EQ(h.selectionStart, c.selection) << c.name;
}

// In "overlapping ones", "AA" first occurs at 3 in "xx aaaa" but the viewer's occurrence at 5 is
// selected; selected -1 or 400, or an occurrence broken by a line break, gives selection -1 while
// firstMatch stays 4.
INSTANTIATE_TEST_SUITE_P(
    Table, MemoHighlightTable,
    ::testing::Values(
        HighlightCase{"the first in the memo", "ein Haus, zwei Haus", "haus", 4, 4, 4},
        HighlightCase{"at the very beginning", "Haus am See", "HAUS", 0, 0, 0},
        HighlightCase{"a later one", "ein Haus, zwei Haus", "haus", 15, 4, 15},
        HighlightCase{"overlapping ones", "xx aaaa", "AA", 5, 3, 5},
        HighlightCase{"at the very end", "ein Haus", "haus", 4, 4, 4},
        // The viewer's occurrence is broken over two memo lines: no highlight, not another one.
        HighlightCase{"broken over a line", "ein Haus, zwei Ha\nus", "haus", 15, 4, -1},
        HighlightCase{"not on the page", "ein Haus, zwei Haus", "haus", -1, 4, -1},
        HighlightCase{"beyond the memo", "ein Haus", "haus", 400, 4, -1},
        HighlightCase{"umlauts lower-cased", "GROSSE ÄPFEL", "äpfel", 7, 7, 7},
        HighlightCase{"not in the memo", "nichts", "haus", 3, -1, -1},
        HighlightCase{"empty text", "nichts", "", 0, -1, -1}));

}  // namespace
