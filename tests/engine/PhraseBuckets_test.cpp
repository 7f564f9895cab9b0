// The buckets of the sorted word and phrase lists: the same entries in the same order as a
// sorted string list that ignores duplicates (insertion at the sorted place, the first added
// of equal texts stays), in the C locale and in a German one; the first-character table.
#include <gtest/gtest.h>

#include <QLocale>
#include <random>

#include "common/Utf8ByteText.h"
#include "engine/PhraseBuckets.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/WideStringList.h"
#include "tests/support/GermanLocaleChild.h"

namespace {

// Texts from pieces that differ in case, accents, punctuation, script and 1252 bytes of
// UTF-8 text, so that many of them are equal without regard to case.
const std::vector<const char*> kPieces = {
    "a",  "A",  "ä", "Ä", "b", "B", "z",       "ß",      "ss",      "SS",     "-",  " ",  "_",
    "1",  "10", "2", "é", "e", "E", "ω",       "Ω",      "日",      "'",      ".",  "$",  "ﬁ",
    "fi", "K",  "k", "ς", "σ", "Σ", "İ",       "ı",      "I",       "Ã¤",     "Ã„", "Ã–", "â€“",
    "\t", "<",  "ü", "Ü", "Ö", "ö", "a\u0308", "\u00C5", "A\u030A", "\u00AD", "0"};

QStringList randomTexts(std::mt19937& random, int count, int maxPieces,
                        const std::vector<const char*>& pieces) {
  QStringList texts;
  for (int i = 0; i < count; ++i) {
    QString text;
    const int n = 1 + int(random() % unsigned(maxPieces));
    for (int k = 0; k < n; ++k) text += QString::fromUtf8(pieces[random() % pieces.size()]);
    texts << text;
  }
  return texts;
}

// The plain form: every text inserted at its sorted place unless an equal one is there.
QStringList referenceOf(const QStringList& texts) {
  platform::TWideStringList list;
  list.setSorted(true);
  list.setDuplicates(platform::TWideStringList::Duplicates::Ignore);
  for (const QString& text : texts) list.Add(text);
  return list.lines();
}

TEST(PhraseBuckets, SameEntriesAndOrderAsSortedInsertion) {
  std::mt19937 random(20261215);
  for (int round = 0; round < 40; ++round) {
    const QStringList texts = randomTexts(random, 1 + int(random() % 300), 4, kPieces);
    SortedTextBucket bucket;
    for (const QString& text : texts) bucket.Add(text);
    const QStringList expected = referenceOf(texts);
    ASSERT_EQ(bucket.entries(), expected) << "round " << round;
    ASSERT_EQ(bucket.Count(), expected.size());
  }
}

// Characters outside the basic plane have no sort key in the C locale; the bucket then
// compares the texts themselves, with the same result.
TEST(PhraseBuckets, SameResultWithCharactersOutsideTheBasicPlane) {
  std::vector<const char*> pieces = kPieces;
  pieces.insert(pieces.end(), {"😀", "𐐀", "𐐨", "\uFFFD"});
  std::mt19937 random(7);
  const QStringList texts = randomTexts(random, 500, 3, pieces);
  SortedTextBucket bucket;
  for (const QString& text : texts) bucket.Add(text);
  EXPECT_EQ(bucket.entries(), referenceOf(texts));
}

// Reading the list sorts what was added so far; texts added afterwards are sorted in, and
// of equal texts the one added first still stays.
TEST(PhraseBuckets, AddingAfterReadingKeepsTheFirstAdded) {
  std::mt19937 random(99);
  const QStringList first = randomTexts(random, 200, 3, kPieces);
  const QStringList second = randomTexts(random, 200, 3, kPieces);
  SortedTextBucket bucket;
  for (const QString& text : first) bucket.Add(text);
  ASSERT_EQ(bucket.entries(), referenceOf(first));
  for (const QString& text : second) bucket.Add(text);
  EXPECT_EQ(bucket.entries(), referenceOf(first + second));
}

TEST(PhraseBuckets, CaseVariantsMakeOneEntryAndTextHasCrLf) {
  SortedTextBucket bucket;
  for (const char* word : {"Hof", "hof", "HOF", "Baum", "baum"})
    bucket.Add(QString::fromUtf8(word));
  EXPECT_EQ(bucket.entries(), (QStringList{"Baum", "Hof"}));
  EXPECT_EQ(bucket.Text(), "Baum\r\nHof\r\n");
  bucket.Clear();
  EXPECT_EQ(bucket.Count(), 0);
  EXPECT_EQ(bucket.Text(), "");
  bucket.Add(u"hof");
  EXPECT_EQ(bucket.entries(), QStringList{"hof"});
}

struct FirstCharacterCase {
  char16_t first;
  int bucket;
};
class PhraseBucketTable : public ::testing::TestWithParam<FirstCharacterCase> {};
TEST_P(PhraseBucketTable, FirstCharacterChoosesTheBucket) {
  EXPECT_EQ(PhraseBucketNumberOf(QChar(GetParam().first)), GetParam().bucket)
      << "U+" << std::hex << unsigned(GetParam().first);
}
INSTANTIATE_TEST_SUITE_P(Characters, PhraseBucketTable,
                         ::testing::Values(FirstCharacterCase{u'A', 1}, FirstCharacterCase{u'f', 1},
                                           FirstCharacterCase{u'Ä', 1}, FirstCharacterCase{u'ä', 1},
                                           FirstCharacterCase{u'G', 2}, FirstCharacterCase{u'l', 2},
                                           FirstCharacterCase{u'M', 3}, FirstCharacterCase{u'r', 3},
                                           FirstCharacterCase{u'Ö', 3}, FirstCharacterCase{u'ö', 3},
                                           FirstCharacterCase{u'S', 4}, FirstCharacterCase{u'z', 4},
                                           FirstCharacterCase{u'Ü', 4}, FirstCharacterCase{u'ü', 4},
                                           FirstCharacterCase{u'ß', 5}, FirstCharacterCase{u'é', 5},
                                           FirstCharacterCase{u'Ã', 5}, FirstCharacterCase{u'1', 5},
                                           FirstCharacterCase{u'@', 5}, FirstCharacterCase{u'[', 5},
                                           FirstCharacterCase{u'`', 5},
                                           FirstCharacterCase{u'{', 5}));

TEST(PhraseBuckets, ReportsTheLocale) {
  std::printf("locale %s\n", qPrintable(QLocale::system().name().left(2)));
}

// The same in a German locale, where the order is the language's and not the C locale's.
TEST(PhraseBuckets, OrderInAGermanLocale) {
  if (QLocale::system().language() == QLocale::German) GTEST_SKIP() << "runs in the child";
  const auto child = testing_support::runInGermanLocale(
      "PhraseBuckets.Same*:PhraseBuckets.Adding*:PhraseBuckets.Case*:PhraseBuckets."
      "ReportsTheLocale");
  ASSERT_TRUE(child.finished);
  const QString& output = child.output;
  EXPECT_EQ(child.exitCode, 0) << output.toStdString();
  EXPECT_TRUE(output.contains("locale de")) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 5 tests")) << output.toStdString();
}

}  // namespace
