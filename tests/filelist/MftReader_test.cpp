// The master-file-table reader on records the test builds: kinds, names, parents, sizes,
// extension records, the two control-code calls per record, and records that lie.
#include <gtest/gtest.h>

#include "filelist/MftReader.h"
#include "platform/classlib/Dialogs.h"
#include "tests/filelist/FakeVolume.h"

using fake_volume::FakeVolume;
using fake_volume::RecordBuilder;
using filelist::TFileID;
using filelist::TFileIDs;
using filelist::TNTFSVolume;

namespace {

// A volume with the metafiles every NTFS volume has: $MFT, the root (5, ".") and $Extend (11).
FakeVolume volumeWithMetafiles(uint32_t recordSize = 1024) {
  FakeVolume v;
  v.recordSize = recordSize;
  // Record 0 gets parent 5 and 65536 bytes allocated and used; the first size argument is the
  // allocated one, as test 45 shows with 8192 allocated and 5000 used. Together with the root and
  // $Extend, every volume here starts with these three entries.
  v.records[0] = RecordBuilder(recordSize).fileName(5, "$MFT").nonResidentData(65536, 65536).end();
  v.records[5] = RecordBuilder(recordSize).directory().fileName(5, ".").end();
  v.records[11] = RecordBuilder(recordSize).directory().fileName(5, "$Extend").end();
  return v;
}

// The reader runs in three steps: scan the table, then build the full paths, then strip the name
// prefixes. After that, Name is bare ("a.pdf") while FullPath keeps a backslash before each part
// ("\\Daten\\Bericht.pdf").
TFileIDs scan(FakeVolume& volume) {
  TNTFSVolume reader("E", volume);
  TFileIDs list;
  reader.ScanMft(list, {});
  reader.BuildFullPaths(list, {});
  TNTFSVolume::StripNamePrefixes(list);
  return list;
}

// Returns nullptr when the record was not listed. Otherwise it returns a pointer into the list,
// which stays valid only while that list is alive and unchanged.
const TFileID* entry(const TFileIDs& list, uint64_t record) {
  const int i = TNTFSVolume::FindFileIDByRecord(list, int64_t(record));
  return i < 0 ? nullptr : &list.Items[size_t(i)];
}

TEST(MftReader, KindsNamesPathsInAscendingOrderWithTwoCallsPerRecord) {
  FakeVolume v = volumeWithMetafiles();
  // The times land in CreationTime, ModificationTime and LastAccessTime in that order, and 0x20
  // lands in Attributes. Resident data of 12 bytes gives both DataSize and AllocatedSize 12.
  v.records[40] = RecordBuilder()
                      .standardInformation(100, 200, 300, 0x20)
                      .fileName(5, "a.pdf")
                      .residentData(12)
                      .end();
  v.records[41] = RecordBuilder().directory().fileName(5, "Daten").end();
  // The file-name attribute carries namespace 1 and its own sizes; the checks below expect the
  // non-resident data's 8192 allocated and 5000 used.
  v.records[45] =
      RecordBuilder().fileName(41, "Bericht.pdf", 1, 8192, 5000).nonResidentData(8192, 5000).end();
  const TFileIDs list = scan(v);
  // Six entries: records 0, 5, 11, 40, 41 and 45. The free gaps are 1-4, 6-10, 12-39 and 42-44,
  // which gives 1 + 12 + 4 = 17 calls.
  ASSERT_EQ(list.Count(), 6);
  // The last-record query, a peek and a parse per record, and one peek into each of the four
  // gaps of free records, which answers the next record below.
  EXPECT_EQ(v.counters.recordCalls, 1 + 2 * 6 + 4);
  for (int i = 1; i < list.Count(); ++i)
    EXPECT_LT(list.Items[size_t(i - 1)].RecordNumber, list.Items[size_t(i)].RecordNumber);
  EXPECT_EQ(entry(list, 5)->FullPath, "\\.");
  // Records 0 and 5 are kind 4, $Extend at 11 is kind 6, an ordinary folder is kind 2 with
  // DataSize 0, and a file is kind 1.
  EXPECT_EQ(entry(list, 5)->FileKind, 4);
  EXPECT_EQ(entry(list, 0)->FileKind, 4);
  EXPECT_EQ(entry(list, 11)->FileKind, 6);
  EXPECT_EQ(entry(list, 41)->FileKind, 2);
  EXPECT_EQ(entry(list, 41)->DataSize, 0u);
  const TFileID& a = *entry(list, 40);
  EXPECT_EQ(a.FileKind, 1);
  EXPECT_EQ(a.Name, "a.pdf");
  EXPECT_EQ(a.FullPath, "\\a.pdf");
  EXPECT_EQ(a.ParentRecordNumber, 5u);
  EXPECT_EQ(a.CreationTime, 100);
  EXPECT_EQ(a.ModificationTime, 200);
  EXPECT_EQ(a.LastAccessTime, 300);
  EXPECT_EQ(a.Attributes, 0x20u);
  EXPECT_EQ(a.DataSize, 12u);
  EXPECT_EQ(a.AllocatedSize, 12u);
  const TFileID& b = *entry(list, 45);
  EXPECT_EQ(b.FullPath, "\\Daten\\Bericht.pdf");
  EXPECT_EQ(b.ParentRecordNumber, 41u);  // the sequence number of the reference is dropped
  EXPECT_EQ(b.DataSize, 5000u);
  EXPECT_EQ(b.AllocatedSize, 8192u);
}

// Here the record size is 4096, so the reader must read past the first 1024 bytes for attributes.
TEST(MftReader, RecordsOf4096Bytes) {
  FakeVolume v = volumeWithMetafiles(4096);
  // The name lies beyond the first 1024 bytes of the record.
  v.records[30] = RecordBuilder(4096)
                      .raw([] {
                        // A padding attribute: the type goes in its first four bytes and the
                        // length in the next four. The length equals the vector's size, so
                        // stepping by it lands exactly on the file-name attribute.
                        std::vector<uint8_t> filler(1504, 0);
                        const uint32_t type = 0x40, length = 1504;  // an object id, as padding
                        std::memcpy(filler.data(), &type, 4);
                        std::memcpy(filler.data() + 4, &length, 4);
                        return filler;
                      }())
                      .fileName(5, "weit.pdf")
                      .residentData(300)
                      .end();
  const TFileIDs list = scan(v);
  ASSERT_NE(entry(list, 30), nullptr);
  EXPECT_EQ(entry(list, 30)->Name, "weit.pdf");
  EXPECT_EQ(entry(list, 30)->DataSize, 300u);
}

TEST(MftReader, LongNameWinsOverDosNameAndTheLastNameWins) {
  FakeVolume v = volumeWithMetafiles();
  v.records[20] = RecordBuilder().directory().fileName(5, "eins").end();
  v.records[21] = RecordBuilder().directory().fileName(5, "zwei").end();
  // The DOS name (namespace 2) comes first here and second in record 31. The long name (namespace
  // 1) is kept either way.
  v.records[30] =
      RecordBuilder().fileName(5, "LANGER~1.PDF", 2).fileName(5, "Langer Name.pdf", 1).end();
  v.records[31] =
      RecordBuilder().fileName(5, "Langer Name 2.pdf", 1).fileName(5, "LANGER~2.PDF", 2).end();
  // Two namespace-0 names with different parents: the second one decides both the name and the
  // parent, 21.
  v.records[32] = RecordBuilder().fileName(20, "link1.pdf", 0).fileName(21, "link2.pdf", 0).end();
  v.records[33] = RecordBuilder().fileName(5, "NURDOS.PDF", 2).end();
  const TFileIDs list = scan(v);
  EXPECT_EQ(entry(list, 30)->Name, "Langer Name.pdf");
  EXPECT_EQ(entry(list, 31)->Name, "Langer Name 2.pdf");
  EXPECT_EQ(entry(list, 32)->FullPath, "\\zwei\\link2.pdf");
  EXPECT_EQ(entry(list, 32)->ParentRecordNumber, 21u);
  // Only a DOS name (never on a consistent volume): listed by it.
  EXPECT_EQ(entry(list, 33)->FullPath, "\\NURDOS.PDF");
}

TEST(MftReader, RecordWithoutFileNameIsNamedByItsNumberAtTheRoot) {
  FakeVolume v = volumeWithMetafiles();
  // There is no file-name attribute, so the reader invents the name "$### ID=77 ###" and places
  // the entry under the root, 5.
  v.records[77] = RecordBuilder().standardInformation(1, 2, 3, 0).residentData(5).end();
  const TFileIDs list = scan(v);
  const TFileID* e = entry(list, 77);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Name, "$### ID=77 ###");
  EXPECT_EQ(e->FullPath, "\\$### ID=77 ###");
  EXPECT_EQ(e->ParentRecordNumber, 5u);
}

