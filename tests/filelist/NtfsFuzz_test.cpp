// Randomly damaged NTFS images and records, read by the volume access and the reader: no
// crash, no hang, no read outside the device. A seeded mutation loop bounded in time
// (KORIDEX_FUZZ_SECONDS, default 2 per loop); inputs that once broke it are replayed from
// tests/fixtures/ntfs/.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <functional>
#include <random>

#include "filelist/DriveFileList.h"
#include "filelist/DriveRecords.h"
#include "filelist/MftReader.h"
#include "platform/classlib/Dialogs.h"
#include "platform/ntfs/NtfsVolume.h"
#include "tests/filelist/FakeVolume.h"
#include "tests/support/NtfsTestImage.h"
#include "tests/support/StateWait.h"

namespace {

// A device held in memory that notes every attempt to read outside it.
class MemorySource : public platform::VolumeSource {
 public:
  // The outside pointer is dereferenced on every refused read, so the flag it points to must
  // outlive the source; the source only ever sets it to true, so it stays set for every later
  // read.
  MemorySource(const QByteArray& bytes, bool* outside) : bytes_(bytes), outside_(outside) {}
  int64_t size() const override { return bytes_.size(); }
  bool readAt(int64_t offset, void* buffer, int64_t count) override {
    // A read is refused unless it lies wholly inside the image; testing count > size - offset
    // instead of offset + count > size keeps the sum from overflowing int64. With a 4 MB image,
    // offset 4 MB and count 0 pass as an empty read at the end, while count 1 fails.
    if (offset < 0 || count < 0 || offset > bytes_.size() || count > bytes_.size() - offset) {
      *outside_ = true;
      return false;
    }
    // Reached only after the bounds check, so the copy stays within bytes_.
    std::memcpy(buffer, bytes_.constData() + offset, size_t(count));
    return true;
  }

 private:
  QByteArray bytes_;
  bool* outside_;
};

class MemoryHandle : public filelist::VolumeHandle {
 public:
  // Takes sole ownership of the parsed volume and passes the reader's control calls through to it.
  explicit MemoryHandle(std::unique_ptr<platform::NtfsVolume> v) : volume_(std::move(v)) {}
  bool DeviceIoControl(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                       uint32_t* returned) override {
    // Starts at 0, so if the volume leaves it untouched, GetLastError reports 0 rather than the
    // error of an earlier call.
    int error = 0;
    const bool ok = volume_->deviceIoControl(code, in, inSize, out, outSize, returned, &error);
    error_ = uint32_t(error);
    return ok;
  }
  uint32_t GetLastError() const override { return error_; }

 private:
  std::unique_ptr<platform::NtfsVolume> volume_;
  uint32_t error_ = 0;
};

// Answers the mount point and file system queries with fixed values, so the reader treats any
// image as an NTFS volume; each CreateFile parses the image again over a new MemorySource, and
// every such source reports to the same outside flag.
class MemoryVolumes : public filelist::VolumeApi {
 public:
  explicit MemoryVolumes(const QByteArray& image) : image_(image) {}
  // Set by any source made by CreateFile when a read falls outside the image; the tests read it
  // only after listing.
  bool outside = false;
  bool GetVolumeNameForVolumeMountPoint(const QString&, QString& name) override {
    name = "\\\\?\\memory\\";
    return true;
  }
  bool GetVolumeInformation(const QString&, QString& name) override {
    name = "NTFS";
    return true;
  }
  std::unique_ptr<filelist::VolumeHandle> CreateFile(const QString&) override {
    std::unique_ptr<platform::NtfsVolume> v =
        platform::NtfsVolume::open(std::make_unique<MemorySource>(image_, &outside), nullptr);
    // When open refuses the image, the reader gets no handle at all, which a damaged image must
    // survive.
    if (!v) return nullptr;
    return std::make_unique<MemoryHandle>(std::move(v));
  }

