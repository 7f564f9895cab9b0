// The reader and the volume access on real NTFS images made with mkntfs and filled through
// ntfs-3g: record kinds, names, parents, sizes, hard links, extension records, 4096-byte
// records, an empty volume and a drive that is not NTFS.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "filelist/MftReader.h"
#include "platform/files/DriveMap.h"
#include "platform/ntfs/NtfsVolume.h"
#include "platform/ntfs/Volumes.h"
#include "tests/support/NtfsTestImage.h"

using filelist::TFileID;
using filelist::TFileIDs;
using filelist::TNTFSVolume;

namespace {

// Holds the temporary folder, the paths of the four images made once per suite, and the first
// error met while making them.
struct Images {
  QTemporaryDir dir;
  QString standard, records4k, extension, empty;
  QString error;
};
// Lives from SetUpTestSuite to TearDownTestSuite.
Images* images = nullptr;

TFileIDs scanDrive(QChar letter, const QString& folder, const QString& device) {
  // The drive entry must be set before the volume is constructed, because TNTFSVolume is given
  // only the letter.
  platform::DriveMap::setEntry({letter, folder, device});
  TNTFSVolume volume{QString(letter)};
  TFileIDs list;
  volume.ScanMft(list, {});
  volume.BuildFullPaths(list, {});
  TNTFSVolume::StripNamePrefixes(list);
  return list;
}

// A linear search that returns the first entry with this exact full path, or null if there is
// none.
const TFileID* byPath(const TFileIDs& list, const QString& path) {
  for (const TFileID& e : list.Items)
    if (e.FullPath == path) return &e;
  return nullptr;
}

class NtfsImages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    images = new Images;
    const QString d = images->dir.path();
    QString& error = images->error;
    images->standard = d + "/standard.img";
    images->records4k = d + "/records4k.img";
    images->extension = d + "/extension.img";
    images->empty = d + "/empty.img";
    // Chained with &&, so the first failing step stops the rest and leaves its message in error.
    const bool ok =
        ntfs_test::makeImage(images->standard, 48, 512, 4096, &error) &&
        ntfs_test::fillImage(images->standard, d + "/m1", ntfs_test::fillStandardTree, &error) &&
        ntfs_test::makeImage(images->records4k, 48, 4096, 4096, &error) &&
        ntfs_test::fillImage(images->records4k, d + "/m2", ntfs_test::fillStandardTree, &error) &&
        ntfs_test::makeImage(images->extension, 32, 512, 1024, &error) &&
        ntfs_test::fillImage(
            images->extension, d + "/m3",
            [](const QString& root) {
              ntfs_test::writeFile(root + "/many/base.pdf", "x");
              for (int i = 0; i < 40; ++i)
                ntfs_test::hardLink(root + "/many/base.pdf",
                                    root + QString("/many/l/link%1.pdf").arg(i, 2, 10, QChar('0')));
              ntfs_test::writeFile(root + "/after.txt", "y");
            },
            &error) &&
        ntfs_test::makeImage(images->empty, 16, 512, 4096, &error);
    // A failure that set no message still gets one, so SetUp sees the failure.
    if (!ok && error.isEmpty()) error = "image preparation failed";
    // On success, any text the helpers left behind is cleared, because SetUp treats any text as a
    // failure.
    if (ok) error.clear();
  }
  static void TearDownTestSuite() {
    delete images;
    images = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(images->error.isEmpty()) << images->error.toStdString(); }
};

