// A table that claims far more than the volume holds: the volume access takes no more records
// than the boot sector's volume can carry and stops at a long run of in-use slots that are
// not FILE records; the reader then shows the error box of a failed first read, or ends the
// walk with what it read before. The cost is shown by the bytes read, not by a clock.
#include <gtest/gtest.h>

#include "filelist/MftReader.h"
#include "platform/classlib/Dialogs.h"
#include "platform/ntfs/NtfsVolume.h"
#include "tests/filelist/SparseNtfs.h"

namespace {

using sparse_ntfs::Layout;

constexpr int64_t kTiB = int64_t(1) << 40;
constexpr int64_t kMiB = int64_t(1) << 20;

struct TableCase {
  const char* what;
  int64_t bootBytes;       // the volume size the boot sector gives
  int64_t claimedRecords;  // in use, as the table's data and bitmap say
  int64_t lowFilesEnd;     // files at 16 to here, wiped slots above them
  bool highFiles;          // and files at 2112 to 2175
  bool errorBox;           // the first read fails
  int listed;              // files the walk lists
};

class HostileTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(HostileTables, CostWhatTheVolumeHoldsAndEndAsAFailedRead) {
  const TableCase& c = GetParam();
  Layout layout;
  layout.bootSectors = c.bootBytes / 512;
  layout.claimedRecords = c.claimedRecords;
  sparse_ntfs::layOutRecords(layout, 16, c.lowFilesEnd);
  if (c.highFiles) sparse_ntfs::layOutRecords(layout, 2112, 2176);

  // The records the table may claim: no more than the volume holds.
  int64_t bytesRead = 0;
  int error = 0;
  std::unique_ptr<platform::NtfsVolume> volume = platform::NtfsVolume::open(
      std::make_unique<sparse_ntfs::SparseSource>(layout, &bytesRead), &error);
  ASSERT_TRUE(volume) << error;
  const int64_t held = std::min(c.claimedRecords, c.bootBytes / sparse_ntfs::kRecordSize);
  ASSERT_EQ(volume->recordCount(), held);
  EXPECT_EQ(volume->volumeData().MftValidDataLength, held * sparse_ntfs::kRecordSize);
  volume.reset();

  platform::DialogScript script;
  sparse_ntfs::SparseVolumes volumes(layout);
  filelist::TNTFSVolume reader("E", volumes);
  filelist::TFileIDs list;
  reader.ScanMft(list, {});
  reader.BuildFullPaths(list, {});
  int listed = 0;
  for (const filelist::TFileID& entry : list.Items) listed += entry.FullPath.startsWith("\\f");
  EXPECT_EQ(listed, c.listed);
  if (c.errorBox) {
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].caption, "error");
    EXPECT_EQ(script.shown()[0].text, QString::number(platform::ERROR_FILE_CORRUPT));
    EXPECT_EQ(volumes.recordCalls, 1) << "the walk reads nothing after the first read";
  } else {
    EXPECT_TRUE(script.shown().isEmpty());
  }
  // Three opens (volume data, first read, walk), each reading the bitmap, and the records of
  // at most a long run beyond those listed: a few MB, whatever the table claims.
  const int64_t bitmap = (held + 7) / 8;
  EXPECT_LE(volumes.bytesRead, 3 * bitmap + 8 * kMiB);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileTables,
    ::testing::Values(TableCase{"sparse table of 2^30 records in use on a volume of 1 TiB", kTiB,
                                int64_t(1) << 30, 64, false, true, 0},
                      TableCase{"sparse table of 2^20 records in use on a volume of 1 TiB", kTiB,
                                int64_t(1) << 20, 64, false, true, 0},
                      TableCase{"table of 2^30 records on a volume of 64 MiB", 64 * kMiB,
                                int64_t(1) << 30, 64, false, true, 0},
                      TableCase{"long run of wiped slots above the files", kTiB, 2176, 64, false,
                                true, 0},
                      TableCase{"long run of wiped slots below the files the walk meets first",
                                kTiB, 2176, 64, true, false, 64},
                      TableCase{"wiped slots one short of a long run", kTiB, 2176, 2112 - 1023,
                                true, false, 2112 - 1023 - 16 + 64}),
    [](const auto& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        if (isalnum(uchar(*p))) name += *p;
      return name;
    });

}  // namespace