 private:
  QByteArray image_;
};

// The builder's whole path over one volume: walk, paths, list lines, once over the reader's
// full entries and once over the compact records the program lists from; both give the same
// bytes.
QByteArray listBytes(filelist::SortedPathList& list, int count) {
  // Every index from 0 to count - 1 is offered before finish, and lines are written only after
  // finish.
  for (int i = 0; i < count; ++i) list.offer('E', i);
  list.finish();
  QByteArray bytes;
  // 1 << 16 is 65536; the callback appends every piece it is handed, so the two paths can be
  // compared byte for byte.
  list.writeUtf8Lines(1 << 16,
                      [&](const char* data, size_t size) { bytes.append(data, qsizetype(size)); });
  return bytes;
}

// Returns the line count of the full-entry list only; the compact path serves solely as a
// byte-for-byte comparison against it.
int64_t listVolume(filelist::VolumeApi& volumes) {
  filelist::TNTFSVolume reader("E", volumes);
  filelist::TFileIDs records;
  reader.ScanMft(records, {});
  reader.BuildFullPaths(records, {});
  filelist::TNTFSVolume::StripNamePrefixes(records);
  filelist::SortedPathList list(records);
  const QByteArray bytes = listBytes(list, records.Count());
  int64_t lines = 0;
  // Counts the lines of the finished list; the tests compare this count with the intact image's
  // count.
  list.forEachLine([&](const QString&) { ++lines; });

  // A separate reader starts the compact scan, so it does not begin from state left behind by the
  // first one.
  filelist::TNTFSVolume walker("E", volumes);
  filelist::DriveRecords compact;
  compact.Scan(walker, {});
  compact.BuildFullPaths({});
  filelist::SortedPathList compactList(compact);
  // EXPECT rather than ASSERT: a damaged image on which the two paths diverge fails the test, but
  // the loop still goes on to the next round.
  EXPECT_EQ(listBytes(compactList, compact.Count()), bytes);
  return lines;
}

int fuzzMilliseconds() {
  bool ok = false;
  // The value may be fractional; "0.5" gives 500 ms.
  const double seconds = qEnvironmentVariable("KORIDEX_FUZZ_SECONDS").toDouble(&ok);
  // An unset, unparsable, zero or negative value falls back to 2000 ms.
  return ok && seconds > 0 ? int(seconds * 1000) : 2000;
}

uint16_t get16(const QByteArray& b, int at) {
  // Reads a little-endian 16-bit value; the caller must keep at + 1 inside b. Bytes 0x00 0x02 give
  // 0x0200, which is 512.
  return uint16_t(uchar(b[at]) | (uchar(b[at + 1]) << 8));
}

// Damages an image where it hurts: mostly the first records of the table, sometimes the boot
// sector or the table's bitmap and run lists, with bytes that are known to make parsers trip.
void mutate(QByteArray& image, std::mt19937& random, int64_t mftOffset, int recordSize) {
  // Between 1 and 12 changes per image.
  const int count = 1 + int(random() % 12);
  static const uint32_t interesting[] = {0,      1,       0x7F,       0x80,      0xFF,
                                         0x100,  0x3FF,   0x400,      0x1000,    0x7FFF,
                                         0xFFFF, 0x10000, 0x7FFFFFFF, 0xFFFFFFFF};
  for (int i = 0; i < count; ++i) {
    int64_t at;
    // Values 0–7 (8 %) hit the boot sector, 8–17 (10 %) hit $MFT's own record, and 18–99 (82 %)
    // hit anywhere in the first 64 records.
    const uint32_t where = random() % 100;
    if (where < 8)
      at = random() % 512;  // boot sector
    else if (where < 18)
      at = mftOffset + random() % uint32_t(recordSize);  // $MFT's own record
    else
      at = mftOffset + random() % uint32_t(64 * recordSize);  // the first records
    // Case 2 writes up to 4 bytes at at, so positions within 4 bytes of the end are skipped; the
    // single-byte cases are covered by the same check, while cases 3 and the default check their
    // own extents.
    if (at + 4 > image.size()) continue;
    char* bytes = image.data();
    // Five kinds of damage, equally likely.
    switch (random() % 5) {
      case 0:
        bytes[at] = char(random());
        break;
      case 1:
        // Flips exactly one of the byte's eight bits.
        bytes[at] = char(bytes[at] ^ (1 << (random() % 8)));
        break;
      case 2: {
        const uint32_t v = interesting[random() % std::size(interesting)];
        // Writes the first 2 or 4 bytes of the value as it sits in memory; the at + 4 check above
        // keeps either width in bounds.
        std::memcpy(image.data() + at, &v, random() % 2 ? 2 : 4);
        break;
      }
      case 3: {  // a record copied over another, base references and all
        // This case ignores at; source and target are whole records among the first 64, and when
        // from equals to the image is left unchanged.
        const int64_t from = mftOffset + int64_t(random() % 64) * recordSize;
        const int64_t to = mftOffset + int64_t(random() % 64) * recordSize;
        if (from + recordSize <= image.size() && to + recordSize <= image.size())
          std::memmove(image.data() + to, image.data() + from, size_t(recordSize));
        break;
      }
      default: {  // a run of zeros or 0xFF
        // A run of 1 to 64 bytes; a run that would cross the end is dropped rather than clipped.
        const int length = 1 + int(random() % 64);
        if (at + length <= image.size())
          std::memset(image.data() + at, random() % 2 ? 0 : 0xFF, size_t(length));
      }
    }
  }
}

// Builds a single image for the whole suite, held in statics that all tests share; each test
// copies the image before damaging it.
class NtfsFuzz : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    image_ = new QByteArray;
    const QString path = dir_->path() + "/fuzz.img";
    QString error;
    if (ntfs_test::makeImage(path, 4, 512, 1024, &error) &&
        ntfs_test::fillImage(
            path, dir_->path() + "/m",
            [](const QString& root) {
              ntfs_test::fillStandardTree(root);
              for (int i = 0; i < 12; ++i)
                ntfs_test::hardLink(root + "/a.pdf", root + QString("/viele/l%1.pdf").arg(i));
            },
            &error)) {
      QFile file(path);
      // If making or reading the image fails, image_ stays empty, and each test that needs it
      // stops at its size assertion.
      if (file.open(QIODevice::ReadOnly)) *image_ = file.readAll();
    }
  }
  static void TearDownTestSuite() {
    delete image_;
    delete dir_;
  }
  static QTemporaryDir* dir_;
  static QByteArray* image_;
};
QTemporaryDir* NtfsFuzz::dir_ = nullptr;
QByteArray* NtfsFuzz::image_ = nullptr;

