// The hit line reader against the viewer's own line selection, on files the viewer holds
// whole, and on a file far larger than the viewer's window.
#include "engine/HitLines.h"

#include <gtest/gtest.h>

#include <QFile>
#include <random>

#include "platform/classlib/Dialogs.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"
#include "viewer/BinHexModel.h"

using namespace hitlines;

namespace {

QByteArray randomText(std::mt19937& random, int size) {
  // Mostly letters, some line breaks, long stretches without one, and any byte now and then.
  QByteArray bytes;
  std::uniform_int_distribution<int> kind(0, 99), letter('a', 'z'), any(0, 255);
  const bool longLines = kind(random) < 30;
  while (bytes.size() < size) {
    const int k = kind(random);
    if (k < (longLines ? 0 : 6))
      bytes += '\n';
    else if (k < (longLines ? 1 : 9))
      bytes += '\r';
    else if (k < 12)
      bytes += char(any(random));
    else
      bytes += char(letter(random));
  }
  return bytes;
}

}  // namespace

TEST(HitLineReader, SelectsWhatTheViewerSelects) {
  testing_support::TempFolder folder;
  platform::DialogScript dialogs;
  std::mt19937 random(5);
  for (int round = 0; round < 60; ++round) {
    const bool wide = round % 2 == 1;
    QByteArray bytes = randomText(random, std::uniform_int_distribution<int>(1, 12000)(random));
    if (wide && round % 4 == 3) bytes.prepend("\xFE\xFF");  // big-endian mark
    const QString name = folder.windowsPath(QString("f%1.txt").arg(round));
    QFile file(folder.hostPath(QString("f%1.txt").arg(round)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    BinHexModel viewer;
    viewer.SetPaintPicture(false);
    viewer.SetMode(wide ? vbmodeUnicode : vbmodeText);
    ASSERT_TRUE(viewer.OpenFile(name, true));
    HitLineReader reader;
    ASSERT_TRUE(reader.open(name, wide ? 2 : 1));
    for (int n = 0; n < 40; ++n) {
      const int64_t offset = std::uniform_int_distribution<int64_t>(0, bytes.size() - 1)(random);
      if (offset > viewer.LastPos()) continue;
      viewer.SelectLineAt(false, offset);
      if (wide)
        ASSERT_EQ(reader.lineWide(offset), viewer.GetSelectedTextWide())
            << "round " << round << " offset " << offset;
      else
        ASSERT_EQ(reader.lineBytes(offset), viewer.GetSelectedText())
            << "round " << round << " offset " << offset;
    }
  }
  EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST(HitLineReader, ReadsAroundAnyOffsetAndNothingPastTheEnd) {
  testing_support::TempFolder folder;
  QFile file(folder.hostPath("gross.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const QByteArray filler = QByteArray("Zeile ohne Treffer\r\n").repeated(300000);  // 6 MB
  file.write(filler + "die Zeile mit dem Treffer\r\nletzte");
  file.close();
  HitLineReader reader;
  ASSERT_TRUE(reader.open(folder.windowsPath("gross.txt"), 1));
  int64_t start = -1;
  EXPECT_EQ(reader.lineBytes(filler.size() + 10, &start), "die Zeile mit dem Treffer");
  EXPECT_EQ(start, filler.size());
  EXPECT_EQ(reader.lineBytes(1000), "Zeile ohne Treffer");
  EXPECT_EQ(reader.lineBytes(filler.size() + 27 + 5), "letzte");
  EXPECT_EQ(reader.lineBytes(filler.size() + 27 + 6), "");  // past the end
  // At a break the line before it is taken with the break.
  EXPECT_EQ(reader.lineBytes(filler.size() + 25), "die Zeile mit dem Treffer\r");
  // A line longer than 2048 characters each way is cut there.
  QFile longFile(folder.hostPath("lang.txt"));
  ASSERT_TRUE(longFile.open(QIODevice::WriteOnly));
  longFile.write(QByteArray(10000, 'x'));
  longFile.close();
  ASSERT_TRUE(reader.open(folder.windowsPath("lang.txt"), 1));
  EXPECT_EQ(reader.lineBytes(5000).size(), 2048 * 2 + 1);
  // The file shrinks after it was opened: what is left is read, the rest is no line.
  ASSERT_TRUE(reader.open(folder.windowsPath("lang.txt"), 1));
  ASSERT_TRUE(longFile.resize(100));
  EXPECT_EQ(reader.lineBytes(9000), "");
  EXPECT_EQ(reader.lineBytes(50).size(), 100);
}

TEST(HitLineReader, LinesAt300MegabytesAndBeyondTwoGigabytes) {
  // A sparse file: the lines stand far into it, everything before them reads as zero bytes.
  testing_support::TempFolder folder;
  QFile file(folder.hostPath("weit.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const int64_t at300MB = int64_t(300) << 20, beyond2GiB = (int64_t(5) << 30) / 2;
  for (const int64_t offset : {at300MB, beyond2GiB}) {
    ASSERT_TRUE(file.seek(offset - 2));
    file.write("\r\nZeile bei " + QByteArray::number(offset) + "\r\n");
  }
  file.close();
  HitLineReader reader;
  ASSERT_TRUE(reader.open(folder.windowsPath("weit.txt"), 1));
  for (const int64_t offset : {at300MB, beyond2GiB}) {
    int64_t start = -1;
    EXPECT_EQ(reader.lineBytes(offset + 7, &start), "Zeile bei " + QByteArray::number(offset));
    EXPECT_EQ(start, offset);
  }
}