TEST(MftReader, ExtensionRecordGetsTheBaseNameAndItsOwnSizes) {
  FakeVolume v = volumeWithMetafiles();
  // This is the base record, with 1000 bytes used, and it keeps that size even though its
  // extension reports 777.
  v.records[50] =
      RecordBuilder().fileName(5, "viel.pdf", 1, 4096, 1000).nonResidentData(4096, 1000).end();
  // The base reference carries sequence number 1 in bits 48 and up. BaseRecordNumber drops it and
  // ends up as 50.
  v.records[51] = RecordBuilder().base(50 | (uint64_t(1) << 48)).nonResidentData(8192, 777).end();
  const TFileIDs list = scan(v);
  // Peek and parse per record, three gaps, and the extension record's own sizes.
  EXPECT_EQ(v.counters.recordCalls, 1 + 2 * 5 + 3 + 1);
  const TFileID* ext = entry(list, 51);
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->BaseRecordNumber, 50u);
  EXPECT_EQ(ext->Name, "viel.pdf");
  EXPECT_EQ(ext->FullPath, "\\viel.pdf");
  EXPECT_EQ(ext->FileKind, 1);
  EXPECT_EQ(ext->DataSize, 777u);
  EXPECT_EQ(ext->AllocatedSize, 8192u);
  EXPECT_EQ(entry(list, 50)->DataSize, 1000u);
  EXPECT_EQ(entry(list, 50)->BaseRecordNumber, 50u);
}