TEST_F(NtfsFuzz, DamagedImagesNeverCrashHangOrReadOutsideTheDevice) {
  // The image must exceed 1 MiB (1 << 20 bytes).
  ASSERT_GT(image_->size(), 1 << 20) << "no fuzz image";
  MemoryVolumes intact(*image_);
  const int64_t intactLines = listVolume(intact);
  // More than 10 lines ensures the baseline actually walked a filled tree before any damage is
  // made.
  ASSERT_GT(intactLines, 10);
  // Standard NTFS boot sector fields: bytes per sector at 0x0B, sectors per cluster at 0x0D and
  // the $MFT cluster number at 0x30. For example, 512 bytes times 8 sectors gives 4096-byte
  // clusters.
  const int bytesPerSector = get16(*image_, 0x0B);
  const int64_t cluster = int64_t(bytesPerSector) * uchar((*image_)[0x0D]);
  int64_t mftLcn;
  std::memcpy(&mftLcn, image_->constData() + 0x30, 8);
  const int64_t mftOffset = mftLcn * cluster;
  platform::DialogScript script;  // the "error" box of a failed first read is answered
  // A fixed seed makes the sequence of damaged images repeatable, so a round number in a failure
  // message points to the same image on every run; only the total number of rounds depends on the
  // timer.
  std::mt19937 random(20261215);
  QElapsedTimer clock;
  clock.start();
  int rounds = 0;
  const int budget = fuzzMilliseconds();
  // At least 21 rounds, however slow a loaded machine makes each.
  while (clock.elapsed() < budget || rounds <= 20) {
    // Each round starts from a fresh copy of the intact image, so damage never accumulates from
    // one round to the next.
    QByteArray damaged = *image_;
    // 1024 is the record size that the offsets into the table are computed with.
    mutate(damaged, random, mftOffset, 1024);
    MemoryVolumes volumes(damaged);
    QElapsedTimer one;
    one.start();
    // The line count is not checked here, because a damaged image may list anything; what is
    // checked is the two-path equality inside listVolume, reads staying inside the device, and the
    // time taken.
    listVolume(volumes);
    ASSERT_FALSE(volumes.outside) << "round " << rounds << " read outside the device";
    // A single round that takes longer than kStateWaitMs counts as a hang, and the ASSERT ends the
    // test at the first such round.
    ASSERT_LT(one.elapsed(), testing_support::kStateWaitMs) << "round " << rounds << " hung";
    ++rounds;
  }
  EXPECT_GT(rounds, 20);
  std::printf("%d damaged images listed\n", rounds);
}

