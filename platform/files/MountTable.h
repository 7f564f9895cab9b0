#pragma once
// The lines of a mount table in the form /proc/self/mountinfo gives them. Free of Qt, so that
// the drive reader's root part, which links nothing but the C++ library, reads the table with
// the same code as the programs.
#include <string>
#include <vector>

namespace platform {

struct MountLine {
  unsigned major = 0, minor = 0;  // the device number of the mounted file system
  std::string mountPoint;         // host folder
  std::string fileSystem;         // "ext4", "fuseblk", "ntfs3", ...
  std::string source;             // device or image file ("/dev/sdb1"), or a pseudo name
  std::string superOptions;       // "rw,user_id=0,group_id=0,allow_other"
};

// "36 35 98:0 /root /mnt/point rw,noatime master:1 - ext3 /dev/root rw,errors=continue":
// every well-formed line, octal escapes of blanks, tabs, new lines and backslashes undone.
std::vector<MountLine> parseMountTable(const std::string& text);

// The text of a mount table file (the system's by default); empty when it cannot be read or
// is larger than any the system writes.
std::string readMountTable(const char* path = "/proc/self/mountinfo");

// The file systems an NTFS volume is mounted with: the kernel's two drivers and the FUSE
// driver, which shows as "fuseblk" on a block device and "fuse" on an image file.
bool isNtfsMountType(const std::string& fileSystem);

// Whether a super option is present exactly ("user_id=0" among "rw,user_id=0,group_id=0").
bool hasSuperOption(const MountLine& line, const std::string& option);

}  // namespace platform
