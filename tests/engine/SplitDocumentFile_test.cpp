// Cutting a document into the pieces of a sorted-list run: sizes and numbers of the pieces,
// their bytes unchanged, 64-bit sizes, and the errors of a missing document or temp folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "engine/SplitDocumentFile.h"
#include "platform/classlib/ClassLib.h"
#include "tests/support/TempFolder.h"

namespace {

struct SplitCase {
  int64_t size;
  std::vector<int64_t> pieces;
};
class SplitSizes : public ::testing::TestWithParam<SplitCase> {};

// A sparse document with a few marked bytes (at the start, around each cut, at the end):
// the pieces hold exactly the document's bytes in order.
TEST_P(SplitSizes, PiecesOfTwentyMillionBytes) {
  testing_support::TempFolder tmp;
  ASSERT_TRUE(QDir().mkpath(tmp.hostPath("Datenbank/Temp")));
  const SplitCase& c = GetParam();
  QFile document(tmp.hostPath("DB_UTF8Dokument.txt"));
  ASSERT_TRUE(document.open(QIODevice::WriteOnly));
  ASSERT_TRUE(document.resize(c.size));
  std::vector<int64_t> marks = {0, c.size - 1};
  for (int64_t cut = 20000000; cut < c.size; cut += 20000000)
    marks.insert(marks.end(), {cut - 1, cut});
  for (const int64_t at : marks) {
    document.seek(at);
    document.putChar(char('A' + at % 26));
  }
  document.close();

  EXPECT_EQ(SplitDocumentFile(tmp.windowsPath("DB_UTF8Dokument.txt"), 20000000, tmp.windowsPath()),
            int(c.pieces.size()));
  QStringList expectedNames;
  for (size_t i = 0; i < c.pieces.size(); ++i)
    expectedNames << QString("SplitDokument%1.txt").arg(i + 1, 3, 10, QChar('0'));
  EXPECT_EQ(QDir(tmp.hostPath("Datenbank/Temp")).entryList(QDir::Files | QDir::Hidden),
            expectedNames);
  for (size_t i = 0; i < c.pieces.size(); ++i) {
    QFile piece(tmp.hostPath("Datenbank/Temp/" + expectedNames[qsizetype(i)]));
    EXPECT_EQ(piece.size(), c.pieces[i]) << i;
    ASSERT_TRUE(piece.open(QIODevice::ReadOnly));
    for (const int64_t at : marks) {
      const int64_t offset = at - int64_t(i) * 20000000;
      if (offset < 0 || offset >= c.pieces[i]) continue;
      piece.seek(offset);
      char got = 0;
      piece.getChar(&got);
      EXPECT_EQ(got, char('A' + at % 26)) << "piece " << i + 1 << " offset " << offset;
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Sizes, SplitSizes,
                         ::testing::Values(SplitCase{45000000, {20000000, 20000000, 5000000}},
                                           SplitCase{40000000, {20000000, 20000000}},
                                           SplitCase{4, {4}}));

TEST(SplitDocumentFile, CountsInSixtyFourBits) {
  EXPECT_EQ(SplitPieceCount(0, 20000000), 1);
  EXPECT_EQ(SplitPieceCount(1, 20000000), 1);
  EXPECT_EQ(SplitPieceCount(20000001, 20000000), 2);
  EXPECT_EQ(SplitPieceCount(int64_t(1) << 31, 20000000), 108);
  EXPECT_EQ(SplitPieceCount(int64_t(5) << 30, 20000000), 269);
}

TEST(SplitDocumentFile, EmptyDocumentGivesOneEmptyPiece) {
  testing_support::TempFolder tmp;
  QFile(tmp.hostPath("d.txt")).open(QIODevice::WriteOnly);
  ASSERT_TRUE(QDir().mkpath(tmp.hostPath("Datenbank/Temp")));
  EXPECT_EQ(SplitDocumentFile(tmp.windowsPath("d.txt"), 20000000, tmp.windowsPath()), 1);
  EXPECT_EQ(QFile(tmp.hostPath("Datenbank/Temp/SplitDokument001.txt")).size(), 0);
}

TEST(SplitDocumentFile, ErrorsNameTheFile) {
  testing_support::TempFolder tmp;
  try {
    SplitDocumentFile(tmp.windowsPath("fehlt.txt"), 20000000, tmp.windowsPath());
    ADD_FAILURE() << "no error";
  } catch (const platform::VclError& error) {
    EXPECT_EQ(error.message(),
              "Datei " + tmp.windowsPath("fehlt.txt") + " kann nicht geöffnet werden");
  }
  QFile document(tmp.hostPath("d.txt"));
  ASSERT_TRUE(document.open(QIODevice::WriteOnly));
  document.write("abc");
  document.close();
  try {
    SplitDocumentFile(tmp.windowsPath("d.txt"), 20000000, tmp.windowsPath());
    ADD_FAILURE() << "no error";
  } catch (const platform::VclError& error) {
    EXPECT_EQ(error.message(), "Datei " + tmp.windowsPath("Datenbank\\Temp\\SplitDokument001.txt") +
                                   " kann nicht erstellt werden");
  }
}

}  // namespace