// Builds records straight into a FakeVolume rather than an image, so the damage lands inside
// record contents; a round passes if listVolume returns and its two paths agree.
TEST_F(NtfsFuzz, DamagedRecordsNeverCrashTheReader) {
  std::mt19937 random(4711);
  QElapsedTimer clock;
  clock.start();
  platform::DialogScript script;
  int rounds = 0;
  const int budget = fuzzMilliseconds();
  while (clock.elapsed() < budget || rounds <= 100) {
    fake_volume::FakeVolume v;
    // One round in four uses 4096-byte records.
    v.recordSize = random() % 4 == 0 ? 4096 : 1024;
    // Record 5 is present in every round as a directory named ".", giving the generated names a
    // parent to hang under.
    v.records[5] = fake_volume::RecordBuilder(v.recordSize).directory().fileName(5, ".").end();
    const int n = 1 + int(random() % 30);
    for (int i = 0; i < n; ++i) {
      fake_volume::RecordBuilder b(v.recordSize);
      if (random() % 3 == 0) b.directory();
      // One record in five is given a base reference between 16 and 55.
      if (random() % 5 == 0) b.base(16 + random() % 40);
      b.standardInformation(1, 2, 3, 0x20);
      // The parent is drawn from 5 to 54, so it may be the root, another generated record or an
      // unused number.
      b.fileName(5 + random() % 50, QString("n%1").arg(i), uint8_t(random() % 4));
      if (random() % 2)
        b.residentData(random() % 400);
      else
        b.nonResidentData(4096, 1234);
      std::vector<uint8_t> record = b.end();
      const int damage = int(random() % 10);
      // Up to nine bytes within the first 0x200 of the record are overwritten.
      for (int k = 0; k < damage; ++k) record[random() % 0x200] = uint8_t(random());
      // One record in ten is cut to a random length shorter than it was built.
      if (random() % 10 == 0) record.resize(random() % record.size());
      // Numbers from 16 to 55 can repeat within a round, so a later record may replace an earlier
      // one.
      v.records[16 + random() % 40] = record;
    }
    listVolume(v);
    ++rounds;
  }
  EXPECT_GT(rounds, 100);
}

// The offset in the image of the first attribute of a type in the table's own record.
int64_t attributeInRecord0(const QByteArray& image, int64_t mftOffset, uint32_t type) {
  // The first attribute starts at the 16-bit offset stored at 0x14 of the record header; the walk
  // stays within a 1024-byte record.
  int64_t at = mftOffset + get16(image, int(mftOffset + 0x14));
  // at + 8 must lie before the end so that both the 4-byte type and the 4-byte length are read
  // from inside the record.
  while (at + 8 < mftOffset + 1024) {
    uint32_t t, length;
    std::memcpy(&t, image.constData() + at, 4);
    std::memcpy(&length, image.constData() + at + 4, 4);
    // Stops at the end marker, and also on a zero length, which would otherwise never advance the
    // walk.
    if (t == 0xFFFFFFFF || length == 0) return -1;
    if (t == type) return at;
    // Each attribute's length field carries the walk to the next attribute.
    at += length;
  }
  return -1;
}

// Damage made on purpose where a reader is easily fooled, and how much of the list survives.
struct HostileCase {
  // The text that, with its non-alphanumeric characters removed, names the test instance.
  const char* what;
  std::function<void(QByteArray& image, int64_t mftOffset)> damage;
  // What should be listed relative to the intact image: no lines, the same count, or one line
  // fewer.
  enum { Nothing, All, AllButOne } listed;
};

// Reuses the suite image of NtfsFuzz; each case damages its own copy.
class HostileImages : public NtfsFuzz, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileImages, AreReadWithinTheDevice) {
  ASSERT_GT(image_->size(), 1 << 20) << "no fuzz image";
  MemoryVolumes intact(*image_);
  const int64_t intactLines = listVolume(intact);
  QByteArray damaged = *image_;
  // The same boot sector fields as in the loop above, read from the copy before the damage is
  // made.
  const int64_t cluster = int64_t(get16(damaged, 0x0B)) * uchar(damaged[0x0D]);
  int64_t mftLcn;
  std::memcpy(&mftLcn, damaged.constData() + 0x30, 8);
  // The damage gets the offset of $MFT's own record.
  GetParam().damage(damaged, mftLcn * cluster);
  platform::DialogScript script;
  MemoryVolumes volumes(damaged);
  const int64_t lines = listVolume(volumes);
  // EXPECT rather than ASSERT, so the line count is checked even when a read went outside.
  EXPECT_FALSE(volumes.outside);
  switch (GetParam().listed) {
    case HostileCase::Nothing:
      EXPECT_EQ(lines, 0);
      break;
    case HostileCase::All:
      EXPECT_EQ(lines, intactLines);
      break;
    case HostileCase::AllButOne:
      EXPECT_EQ(lines, intactLines - 1);
      break;
  }
}

