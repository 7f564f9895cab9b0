#include "engine/TitleIndex.h"

#include <gtest/gtest.h>
#include "tests/support/QtPrinters.h"

#include <random>

#include "app/MainModuleState.h"
#include "common/WriteToStream.h"
#include "engine/TitlePositions.h"
#include "engine/Utf8ByteText.h"
#include "platform/classlib/WideStringList.h"
#include "platform/text/CodePage.h"
#include "platform/text/UnicodeUnit.h"
#include "tests/support/TempFolder.h"

using namespace titleindex;

namespace {

// A title line as the scan writes it: offset, blank, the marker line (path UTF-8 twice).
QString titleLine(int64_t offset, const QString& path) {
  return QString::number(offset) + " #" + makeUtf8ByteText(makeUtf8ByteText(path));
}

// A title line of a document built before the marker was written as UTF-8: the euro sign as
// the control character of its 1252 code, C2 80.
QString olderTitleLine(int64_t offset, int number) {
  return platform::ansiToWide(platform::Utf8Encode(QString::number(offset) + " #C:\\" +
                                                   platform::ansiToWide("\xC2\x80 ") +
                                                   QString::number(number) + ".pdf"));
}

// Lists of every shape the lookup may meet: ascending with equal offsets, lines without a
// path, without a blank, with a text that is no number, of older documents, and out of order.
QStringList randomList(std::mt19937& random, bool shuffled) {
  std::uniform_int_distribution<int> count(0, 12), step(0, 3), kind(0, 10);
  QStringList lines;
  int64_t offset = 0;
  const int n = count(random);
  for (int i = 0; i < n; ++i) {
    offset += step(random) * 10;
    switch (kind(random)) {
      case 0:
        lines.append(QString::number(offset) + " #");  // no path after the marker
        break;
      case 1:
        lines.append("Kopfzeile");  // no blank: offset 0
        break;
      case 2:
        lines.append("x1 #C:\\kaputt.pdf");  // no number: passed over
        break;
      case 3:
        lines.append(QString());
        break;
      case 4:
        lines.append(olderTitleLine(offset, i));
        break;
      default:
        lines.append(titleLine(offset, u"C:\\Ä\\Dok %1.pdf"_qs.arg(i)));
    }
  }
  if (shuffled) std::shuffle(lines.begin(), lines.end(), random);
  return lines;
}

}  // namespace

TEST(TitleIndex, BinarySearchAnswersAsTheScanEntryByEntry) {
  std::mt19937 random(12);
  for (int round = 0; round < 3000; ++round) {
    const QStringList lines = randomList(random, round % 3 == 0);
    const TitleIndex index(lines);
    for (int64_t offset = -5; offset <= 400; offset += 5)
      ASSERT_EQ(index.pathAt(offset), index.scanPathAt(offset))
          << "round " << round << " offset " << offset << "\n"
          << lines.join('\n').toStdString();
  }
}

TEST(TitleIndex, BoundariesOfADocument) {
  const QStringList lines = {titleLine(3, "C:\\a.pdf"), titleLine(100, u"C:\\Bär.pdf"_qs)};
  const TitleIndex index(lines);
  EXPECT_EQ(index.pathAt(2), QString());      // before the first marker
  EXPECT_EQ(index.pathAt(3), "C:\\a.pdf");    // at its own "#"
  EXPECT_EQ(index.pathAt(100), "C:\\a.pdf");  // at the next "#": the one before
  EXPECT_EQ(index.pathAt(101), makeUtf8ByteText(u"C:\\Bär.pdf"_qs));  // Utf8ByteText, once
  EXPECT_EQ(index.pathAt(int64_t(5) << 32), makeUtf8ByteText(u"C:\\Bär.pdf"_qs));
}

// The database search names a hit of an older document by the file that exists, as the page
// title does.
TEST(TitleIndex, ReadsOlderMarkersAsTheLookupDoes) {
  const QStringList lines = {olderTitleLine(3, 1), olderTitleLine(100, 2)};
  const QString euro = makeUtf8ByteText(u"\u20AC"_qs);
  const TitleIndex index(lines);
  EXPECT_EQ(index.pathAt(50), "C:\\" + euro + " 1.pdf");
  EXPECT_EQ(index.pathAt(101), "C:\\" + euro + " 2.pdf");
  EXPECT_EQ(index.pathAt(101), lookupTitlePath(lines, 101));
}

// The page title's index: kept while the list is the same, built anew as soon as it is not,
// and never a copy of the lines.
TEST(TitleIndexCache, KeepsTheIndexWhileTheListStaysTheSame) {
  platform::TWideStringList list(
      QStringList{titleLine(3, "C:\\a.pdf"), titleLine(50, "C:\\b.pdf")});
  TitleIndexCache cache;
  const std::shared_ptr<const TitleIndex> first = cache.indexOf(list.lines());
  EXPECT_TRUE(first->lines().isSharedWith(list.lines()));
  EXPECT_EQ(cache.indexOf(list.lines()), first);
  EXPECT_EQ(cache.indexOf(QStringList(list.lines())), first);  // a copy shares the lines

  // Each change of the list, even to equal lines or one in place, gives a new index.
  const auto changedIndex = [&] {
    const std::shared_ptr<const TitleIndex> index = cache.indexOf(list.lines());
    EXPECT_TRUE(index->lines().isSharedWith(list.lines()));
    return index;
  };
  list.Add(titleLine(90, "C:\\c.pdf"));
  const std::shared_ptr<const TitleIndex> added = changedIndex();
  EXPECT_NE(added, first);
  EXPECT_EQ(added->pathAt(91), "C:\\c.pdf");
  EXPECT_EQ(first->pathAt(91), "C:\\b.pdf");  // who still holds the old index keeps its answers
  list.setStrings(2, titleLine(90, "C:\\d.pdf"));
  EXPECT_EQ(changedIndex()->pathAt(91), "C:\\d.pdf");
  list.setText(list.Text());
  EXPECT_EQ(changedIndex()->pathAt(91), "C:\\d.pdf");
  list.Delete(2);
  EXPECT_EQ(changedIndex()->pathAt(91), "C:\\b.pdf");
  list.Clear();
  EXPECT_EQ(changedIndex()->pathAt(91), QString());
  list.Add(titleLine(3, "C:\\e.pdf"));
  EXPECT_EQ(changedIndex()->pathAt(91), "C:\\e.pdf");
}

TEST(TitleLookupOfARun, ReadsTheFileOncePerRunAndLeavesItInTheList) {
  testing_support::TempFolder folder;
  const QString file = folder.windowsPath("Akten_Utf8_TitelPositionen.txt");
  WriteToStream(titleLine(3, "C:\\a.pdf") + "\r\n" + titleLine(50, "C:\\b.pdf") + "\r\n", file,
                65001);
  TitleLookup lookup(mainModuleState().TitlePositionsList);
  EXPECT_EQ(lookup.pathAt(file, 10), "C:\\a.pdf");
  ASSERT_TRUE(mainModuleState().TitlePositionsList);
  EXPECT_EQ(mainModuleState().TitlePositionsList->lines().size(), 2);
  // The run keeps what it read, even when the file changes meanwhile.
  WriteToStream(titleLine(3, "C:\\neu.pdf") + "\r\n", file, 65001);
  EXPECT_EQ(lookup.pathAt(file, 60), "C:\\b.pdf");
  // Another kind's file, missing: an empty list and no path.
  EXPECT_EQ(lookup.pathAt(folder.windowsPath("Akten_Ansi_TitelPositionen.txt"), 10), QString());
  EXPECT_EQ(mainModuleState().TitlePositionsList->lines().size(), 0);
}
