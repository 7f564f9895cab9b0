#include "engine/TitleIndex.h"

#include <gtest/gtest.h>
#include "tests/support/QtPrinters.h"

#include <random>

#include "app/MainModuleState.h"
#include "common/Utf8ByteText.h"
#include "common/WriteToStream.h"
#include "engine/TitlePositions.h"
#include "platform/classlib/WideStringList.h"
#include "tests/support/TempFolder.h"

using namespace titleindex;

namespace {

// A title line as the scan writes it: offset, blank, the marker line (path UTF-8 twice).
QString titleLine(int64_t offset, const QString& path) {
  return QString::number(offset) + " #" + makeUtf8ByteText(makeUtf8ByteText(path));
}

// Lists of every shape the lookup may meet: ascending with equal offsets, lines without a
// path, without a blank, with a text that is no number, and out of order.
QStringList randomList(std::mt19937& random, bool shuffled) {
  std::uniform_int_distribution<int> count(0, 12), step(0, 3), kind(0, 9);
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
      default:
        lines.append(titleLine(offset, u"C:\\Ä\\Dok %1.pdf"_qs.arg(i)));
    }
  }
  if (shuffled) std::shuffle(lines.begin(), lines.end(), random);
  return lines;
}

}  // namespace

TEST(TitleIndex, AnswersAsThePerHitLookup) {
  std::mt19937 random(12);
  for (int round = 0; round < 3000; ++round) {
    const QStringList lines = randomList(random, round % 3 == 0);
    const TitleIndex index(lines);
    for (int64_t offset = -5; offset <= 400; offset += 5)
      ASSERT_EQ(index.pathAt(offset), lookupTitlePath(lines, offset))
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
