// The line splitter of the sorted lists: the three options, the line filters, the phrase and
// word steps with their limits, and the word routines.
#include <gtest/gtest.h>

#include "engine/PhraseWordSplitter.h"
#include "engine/Utf8ByteText.h"

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace {

using Buckets = std::array<QStringList, 5>;

// Runs every line through one splitter, so duplicates across lines merge, and returns buckets 1 to
// 5; bucket 6 must stay empty.
Buckets split(PhraseMode mode, const QStringList& lines, const QString& driveLetter = "C") {
  PhraseBucketSet buckets;
  int messages = 0;
  PhraseWordSplitter splitter(buckets, mode, driveLetter, [&messages] { ++messages; });
  for (const QString& line : lines) splitter.AddPhrasesAndWords(line);
  Buckets result;
  // Buckets are numbered from 1, so bucket n lands at result index n - 1.
  for (int number = 1; number <= 5; ++number)
    result[size_t(number - 1)] = buckets.Bucket(number).entries();
  EXPECT_TRUE(buckets.Bucket(6).entries().isEmpty());
  return result;
}

struct SplitCase {
  const char* what;
  PhraseMode mode;
  QStringList lines;
  Buckets expected;
};
class SplitLines : public ::testing::TestWithParam<SplitCase> {};
TEST_P(SplitLines, FileTheirPhrasesAndWords) {
  const SplitCase& c = GetParam();
  const Buckets got = split(c.mode, c.lines);
  // Each bucket is compared on its own, so a failure names the bucket that differs.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(got[i], c.expected[i]) << c.what << ": bucket " << i + 1;
}

// Going by the rows, commas and the period end phrases, only "Hof und Garten" has more than one
// word, and the words keep the period of "Garten.".
const QString kHaus = "Haus, Hof und Garten. Baum";
// The rows show that these 101 x's are dropped as a word, while the 100 y's followed by "<" are
// kept.
const QString kWide = QString(101, u'x');
const QString kWideTag = QString(100, u'y') + "<";
// Columns of dashes separated by runs of blanks; between "k" and "m", as in the table row, the
// line yields no phrase.
const QString kDashColumns = " --            --          --";

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitLines,
    ::testing::Values(
        SplitCase{"phrases of the Haus line",
                  PhraseMode::PhrasesOnly,
                  {kHaus},
                  {{{}, {"Hof und Garten"}, {}, {}, {}}}},
        SplitCase{"words of the Haus line, Hof and hof one entry",
                  PhraseMode::WordsOnly,
                  {kHaus, "hof"},
                  {{{"Baum"}, {"Garten.", "Haus", "Hof"}, {}, {"und"}, {}}}},
        SplitCase{"words and phrases of the Haus line",
                  PhraseMode::WordsAndPhrases,
                  {kHaus},
                  {{{"Baum"}, {"Garten.", "Haus", "Hof", "Hof und Garten"}, {}, {"und"}, {}}}},
        SplitCase{"a line of dashes in every mode (words)",
                  PhraseMode::WordsOnly,
                  {"----", "ab ---- Wort"},
                  {}},
        SplitCase{"a line of dashes in every mode (phrases)",
                  PhraseMode::PhrasesOnly,
                  {"----", "zwei Worte ---- hier"},
                  {}},
        SplitCase{
            "a line of dashes in every mode (both)", PhraseMode::WordsAndPhrases, {"----"}, {}},
        SplitCase{
            "other line filters",
            PhraseMode::WordsAndPhrases,
            {"Titel ==========", "Linie ____ unten", "Sterne **** oben", "#C:\\Ordner\\a b.pdf"},
            {}},
        SplitCase{
            "?? only with Nur Wörter (words)", PhraseMode::WordsOnly, {"Was?? Nein doch"}, {}},
        SplitCase{"?? only with Nur Wörter (phrases)",
                  PhraseMode::PhrasesOnly,
                  {"Was?? Nein doch"},
                  {{{}, {}, {}, {"Was?? Nein doch"}, {}}}},
        SplitCase{"?? only with Nur Wörter (both)",
                  PhraseMode::WordsAndPhrases,
                  {"Was?? Nein doch"},
                  {{{"doch"}, {}, {"Nein"}, {"Was??", "Was?? Nein doch"}, {}}}},
        SplitCase{"word delimiters, limits of 3 and 100 characters",
                  PhraseMode::WordsOnly,
                  {"ab;abc:abcd,\t" + kWide + " " + kWideTag +
                   " \x0C"
                   "Kap"},
                  {{{"abc", "abcd"}, {"Kap"}, {}, {kWideTag}, {}}}},
        SplitCase{"phrase limits and dash filters",
                  PhraseMode::PhrasesOnly,
                  {"a b,a bc,ohneblank,x --- y,a \u2013\u2013\u2013\u2013 b,a \u2013\u2013\u2013 b",
                   "k" + kDashColumns + " m"},
                  {{{"a bc", "a \u2013\u2013\u2013 b"}, {}, {}, {}, {}}}},
        SplitCase{"apostrophe rule, at most twice",
                  PhraseMode::PhrasesOnly,
                  {"''Zitat hier", "''a b'' c", "xy'' ''z w", "ohne 'Apostroph' da"},
                  {{{"a b'' c"}, {}, {"ohne 'Apostroph' da"}, {}, {"'' ''z w", "'Zitat hier"}}}},
        SplitCase{"tabs: kept by the phrase steps alone, blanks after the word steps",
                  PhraseMode::PhrasesOnly,
                  {"Hof\tund Garten", "Hof\tGarten"},
                  {{{}, {"Hof\tund Garten"}, {}, {}, {}}}},
        SplitCase{"tabs replaced for words and phrases",
                  PhraseMode::WordsAndPhrases,
                  {"Hof\tGarten"},
                  {{{}, {"Garten", "Hof", "Hof Garten"}, {}, {}, {}}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The first character decides, in the form the text is processed in: a UTF-8 kind's
// Utf8ByteText begins with the 1252 character of the letter's first byte.
TEST(PhraseWordSplitter, UmlautBucketDependsOnTheTextForm) {
  // A plain "Äpfel" goes to bucket 1, while its byte form begins with the 1252 character Ã and
  // lands in bucket 5 (index 4).
  EXPECT_EQ(split(PhraseMode::WordsOnly, {"Äpfel"})[0], QStringList{"Äpfel"});
  const QString bytes = makeUtf8ByteText(u"Äpfel");
  EXPECT_EQ(split(PhraseMode::WordsOnly, {bytes})[4], QStringList{bytes});
}

// Marker lines of the run's drive are dropped; those of another drive are text.
TEST(PhraseWordSplitter, MarkerFilterUsesTheRunsDriveLetter) {
  // With drive D the marker line is dropped entirely; with E it is text, split at the comma into
  // "#D:\Ordner eins" in bucket 5 and "zwei drei" in bucket 4.
  const QString line = "#D:\\Ordner eins, zwei drei";
  EXPECT_EQ(split(PhraseMode::PhrasesOnly, {line}, "D"), Buckets{});
  const Buckets other = split(PhraseMode::PhrasesOnly, {line}, "E");
  EXPECT_EQ(other[4], QStringList{"#D:\\Ordner eins"});
  EXPECT_EQ(other[3], QStringList{"zwei drei"});
}

struct WordRoutineCase {
  const char* text;
  const char* delimiters;
  int count;
  std::vector<const char*> words;
};
class WordRoutines : public ::testing::TestWithParam<WordRoutineCase> {};
// Words are numbered from 1; number 0 and count + 1 both give an empty string.
TEST_P(WordRoutines, CountAndExtract) {
  const WordRoutineCase& c = GetParam();
  const QString text = QString::fromUtf8(c.text), delimiters = QString::fromUtf8(c.delimiters);
  EXPECT_EQ(WordCountOf(text, delimiters), c.count);
  for (size_t i = 0; i < c.words.size(); ++i)
    EXPECT_EQ(ExtractWordOf(int(i + 1), text, delimiters), QString::fromUtf8(c.words[i]));
  EXPECT_EQ(ExtractWordOf(c.count + 1, text, delimiters), "");
  EXPECT_EQ(ExtractWordOf(0, text, delimiters), "");
}
// Runs of delimiters at the start, middle or end make no empty words (",,ab,.c d." gives 2), a
// blank splits only when it is listed, and with no delimiters the whole text is one word.
INSTANTIATE_TEST_SUITE_P(Texts, WordRoutines,
                         ::testing::Values(WordRoutineCase{"", ",.", 0, {}},
                                           WordRoutineCase{",.,", ",.", 0, {}},
                                           WordRoutineCase{"a", ",.", 1, {"a"}},
                                           WordRoutineCase{",,ab,.c d.", ",.", 2, {"ab", "c d"}},
                                           WordRoutineCase{"x y;z", " ;", 3, {"x", "y", "z"}},
                                           WordRoutineCase{"ä,ö", "", 1, {"ä,ö"}}));

}  // namespace