// Records that lie: what the reader makes of each.
struct LyingRecord {
  // Describes the case and, with its letters and digits only, becomes the test's name.
  const char* what;
  std::vector<uint8_t> record;
  // Whether record 100 appears in the list at all.
  bool listed;
  QString name;  // when listed
};

class LyingRecords : public ::testing::TestWithParam<LyingRecord> {};

TEST_P(LyingRecords, AreListedAsFarAsTheyCanBeRead) {
  // Records 60-62 test base chains alongside each lying record. Record 200 shows that one bad
  // record does not stop the walk.
  FakeVolume v = volumeWithMetafiles();
  v.records[60] = RecordBuilder().base(61).fileName(5, "a").end();  // base chain 60 -> 61 -> 62
  v.records[61] = RecordBuilder().base(62).fileName(5, "b").end();
  v.records[62] = RecordBuilder().fileName(5, "c").end();
  v.records[100] = GetParam().record;
  v.records[200] = RecordBuilder().fileName(5, "danach.pdf").end();  // the walk goes on
  const TFileIDs list = scan(v);
  const TFileID* e = entry(list, 100);
  EXPECT_EQ(e != nullptr, GetParam().listed);
  if (e && GetParam().listed) {
    EXPECT_EQ(e->Name, GetParam().name);
  }
  EXPECT_NE(entry(list, 200), nullptr);
  EXPECT_NE(entry(list, 62), nullptr);
  EXPECT_EQ(entry(list, 60), nullptr) << "a base chain of two steps is damaged";
  EXPECT_NE(entry(list, 61), nullptr);  // one step: 61 names the base record 62
}

// The offset targets the name-length byte, at 0x40 of the file-name content. It assumes the
// builder's first attribute starts at 0x38 behind a 24-byte resident header. Setting 200 units
// where the attribute holds only "ok.pdf" makes the reader drop the name and list the record by
// its number.
std::vector<uint8_t> nameTooLong() {
  std::vector<uint8_t> r = RecordBuilder().fileName(5, "ok.pdf").end();
  r[0x38 + 24 + 0x40] = 200;  // more units than the attribute holds
  return r;
}

// Records that are not FILE, shorter than a header, based on a free record or on themselves, or
// whose attributes start at 1024 are left out. Damage after the header keeps any name read before
// it, and otherwise the number name is used.
INSTANTIATE_TEST_SUITE_P(
    Cases, LyingRecords,
    ::testing::Values(
        LyingRecord{"zero-length attribute ends the walk",
                    RecordBuilder()
                        .fileName(5, "vorher.pdf")
                        .attributeHeader(0x80, 0)
                        .fileName(5, "nachher.pdf")
                        .end(),
                    true, "vorher.pdf"},
        LyingRecord{"attribute past the record ends the walk",
                    RecordBuilder().fileName(5, "vorher.pdf").attributeHeader(0x30, 4000).end(),
                    true, "vorher.pdf"},
        LyingRecord{"first attribute past the record",
                    RecordBuilder().attributeHeader(0x30, 2000).end(), true, "$### ID=100 ###"},
        LyingRecord{"first-attribute offset of 1024", RecordBuilder().firstAttributeAt(1024).end(),
                    false, ""},
        LyingRecord{"first-attribute offset in the header",
                    RecordBuilder().firstAttributeAt(8).end(), true, "$### ID=100 ###"},
        LyingRecord{"not a FILE record", RecordBuilder().signature("BAAD").fileName(5, "x").end(),
                    false, ""},
        LyingRecord{"base reference to a free record",
                    RecordBuilder().base(99).fileName(5, "x").end(), false, ""},
        LyingRecord{"base reference to itself", RecordBuilder().base(100).fileName(5, "x").end(),
                    false, ""},
        LyingRecord{"name longer than its attribute", nameTooLong(), true, "$### ID=100 ###"},
        LyingRecord{"record of four bytes", std::vector<uint8_t>{'F', 'I', 'L', 'E'}, false, ""},
        LyingRecord{"empty record", std::vector<uint8_t>{}, false, ""}),
    [](const auto& info) {
      // Keeps only letters and digits, since the suite's test names must be made of those.
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        if (isalnum(uchar(*p))) name += *p;
      return name;
    });