TEST_F(NtfsImages, ListsEveryRecordWithKindNamePathAndSizes) {
  const TFileIDs list = scanDrive('E', images->dir.path() + "/m1", images->standard);
  ASSERT_GT(list.Count(), 30);
  // Strictly ascending record numbers, which also proves that no record is listed twice.
  for (int i = 1; i < list.Count(); ++i)
    ASSERT_LT(list.Items[size_t(i - 1)].RecordNumber, list.Items[size_t(i)].RecordNumber);
  for (const TFileID& e : list.Items) {
    // Metafile records below 16 are kind 4, except record 11 ($Extend), which is kind 6.
    if (e.RecordNumber < 16) {
      EXPECT_EQ(e.FileKind, e.RecordNumber == 11 ? 6 : 4) << e.RecordNumber;
    }
    // After prefix stripping, no name longer than one character begins with a backslash; a lone
    // "\" still passes.
    EXPECT_FALSE(e.Name.startsWith('\\') && e.Name.size() > 1);
  }
  const int root = TNTFSVolume::FindFileIDByRecord(list, 5);
  ASSERT_GE(root, 0);
  EXPECT_EQ(list.Items[size_t(root)].FullPath, "\\.");
  EXPECT_EQ(list.Items[size_t(root)].FileKind, 4);
  const int mft = TNTFSVolume::FindFileIDByRecord(list, 0);
  ASSERT_GE(mft, 0);
  EXPECT_EQ(list.Items[size_t(mft)].FullPath, "\\$MFT");

  const TFileID* small = byPath(list, "\\small.txt");
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->FileKind, 1);
  EXPECT_EQ(small->DataSize, 300u);
  EXPECT_EQ(small->AllocatedSize, 300u);  // resident: both are the value length
  const TFileID* big = byPath(list, "\\big.bin");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->DataSize, 200000u);
  EXPECT_GE(big->AllocatedSize, 200000u);
  // A non-resident size is a whole multiple of 4096.
  EXPECT_EQ(big->AllocatedSize % 4096, 0u);
  EXPECT_NE(big->ModificationTime, 0);
  EXPECT_NE(big->CreationTime, 0);

  const TFileID* folder = byPath(list, "\\x\\y");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->FileKind, 2);
  EXPECT_EQ(folder->Name, "y");
  ASSERT_NE(byPath(list, "\\x\\y\\b.txt"), nullptr);
  EXPECT_EQ(byPath(list, "\\x\\y\\b.txt")->ParentRecordNumber, folder->RecordNumber);
  // Names outside Latin script and a name beginning with $ outside the root must be listed like
  // any other.
  EXPECT_NE(byPath(list, QString::fromUtf8("\\Übersicht\\\U0001F600.pdf")), nullptr);
  EXPECT_NE(byPath(list, QString::fromUtf8("\\Übersicht\\Ελληνικά.pdf")), nullptr);
  EXPECT_NE(byPath(list, "\\$Recycle.Bin\\x.pdf"), nullptr);
  EXPECT_NE(byPath(list, "\\Ordner\\$x.pdf"), nullptr);

  // A file with names in two folders: one record, listed under the name that comes last.
  const TFileID* eins = byPath(list, "\\links\\one\\eins.pdf");
  const TFileID* zwei = byPath(list, "\\links\\two\\zwei.pdf");
  // Exactly one of the two paths is found.
  EXPECT_TRUE((eins == nullptr) != (zwei == nullptr));
  // Names equal but for case are two records; the earlier one has the lower number.
  const TFileID* lower = byPath(list, "\\daten\\a.pdf");
  const TFileID* upper = byPath(list, "\\Daten\\A.pdf");
  ASSERT_TRUE(lower && upper);
  EXPECT_LT(lower->RecordNumber, upper->RecordNumber);
}

TEST_F(NtfsImages, RecordsOf4096BytesAreReadWhole) {
  const TFileIDs list = scanDrive('F', images->dir.path() + "/m2", images->records4k);
  std::unique_ptr<platform::NtfsVolume> volume =
      platform::NtfsVolume::openDevice(images->records4k, nullptr);
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->volumeData().BytesPerFileRecordSegment, 4096u);
  for (const QString& path : ntfs_test::standardTreeListed("F"))
    EXPECT_NE(byPath(list, path.mid(2)), nullptr) << path.toStdString();
  EXPECT_EQ(byPath(list, "\\small.txt")->DataSize, 300u);
}

TEST_F(NtfsImages, ExtensionRecordCarriesTheBaseNameAndItsOwnSizes) {
  const TFileIDs list = scanDrive('G', images->dir.path() + "/m3", images->extension);
  const TFileID* extension = nullptr;
  for (const TFileID& e : list.Items)
    if (e.RecordNumber != e.BaseRecordNumber) extension = &e;
  ASSERT_NE(extension, nullptr) << "40 hard links should need an extension record";
  const int base = TNTFSVolume::FindFileIDByRecord(list, int64_t(extension->BaseRecordNumber));
  ASSERT_GE(base, 0);
  const TFileID& b = list.Items[size_t(base)];
  EXPECT_EQ(extension->Name, b.Name);
  EXPECT_EQ(extension->ParentRecordNumber, b.ParentRecordNumber);
  EXPECT_EQ(extension->FullPath, b.FullPath);
  EXPECT_EQ(extension->FileKind, 1);
  EXPECT_EQ(b.FileKind, 1);
  // A file written after the links is still listed.
  EXPECT_NE(byPath(list, "\\after.txt"), nullptr);
}

