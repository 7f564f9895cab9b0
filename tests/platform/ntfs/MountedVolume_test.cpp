// The root part's rules, each against a mount table written by the test and real files: it
// opens only the source the system's table names for exactly the folder asked, only when that
// mount is the system's, the source is reached without a link and is what such a mount can
// carry, and the user may open the mounted folder; the descriptor it hands over reads only.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <string>

#include "platform/files/MountTable.h"
#include "platform/ntfs/MountedVolume.h"
#include "platform/ntfs/VolumeHandOver.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::MountedVolumeOutcome;
using testing_support::TempFolder;

// Builds a 4096-byte image whose only nonzero bytes are "NTFS    " at offset 3 and the boot
// signature 0x55, 0xAA at offsets 510 and 511. The tests later read the 8 bytes at offset 3 to
// prove that a descriptor reaches this image's bytes.
QByteArray bootSector() {
  QByteArray boot(4096, '\0');
  boot.replace(3, 8, "NTFS    ");
  boot[510] = char(0x55);
  boot[511] = char(0xAA);
  return boot;
}

// A folder that stands for the mount point, with its real device number for the table.
struct Scene {
  // Owns the folder that every path below lives in.
  TempFolder temp;
  // Host paths of the folder, the boot-sector image, an all-zero image and a symbolic link to the
  // image.
  std::string folder, image, zeros, link;
  std::string device;  // "major:minor" of the folder
  // Writes the two images and the link, then stats the folder so the table can carry the folder's
  // real device; a folder on major 8, minor 3 gives "8:3".
  Scene() {
    temp.writeFile("image.img", bootSector());
    temp.writeFile("zeros.img", QByteArray(4096, '\0'));
    QFile::link(temp.hostPath("image.img"), temp.hostPath("link.img"));
    folder = temp.hostPath().toStdString();
    image = temp.hostPath("image.img").toStdString();
    zeros = temp.hostPath("zeros.img").toStdString();
    link = temp.hostPath("link.img").toStdString();
    struct stat st {};
    ::stat(folder.c_str(), &st);
    device = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  }
  // Formats one mountinfo line: mount id 40, parent 28, "major:minor", root "/", mount point,
  // mount options, the "-" separator, then type, source and super options. For example,
  // line("0:1", "/", "ext4", "/dev/root", "rw") gives "40 28 0:1 / / rw,relatime - ext4 /dev/root
  // rw".
  std::string line(const std::string& device, const std::string& point, const std::string& type,
                   const std::string& source, const std::string& options) const {
    return "40 28 " + device + " / " + point + " rw,relatime - " + type + " " + source + " " +
           options + "\n";
  }
};

struct RuleCase {
  // Becomes the test's name suffix.
  const char* name;
  // The table, from the scene: device, mount point, type, source, super options; empty
  // fields take the scene's folder, its device, "fuse", its image and root's options.
  const char* device;
  const char* point;
  const char* type;
  const char* source;
  const char* options;
  const char* asked;  // the folder asked for; empty: the scene's folder
  // The outcome openMountedVolume must report for this row.
  MountedVolumeOutcome outcome;
};

class MountedVolumeRules : public ::testing::TestWithParam<RuleCase> {};

