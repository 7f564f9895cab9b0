// The first bytes of a sort key, made without the rest of a long text: they are the first
// bytes of the whole key, and they say whether they are all of it. In the C locale and,
// in a child process, in a German one.
#include "platform/text/SortKeys.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QString>
#include <random>
#include <vector>

#include "tests/support/GermanLocaleChild.h"

namespace {

TEST(SortKeys, KeyPrefixesAreTheFirstBytesOfTheWholeKey) {
  const char* const pieces[] = {"a", "A", "ä", "Ä",  "ß", "ss", "-", " ",  "\\", "é",
                                "ﬁ", "ω", "Σ", "日", "İ", "ǅ",  "x", "10", "$",  "."};
  std::mt19937 random(31);
  platform::IgnoreCaseSortKeys keys;
  int truncated = 0, whole = 0;
  for (int i = 0; i < 2000; ++i) {
    QString text;
    const int n = int(random() % 300);
    for (int k = 0; k < n; ++k) text += QString::fromUtf8(pieces[random() % std::size(pieces)]);
    std::vector<uint8_t> full(size_t(8 * text.size() + 64));
    const int64_t length = keys.keyOf(text, full.data(), int64_t(full.size()));
    ASSERT_GE(length, 0) << "every text here has a key";
    for (const int64_t capacity :
         {int64_t(0), int64_t(1), int64_t(8), int64_t(100), length, length + 1, int64_t(4096)}) {
      std::vector<uint8_t> prefix(size_t(capacity) + 1, 0xEE);
      bool complete = false;
      const int64_t size = keys.keyPrefixOf(text, prefix.data(), capacity, complete);
      ASSERT_GE(size, 0);
      ASSERT_LE(size, capacity);
      EXPECT_EQ(prefix[size_t(capacity)], 0xEE) << "nothing beyond the room";
      EXPECT_EQ(complete, size == length) << text.toStdString() << " " << capacity;
      EXPECT_TRUE(std::equal(prefix.begin(), prefix.begin() + size, full.begin()))
          << text.toStdString() << " " << capacity;
      // Only the C locale stops before a unit that does not fit whole.
      EXPECT_GE(size, std::min(capacity, length) - 2);
      (complete ? whole : truncated) += 1;
    }
  }
  EXPECT_GT(truncated, 1000);
  EXPECT_GT(whole, 1000);
}

TEST(SortKeys, InAGermanLocale) {
  if (QLocale::system().language() == QLocale::German) GTEST_SKIP() << "runs in the child";
  const auto child = testing_support::runInGermanLocale("SortKeys.KeyPrefixes*", 60000);
  ASSERT_TRUE(child.finished);
  EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
  EXPECT_TRUE(child.output.contains("[  PASSED  ] 1 test")) << child.output.toStdString();
}

}  // namespace