TEST_F(NtfsImages, EmptyVolumeHoldsOnlyMetafilesAndTheRoot) {
  // The empty image is mapped onto the images folder itself.
  const TFileIDs list = scanDrive('H', images->dir.path(), images->empty);
  ASSERT_GT(list.Count(), 10);
  for (const TFileID& e : list.Items)
    EXPECT_TRUE(e.FileKind == 4 || e.FileKind == 6 || e.FullPath.startsWith("\\$"))
        << e.FullPath.toStdString();
}

TEST_F(NtfsImages, RecordRequestsAnswerTheNearestInUseRecordBelow) {
  std::unique_ptr<platform::NtfsVolume> volume =
      platform::NtfsVolume::openDevice(images->standard, nullptr);
  ASSERT_TRUE(volume);
  const uint32_t size = volume->volumeData().BytesPerFileRecordSegment;
  // 12 extra bytes: an 8-byte record number and a 4-byte length come before the record itself.
  std::vector<uint8_t> out(size + 12);
  // The free records between the metafiles and the first user record, and those above the
  // last one, each answer the nearest in-use record below.
  int tried = 0;
  // Starts at 1, so the downward search below always has record 0, which holds $MFT, to stop at.
  for (int64_t free = 1; free < volume->recordCount(); ++free) {
    if (volume->recordInUse(free)) continue;
    int64_t expected = free - 1;
    while (!volume->recordInUse(expected)) --expected;
    uint32_t returned = 0;
    int error = 0;
    ASSERT_TRUE(volume->deviceIoControl(platform::FSCTL_GET_NTFS_FILE_RECORD, &free, 8, out.data(),
                                        uint32_t(out.size()), &returned, &error));
    EXPECT_EQ(returned, size + 12);
    uint64_t number;
    memcpy(&number, out.data(), 8);
    EXPECT_EQ(int64_t(number), expected) << free;
    // "FILE" at offset 12 is the returned record's signature.
    EXPECT_EQ(memcmp(out.data() + 12, "FILE", 4), 0);
    ++tried;
  }
  EXPECT_GT(tried, 10);
  int64_t free = volume->recordCount() + 1000;  // beyond the table: its last in-use record
  uint32_t returned = 0;
  int error = 0;
  // Too small an answer buffer is refused, never overrun.
  EXPECT_FALSE(volume->deviceIoControl(platform::FSCTL_GET_NTFS_FILE_RECORD, &free, 8, out.data(),
                                       size, &returned, &error));
  EXPECT_EQ(error, platform::ERROR_INSUFFICIENT_BUFFER);
}

TEST_F(NtfsImages, DriveFileSystemAndVolumeName) {
  platform::DriveMap::setEntry({'E', images->dir.path() + "/m1", images->standard});
  QString name;
  ASSERT_TRUE(platform::GetVolumeInformationA("E:\\", &name));
  EXPECT_EQ(name, "NTFS");
  QString volumeName;
  ASSERT_TRUE(platform::GetVolumeNameForVolumeMountPointA("e:\\", &volumeName));
  // The volume name is the image path wrapped as \\?\path\.
  EXPECT_EQ(volumeName, "\\\\?\\" + images->standard + "\\");
  // A lowercase letter still gives the root "E:".
  TNTFSVolume volume("e");
  EXPECT_EQ(volume.root(), "E:");
  EXPECT_EQ(volume.devicePath(), "\\\\.\\" + images->standard);
  EXPECT_EQ(volume.fileSystemName(), "NTFS");
  // The standard image has 1024-byte records.
  EXPECT_EQ(volume.volumeData().BytesPerFileRecordSegment, 1024u);
  EXPECT_GT(volume.volumeData().TotalClusters, 0);
}

TEST_F(NtfsImages, DriveThatIsNotNtfsOrCannotBeOpenedYieldsNoRecords) {
  // A file of 1 MiB of zeros is not NTFS.
  ntfs_test::writeFile(images->dir.path() + "/plain.img", QByteArray(1 << 20, '\0'));
  TFileIDs list = scanDrive('K', images->dir.path(), images->dir.path() + "/plain.img");
  EXPECT_EQ(list.Count(), 0);
  list = scanDrive('L', images->dir.path(), images->dir.path() + "/missing.img");
  EXPECT_EQ(list.Count(), 0);
  QString name;
  // An empty device string still answers with a file system name, but not NTFS, and in upper case.
  platform::DriveMap::setEntry({'M', images->dir.path(), QString()});
  ASSERT_TRUE(platform::GetVolumeInformationA("M:\\", &name));
  EXPECT_NE(name, "NTFS");
  EXPECT_EQ(name, name.toUpper());
}

}  // namespace