TEST(MftReader, ParentsThatLoopOrAreMissingEndUnderANamelessRootFolder) {
  FakeVolume v = volumeWithMetafiles();
  // Records 60 and 61 are each other's parent, 62 lies inside that loop, and 63 is its own parent.
  // None of them can reach the root.
  v.records[60] = RecordBuilder().directory().fileName(61, "A").end();
  v.records[61] = RecordBuilder().directory().fileName(60, "B").end();
  v.records[62] = RecordBuilder().fileName(60, "in der Schleife.pdf").end();
  v.records[63] = RecordBuilder().directory().fileName(63, "selbst").end();
  // Parent 999 is never present, so the path starts with a folder named "$### ID=999 ###" directly
  // below the root.
  v.records[70] = RecordBuilder().fileName(999, "verwaist.pdf").end();
  v.records[71] = RecordBuilder().directory().fileName(5, "gut").end();
  v.records[72] = RecordBuilder().fileName(71, "da.pdf").end();
  const TFileIDs list = scan(v);
  for (uint64_t r : {60, 61, 62, 63})
    EXPECT_TRUE(entry(list, r)->FullPath.startsWith("\\$### ID="))
        << entry(list, r)->FullPath.toStdString();
  EXPECT_TRUE(entry(list, 62)->FullPath.endsWith("\\in der Schleife.pdf"));
  EXPECT_EQ(entry(list, 70)->FullPath, "\\$### ID=999 ###\\verwaist.pdf");
  // A sound chain next to the broken ones still resolves normally.
  EXPECT_EQ(entry(list, 72)->FullPath, "\\gut\\da.pdf");
}

TEST(MftReader, VolumesThatCannotBeReadGiveAnEmptyList) {
  {
    // The script collects the boxes shown while it exists. Both volumes below are refused without
    // showing any box.
    platform::DialogScript script;
    FakeVolume v = volumeWithMetafiles();
    v.fileSystem = "EXT4";
    EXPECT_EQ(scan(v).Count(), 0);
    v.fileSystem = "NTFS";
    v.hasDevice = false;
    EXPECT_EQ(scan(v).Count(), 0);
    EXPECT_TRUE(script.texts().isEmpty());
  }
  {
    // The first read fails: its error number in a box captioned "error".
    platform::DialogScript script;
    FakeVolume v = volumeWithMetafiles();
    // Every record read fails with 1392, and the text of the box shows exactly that number.
    v.failRecordsWithError = 1392;
    EXPECT_EQ(scan(v).Count(), 0);
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].caption, "error");
    EXPECT_EQ(script.shown()[0].text, "1392");
    // and the walk reads nothing after it.
    EXPECT_EQ(v.counters.recordCalls, 1);
  }
}

// The volume answers with a higher record than the one asked for. The walk must still end, with no
// more entries than the four records present.
TEST(MftReader, VolumeAnsweringHigherRecordsStillEnds) {
  FakeVolume v = volumeWithMetafiles();
  v.records[40] = RecordBuilder().fileName(5, "a.pdf").end();
  v.answerHigher = true;
  const TFileIDs list = scan(v);
  EXPECT_LE(list.Count(), 4);
}

// Returns the index of the entry with that record number, or -1 for an empty list, a number in a
// gap (12), one above the last (1000) or a negative one. The list is in ascending order, as the
// scan produces it.
TEST(MftReader, FindFileIDByRecord) {
  TFileIDs list;
  EXPECT_EQ(TNTFSVolume::FindFileIDByRecord(list, 5), -1);
  for (uint64_t r : {0, 5, 11, 40, 41, 90}) {
    TFileID e;
    e.RecordNumber = r;
    list.Items.push_back(e);
  }
  // Record 90 is the sixth entry, so its index is 5.
  EXPECT_EQ(TNTFSVolume::FindFileIDByRecord(list, 90), 5);
  EXPECT_EQ(TNTFSVolume::FindFileIDByRecord(list, 0), 0);
  EXPECT_EQ(TNTFSVolume::FindFileIDByRecord(list, 11), 2);
  EXPECT_EQ(TNTFSVolume::FindFileIDByRecord(list, 41), 4);
  EXPECT_EQ(TNTFSVolume::FindFileIDByRecord(list, 12), -1);
  EXPECT_EQ(TNTFSVolume::FindFileIDByRecord(list, 1000), -1);
  EXPECT_EQ(TNTFSVolume::FindFileIDByRecord(list, -1), -1);
}

}  // namespace