void setRunList(QByteArray& image, int64_t attribute, const QByteArray& runs) {
  // In a non-resident attribute header, the 16-bit value at 0x20 is the run list offset; the new
  // runs overwrite the start of the existing list, and any bytes after them stay as they were.
  const int64_t at = attribute + get16(image, int(attribute + 0x20));
  std::memcpy(image.data() + at, runs.constData(), size_t(runs.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileImages,
    ::testing::Values(HostileCase{"table run outside the device",
                                  [](QByteArray& image, int64_t mft) {
                                    // 64 clusters at cluster 0x7FFFFFF0: far beyond the 4 MB
                                    // device.
                                    setRunList(image, attributeInRecord0(image, mft, 0x80),
                                               QByteArray("\x41\x40\xF0\xFF\xFF\x7F\x00", 7));
                                  },
                                  HostileCase::Nothing},
                      HostileCase{"table run with a negative cluster",
                                  [](QByteArray& image, int64_t mft) {
                                    setRunList(image, attributeInRecord0(image, mft, 0x80),
                                               QByteArray("\x41\x40\x00\x00\x00\x80\x00", 7));
                                  },
                                  HostileCase::Nothing},
                      HostileCase{"table sizes of 2^63",
                                  [](QByteArray& image, int64_t mft) {
                                    // Sets the allocated, data and initialized sizes of $MFT's
                                    // data attribute (at 0x28, 0x30 and 0x38) to INT64_MAX; the
                                    // case still expects the full list.
                                    const int64_t data = attributeInRecord0(image, mft, 0x80);
                                    const int64_t huge = INT64_MAX;
                                    std::memcpy(image.data() + data + 0x28, &huge, 8);
                                    std::memcpy(image.data() + data + 0x30, &huge, 8);
                                    std::memcpy(image.data() + data + 0x38, &huge, 8);
                                  },
                                  HostileCase::All},
                      HostileCase{"bitmap with a run outside the device",
                                  [](QByteArray& image, int64_t mft) {
                                    // Byte 8 of an attribute header is the non-resident flag, and
                                    // it decides which of the two kinds of damage applies.
                                    const int64_t bitmap = attributeInRecord0(image, mft, 0xB0);
                                    if (image.data()[bitmap + 8])
                                      setRunList(image, bitmap,
                                                 QByteArray("\x41\x01\xF0\xFF\xFF\x7F\x00", 7));
                                    else
                                      image.data()[bitmap + 0x18] =
                                          0;  // resident: no record in use
                                  },
                                  HostileCase::Nothing},
                      HostileCase{"table record without its signature",
                                  [](QByteArray& image, int64_t mft) {
                                    // Overwrites the record's "FILE" signature.
                                    std::memcpy(image.data() + mft, "XXXX", 4);
                                  },
                                  HostileCase::Nothing},
                      HostileCase{"table far beyond the device",
                                  [](QByteArray& image, int64_t) {
                                    // Cluster number 2^50 puts the table past the 4 MB device for
                                    // any cluster size.
                                    const int64_t lcn = int64_t(1) << 50;
                                    std::memcpy(image.data() + 0x30, &lcn, 8);
                                  },
                                  HostileCase::Nothing},
                      HostileCase{"clusters of 2^-12 sectors",
                                  [](QByteArray& image, int64_t) { image[0x0D] = char(0xF4); },
                                  HostileCase::Nothing},
                      HostileCase{"sector tails of the first file record disagree",
                                  [](QByteArray& image, int64_t mft) {
                                    // Record 64 is the first record of the tree (a listed file).
                                    const int64_t record = mft + 1024 * 64;
                                    // Byte 1022 is in the tail of the record's second 512-byte
                                    // sector, where the update sequence check value sits; flipping
                                    // bits there should cost this record only, hence AllButOne.
                                    image.data()[record + 1022] =
                                        char(image.data()[record + 1022] ^ 0x55);
                                  },
                                  HostileCase::AllButOne}),
    [](const auto& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        if (isalnum(uchar(*p))) name += *p;
      return name;
    });

TEST_F(NtfsFuzz, InputsThatOnceBrokeTheReaderAreReadSafely) {
  // Each *.img file in this folder is stored compressed; an empty folder replays nothing and still
  // passes.
  const QDir fixtures(VARNIK_FIXTURES_DIR "/ntfs");
  platform::DialogScript script;
  int replayed = 0;
  for (const QFileInfo& file : fixtures.entryInfoList({"*.img"}, QDir::Files)) {
    QFile f(file.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // On data it cannot uncompress, qUncompress returns an empty array, which is then listed like
    // any other input.
    MemoryVolumes volumes(qUncompress(f.readAll()));
    listVolume(volumes);
    // Only reads outside the device are checked; the listing itself may be anything.
    EXPECT_FALSE(volumes.outside) << file.fileName().toStdString();
    ++replayed;
  }
  std::printf("%d fixtures replayed\n", replayed);
}

}  // namespace
