// koridex-volume: the root part of Koridex. Run by pkexec for the user who builds a drive's
// file list, it opens the drive's mounted NTFS volume read-only, gives up root for good and
// hands the open volume to Koridex on its standard output, a local socket. It takes the
// drive letter and the folder the drive is mounted on; everything else it takes from the
// system. It links nothing but the C and C++ libraries.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files/MountTable.h"
#include "platform/ntfs/MountedVolume.h"
#include "platform/ntfs/VolumeHandOver.h"

namespace {

constexpr int kAnswered = 0, kBadCall = 2, kNotDelivered = 3;

bool isDriveLetter(const char* text) {
  return std::strlen(text) == 1 &&
         ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

bool isSocket(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
  ::umask(077);
  if (::chdir("/") != 0) return kBadCall;
  if (argc != 3 || !isDriveLetter(argv[1]) || !isSocket(STDOUT_FILENO)) {
    std::fputs("koridex-volume: called without drive letter, folder or answer socket\n", stderr);
    return kBadCall;
  }
  const uid_t user = platform::invokingUser();
  platform::MountedVolume volume = platform::openMountedVolume(
      argv[2], platform::readMountTable(), [user] { return platform::becomeUserForGood(user); });
  // Whatever the outcome, no root is left when the answer goes out.
  if (!platform::becomeUserForGood(user)) {
    if (volume.fd >= 0) ::close(volume.fd);
    return kNotDelivered;
  }
  if (volume.outcome != platform::MountedVolumeOutcome::Opened)
    std::fprintf(stderr, "koridex-volume: drive %s: %s\n", argv[1], volume.reason.c_str());
  const bool delivered = platform::sendMountedVolume(STDOUT_FILENO, volume);
  if (volume.fd >= 0) ::close(volume.fd);
  return delivered ? kAnswered : kNotDelivered;
}
