// The compact records of a walk, which the builder lists from: the same list, byte for byte,
// as the reader's full entries give, over volumes of folders, parents that loop or are
// missing, extension records, DOS and missing names, and names that hold ":", "\", "$",
// umlauts and characters outside the basic plane.
#include <gtest/gtest.h>

#include <functional>

#include "filelist/DriveFileList.h"
#include "filelist/DriveRecords.h"
#include "tests/filelist/FakeVolume.h"

using fake_volume::FakeVolume;
using fake_volume::RecordBuilder;

namespace {

// Offers every index with the given drive letter, then finishes the list. Its UTF-8 lines are
// written with a flush size of 64 bytes, so a long list reaches the callback in many pieces, and
// those pieces are joined here.
QByteArray listBytes(filelist::SortedPathList& list, int count, QChar letter) {
  for (int i = 0; i < count; ++i) list.offer(letter, i);
  list.finish();
  QByteArray bytes;
  list.writeUtf8Lines(64,
                      [&](const char* data, size_t size) { bytes.append(data, qsizetype(size)); });
  return bytes;
}

// The list of the reader's entries (FullPath) and that of the compact records.
std::pair<QByteArray, QByteArray> bothLists(FakeVolume& volume) {
  // The reader's path has four steps in this order: scan the MFT into full entries, build their
  // full paths, strip the name prefixes, and only then sort them into a list.
  filelist::TNTFSVolume reader("E", volume);
  filelist::TFileIDs entries;
  reader.ScanMft(entries, {});
  reader.BuildFullPaths(entries, {});
  filelist::TNTFSVolume::StripNamePrefixes(entries);
  filelist::SortedPathList full(entries);
  const QByteArray fromEntries = listBytes(full, entries.Count(), 'E');

  // A second volume object over the same fake volume feeds the compact records, which build their
  // paths themselves.
  filelist::TNTFSVolume walker("E", volume);
  filelist::DriveRecords records;
  records.Scan(walker, {});
  records.BuildFullPaths({});
  // The two lists must hold the same records at the same indices, because offer takes indices.
  // Bounding the loop by the smaller count keeps it inside both lists when the counts differ.
  EXPECT_EQ(records.Count(), entries.Count());
  for (int i = 0; i < std::min(records.Count(), entries.Count()); ++i)
    EXPECT_EQ(records.recordNumber(i), entries.Items[size_t(i)].RecordNumber);
  filelist::SortedPathList compact(records);
  return {fromEntries, listBytes(compact, records.Count(), 'E')};
}

// Record 0 ($MFT), record 5 (the root ".", whose parent is itself) and record 11 ($Extend) give no
// lines, so the line counts in the cases below leave them out.
FakeVolume volumeWithMetafiles() {
  FakeVolume v;
  v.records[0] = RecordBuilder().fileName(5, "$MFT").nonResidentData(65536, 65536).end();
  v.records[5] = RecordBuilder().directory().fileName(5, ".").end();
  v.records[11] = RecordBuilder().directory().fileName(5, "$Extend").end();
  return v;
}

struct VolumeCase {
  const char* what;
  std::function<void(FakeVolume&)> fill;
  // Counted as CRLF pairs in the written bytes.
  int lines;  // lines the list holds
};

class CompactRecords : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(CompactRecords, GiveTheListOfTheFullEntries) {
  FakeVolume v = volumeWithMetafiles();
  GetParam().fill(v);
  const auto [fromEntries, fromRecords] = bothLists(v);
  EXPECT_EQ(fromRecords, fromEntries);
  EXPECT_EQ(fromRecords.count("\r\n"), GetParam().lines) << fromRecords.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompactRecords,
    ::testing::Values(
        VolumeCase{"folders in folders, files at the root and a folder of the same name elsewhere",
                   [](FakeVolume& v) {
                     // Six files in all, but wurzel.txt and Wurzel.TXT at the root are equal
                     // without regard to case, so the list keeps 6 - 1 = 5 lines. The b.pdf files
                     // stay apart because one is under \Daten\Jahr and the other under \Jahr.
                     v.records[20] = RecordBuilder().directory().fileName(5, "Daten").end();
                     v.records[21] = RecordBuilder().directory().fileName(20, "Jahr").end();
                     v.records[22] = RecordBuilder().directory().fileName(5, "Jahr").end();
                     v.records[30] = RecordBuilder().fileName(21, "b.pdf").end();
                     v.records[31] = RecordBuilder().fileName(22, "b.pdf").end();
                     v.records[32] = RecordBuilder().fileName(21, "a.pdf").end();
                     v.records[33] = RecordBuilder().fileName(5, "wurzel.txt").end();
                     v.records[34] = RecordBuilder().fileName(20, "c.pdf").end();
                     v.records[35] = RecordBuilder().fileName(5, "Wurzel.TXT").end();
                   },
                   5},
        VolumeCase{"parents that loop, point to themselves or are missing",
                   [](FakeVolume& v) {
                     // Of the five files here, only two give lines. The files in the loop between
                     // records 60 and 61, under the folder that is its own parent, under the
                     // missing record 999 and under another file are where the two ways of
                     // building paths are most likely to differ.
                     v.records[60] = RecordBuilder().directory().fileName(61, "A").end();
                     v.records[61] = RecordBuilder().directory().fileName(60, "B").end();
                     v.records[62] = RecordBuilder().fileName(60, "in der Schleife.pdf").end();
                     v.records[63] = RecordBuilder().directory().fileName(63, "selbst").end();
                     v.records[64] = RecordBuilder().fileName(63, "unter selbst.pdf").end();
                     v.records[70] = RecordBuilder().fileName(999, "verwaist.pdf").end();
                     v.records[71] = RecordBuilder().directory().fileName(5, "gut").end();
                     v.records[72] = RecordBuilder().fileName(71, "da.pdf").end();
                     v.records[73] = RecordBuilder().fileName(72, "unter einer Datei").end();
                   },
                   2},
        VolumeCase{"extension records, DOS names, records without a name",
                   [](FakeVolume& v) {
                     // Record 51 only adds data to record 50 through its base reference. Record 52
                     // has both a DOS name (namespace 2) and a long name (namespace 1), and
                     // records 54 and 55 have no usable name.
                     v.records[50] = RecordBuilder().fileName(5, "viel.pdf").end();
                     v.records[51] = RecordBuilder().base(50).nonResidentData(8192, 777).end();
                     v.records[52] = RecordBuilder()
                                         .fileName(5, "LANGER~1.PDF", 2)
                                         .fileName(5, "Langer Name.pdf", 1)
                                         .end();
                     v.records[53] = RecordBuilder().fileName(5, "NURDOS.PDF", 2).end();
                     v.records[54] = RecordBuilder().residentData(5).end();
                     v.records[55] = RecordBuilder().fileName(5, "").end();
                   },
                   4},
        VolumeCase{"names with colons, backslashes, dollars, line breaks and wide characters",
                   [](FakeVolume& v) {
                     // Colons and backslashes inside names, a $-name below the root and a $-folder
                     // at the root, two-byte and surrogate-pair characters, CR, LF and a NUL
                     // character all have to give the same bytes by both ways.
                     v.records[20] = RecordBuilder().directory().fileName(5, "x:").end();
                     v.records[21] = RecordBuilder().fileName(20, "$y.pdf").end();
                     v.records[22] = RecordBuilder().fileName(20, "a:b.pdf").end();
                     v.records[23] = RecordBuilder().fileName(20, "c\\d.pdf").end();
                     v.records[24] = RecordBuilder().directory().fileName(5, "$Papierkorb").end();
                     v.records[25] = RecordBuilder().fileName(24, "weg.pdf").end();
                     v.records[26] = RecordBuilder().fileName(5, u"Übersicht ß.pdf"_qs).end();
                     v.records[27] =
                         RecordBuilder().fileName(5, u"\U0001F600 Gesicht.pdf"_qs).end();
                     v.records[28] = RecordBuilder().fileName(20, "Zeile\nUmbruch.pdf").end();
                     v.records[29] = RecordBuilder().directory().fileName(5, "Ordner\r").end();
                     v.records[30] = RecordBuilder().fileName(29, "innen.pdf").end();
                     v.records[31] = RecordBuilder().fileName(5, QString(QChar(0)) + "null").end();
                   },
                   5}),
    [](const auto& info) {
      // Only letters and digits of the description are kept, so it becomes a valid test name.
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        if (isalnum(uchar(*p))) name += *p;
      return name;
    });

// A folder of many files and many folders: the folder's path put together once is reused, and
// the list stays the same as the full entries give.
TEST(CompactRecords, ManyFoldersAndFiles) {
  FakeVolume v = volumeWithMetafiles();
  uint64_t next = 16;
  std::vector<uint64_t> folders{5};
  for (int f = 0; f < 60; ++f) {
    // f * 7 modulo the number of folders so far spreads the new folders over different depths. For
    // example, f = 1 picks folders[7 % 2] = record 16, and f = 2 picks folders[14 % 3] = record
    // 37.
    const uint64_t parent = folders[size_t(f * 7) % folders.size()];
    v.records[next] =
        RecordBuilder().directory().fileName(parent, QString("Ordner %1").arg(f)).end();
    folders.push_back(next++);
    // The files are numbered from 19 down to 0, so their record order differs from the order of
    // the sorted list.
    for (int i = 0; i < 20; ++i)
      v.records[next++] =
          RecordBuilder()
              .fileName(folders.back(), QString("Datei %1 %2.pdf").arg(f).arg(19 - i))
              .end();
  }
  const auto [fromEntries, fromRecords] = bothLists(v);
  EXPECT_EQ(fromRecords, fromEntries);
  // 60 folders × 20 files = 1200 lines; the folders themselves give none.
  EXPECT_EQ(fromRecords.count("\r\n"), 1200);
}

}  // namespace