// Each table holds a root ext4 line first and the row's line second. The code under test therefore
// has to pick the line for the folder asked, not the first line.
TEST_P(MountedVolumeRules, OpensOnlyTheSystemsMountedSource) {
  const RuleCase& c = GetParam();
  Scene scene;
  // An empty field takes the scene's default; none of the rows holds a null.
  auto pick = [](const char* value, const std::string& otherwise) {
    if (!*value) return otherwise;
    return std::string(value);
  };
  std::string source = pick(c.source, scene.image);
  // "zeros", "link" and "dotdot" are keywords for scene paths; any other source, such as
  // "image.img" or "/dev/null", goes into the table as written.
  if (source == "zeros") source = scene.zeros;
  if (source == "link") source = scene.link;
  if (source == "dotdot") source = scene.folder + "/../x/image.img";
  const std::string table =
      scene.line("0:1", "/", "ext4", "/dev/root", "rw") +
      scene.line(pick(c.device, scene.device), pick(c.point, scene.folder), pick(c.type, "fuse"),
                 source, pick(c.options, "rw,user_id=0,group_id=0,allow_other"));
  // Records whether the rights callback ran. The callback returns true here; when it returns
  // false, the test at the end of this file expects Denied.
  bool becameUser = false;
  const platform::MountedVolume volume =
      platform::openMountedVolume(pick(c.asked, scene.folder), table, [&] {
        becameUser = true;
        return true;
      });
  // Casting to char lets gtest print both outcomes; the volume's reason explains a mismatch.
  EXPECT_EQ(char(volume.outcome), char(c.outcome)) << volume.reason;
  if (volume.outcome == MountedVolumeOutcome::Opened) {
    ASSERT_GE(volume.fd, 0);
    EXPECT_TRUE(becameUser);
    // The handed-over descriptor must be read-only and close-on-exec.
    EXPECT_EQ(::fcntl(volume.fd, F_GETFL) & O_ACCMODE, O_RDONLY);
    EXPECT_TRUE(::fcntl(volume.fd, F_GETFD) & FD_CLOEXEC);
    char bytes[8];
    // Reading "NTFS    " at offset 3 shows the descriptor reaches the image itself.
    EXPECT_EQ(::pread(volume.fd, bytes, 8, 3), 8);
    EXPECT_EQ(std::string(bytes, 8), "NTFS    ");
    ::close(volume.fd);
  } else {
    // Every outcome other than Opened hands over no descriptor.
    EXPECT_EQ(volume.fd, -1);
  }
}

// Some folders and types give NoVolume, as do a mount with no boot sector and "/", which only the
// ext4 line covers. Denied comes from a kernel ntfs3 mount of a file, a user's own owner option,
// the owner written as "00", a link, "..", a relative or character-device source, and a device
// number that is not the folder's.
INSTANTIATE_TEST_SUITE_P(
    Table, MountedVolumeRules,
    ::testing::Values(
        RuleCase{"TheSystemsImageMount", "", "", "", "", "", "", MountedVolumeOutcome::Opened},
        RuleCase{"AKernelDriverOnAnImageFile", "", "", "ntfs3", "", "", "",
                 MountedVolumeOutcome::Denied},
        RuleCase{"NothingMountedThere", "", "/nowhere/else", "", "", "", "",
                 MountedVolumeOutcome::NoVolume},
        RuleCase{"AnotherMountsFolder", "", "", "", "", "", "/", MountedVolumeOutcome::NoVolume},
        RuleCase{"FolderWithDotDot", "", "", "", "", "", "/tmp/../tmp",
                 MountedVolumeOutcome::NoVolume},
        RuleCase{"NotAnNtfsMountType", "", "", "ext4", "", "", "", MountedVolumeOutcome::NoVolume},
        RuleCase{"AUsersOwnFuseMount", "", "", "", "", "rw,user_id=1000,group_id=1000", "",
                 MountedVolumeOutcome::Denied},
        RuleCase{"ANamedButForgedOwner", "", "", "", "", "rw,user_id=00", "",
                 MountedVolumeOutcome::Denied},
        RuleCase{"ASourceThroughALink", "", "", "", "link", "", "", MountedVolumeOutcome::Denied},
        RuleCase{"ASourceWithDotDot", "", "", "", "dotdot", "", "", MountedVolumeOutcome::Denied},
        RuleCase{"ARelativeSource", "", "", "", "image.img", "", "", MountedVolumeOutcome::Denied},
        RuleCase{"ACharacterDevice", "", "", "", "/dev/null", "", "", MountedVolumeOutcome::Denied},
        RuleCase{"ADeviceThatIsNotTheMounted", "", "", "fuseblk", "/dev/null", "", "",
                 MountedVolumeOutcome::Denied},
        RuleCase{"NoNtfsBootSector", "", "", "", "zeros", "", "", MountedVolumeOutcome::NoVolume},
        RuleCase{"TheUsersFolderIsAnotherFileSystem", "0:9999", "", "", "", "", "",
                 MountedVolumeOutcome::Denied}),
    [](const auto& info) { return std::string(info.param.name); });

// Both lines name the folder and the tmpfs line comes last, so it is the one that counts, and the
// result is NoVolume.
TEST(MountedVolume, ALaterMountOnTheSameFolderCoversTheEarlier) {
  Scene scene;
  const std::string table =
      scene.line(scene.device, scene.folder, "fuse", scene.image, "rw,user_id=0") +
      scene.line(scene.device, scene.folder, "tmpfs", "tmpfs", "rw");
  const platform::MountedVolume volume =
      platform::openMountedVolume(scene.folder, table, [] { return true; });
  EXPECT_EQ(char(volume.outcome), char(MountedVolumeOutcome::NoVolume));
}

// A callback that cannot give up the rights turns an otherwise good mount into Denied, with no
// descriptor.
TEST(MountedVolume, NoVolumeWhenTheRightsCannotBeGivenUp) {
  Scene scene;
  const platform::MountedVolume volume = platform::openMountedVolume(
      scene.folder, scene.line(scene.device, scene.folder, "fuse", scene.image, "user_id=0"),
      [] { return false; });
  EXPECT_EQ(char(volume.outcome), char(MountedVolumeOutcome::Denied));
  EXPECT_EQ(volume.fd, -1);
}

// The answer crosses a socket as one byte, with the descriptor beside it when there is one.
TEST(VolumeHandOver, TheAnswerAndTheDescriptorCrossTheSocket) {
  Scene scene;
  // Each outcome is sent and received over a fresh socket pair.
  for (const MountedVolumeOutcome outcome :
       {MountedVolumeOutcome::Opened, MountedVolumeOutcome::NoVolume,
        MountedVolumeOutcome::Denied}) {
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    platform::MountedVolume sent;
    sent.outcome = outcome;
    // Only Opened carries a descriptor, opened here on the image.
    if (outcome == MountedVolumeOutcome::Opened) sent.fd = ::open(scene.image.c_str(), O_RDONLY);
    ASSERT_TRUE(platform::sendMountedVolume(sockets[1], sent));
    // The sender's copy and the writing end are closed before receiving, so the received
    // descriptor must stand on its own and the receive sees the end of the stream.
    if (sent.fd >= 0) ::close(sent.fd);
    ::close(sockets[1]);
    const platform::MountedVolume got = platform::receiveMountedVolume(sockets[0]);
    ::close(sockets[0]);
    EXPECT_EQ(char(got.outcome), char(outcome));
    // A descriptor arrives exactly when the outcome is Opened.
    EXPECT_EQ(got.fd >= 0, outcome == MountedVolumeOutcome::Opened);
    if (got.fd >= 0) {
      char bytes[8];
      EXPECT_EQ(::pread(got.fd, bytes, 8, 3), 8);
      EXPECT_EQ(std::string(bytes, 8), "NTFS    ");
      ::close(got.fd);
    }
  }
  // A closed socket without an answer is no volume.
  int sockets[2];
  // The peer closes without writing, and the receive reports NoVolume rather than failing.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
  ::close(sockets[1]);
  EXPECT_EQ(char(platform::receiveMountedVolume(sockets[0]).outcome),
            char(MountedVolumeOutcome::NoVolume));
  ::close(sockets[0]);
}

// The second line lacks the mountinfo fields and is dropped. The first line's "master:1" optional
// field before "-" is skipped. The octal escapes \040 and \134 become a space and a backslash.
TEST(MountTable, FieldsAndEscapes) {
  const std::vector<platform::MountLine> lines = platform::parseMountTable(
      "36 35 98:0 /root /mnt/mein\\040Laufwerk rw,noatime master:1 - fuseblk /dev/sdb1 "
      "rw,user_id=0,group_id=0\n"
      "bad line\n"
      "37 35 0:41 / /media/x rw - fuse /home/anna/a\\134b.img rw,user_id=1000\n");
  ASSERT_EQ(lines.size(), 2u);
  // "98:0" splits into major 98 and minor 0.
  EXPECT_EQ(lines[0].major, 98u);
  EXPECT_EQ(lines[0].minor, 0u);
  EXPECT_EQ(lines[0].mountPoint, "/mnt/mein Laufwerk");
  EXPECT_EQ(lines[0].fileSystem, "fuseblk");
  EXPECT_EQ(lines[0].source, "/dev/sdb1");
  EXPECT_TRUE(platform::hasSuperOption(lines[0], "user_id=0"));
  EXPECT_EQ(lines[1].source, "/home/anna/a\\b.img");
  EXPECT_FALSE(platform::hasSuperOption(lines[1], "user_id=0"));
  // Options match whole, so "user_id=100" is not found inside "user_id=1000".
  EXPECT_FALSE(platform::hasSuperOption(lines[1], "user_id=100"));
}

}  // namespace
