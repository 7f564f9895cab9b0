#include "platform/ntfs/MountedVolume.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files/MountTable.h"
#include "platform/ntfs/NtfsRecord.h"

namespace platform {
namespace {

constexpr size_t kMaxPathBytes = 4096;

MountedVolume answer(MountedVolumeOutcome outcome, const char* reason) {
  MountedVolume volume;
  volume.outcome = outcome;
  volume.reason = reason;
  return volume;
}

// "/media/anna/ARCHIV": absolute, no empty, "." or ".." part, no trailing "/" but for "/".
bool isCleanAbsolutePath(const std::string& path) {
  if (path.empty() || path[0] != '/' || path.size() > kMaxPathBytes) return false;
  if (path.find('\0') != std::string::npos) return false;
  if (path == "/") return true;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

class Descriptors {
 public:
  ~Descriptors() {
    for (int fd : fds_) ::close(fd);
  }
  void keep(int fd) { fds_.push_back(fd); }
  const std::vector<int>& all() const { return fds_; }

 private:
  std::vector<int> fds_;
};

// Opens a path from "/" one name at a time without following a link anywhere on it; each
// folder on the way stays open in `folders`. -1 when a part is a link or cannot be opened.
int openWithoutLinks(const std::string& path, Descriptors& folders) {
  int at = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (at < 0) return -1;
  folders.keep(at);
  size_t start = 1;
  while (true) {
    size_t end = path.find('/', start);
    const bool last = end == std::string::npos;
    if (last) end = path.size();
    const std::string part = path.substr(start, end - start);
    const int flags = last ? O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC
                           : O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    const int next = ::openat(at, part.c_str(), flags);
    if (next < 0) return -1;
    if (last) return next;
    folders.keep(next);
    at = next;
    start = end + 1;
  }
}

bool beginsWithNtfsBootSector(int fd) {
  uint8_t boot[512];
  return ::pread(fd, boot, sizeof boot, 0) == ssize_t(sizeof boot) && ntfs::isNtfsBootSector(boot);
}

// What the process may do with an open file, by its own real ids (access checks those).
bool allowed(int fd, int mode) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  return ::access(link.c_str(), mode) == 0;
}

// Whether the user may put another file in place of a name on the way to the source: in a
// folder the user may write, unless it is sticky and the name is another's.
bool userMayReplaceAName(const std::vector<int>& folders, int source) {
  for (size_t i = 0; i < folders.size(); ++i) {
    if (!allowed(folders[i], W_OK)) continue;
    struct stat folder {
    }, next{};
    const int nextFd = i + 1 < folders.size() ? folders[i + 1] : source;
    if (::fstat(folders[i], &folder) != 0 || ::fstat(nextFd, &next) != 0) return true;
    if (!(folder.st_mode & S_ISVTX) || next.st_uid == ::getuid()) return true;
  }
  return false;
}

}  // namespace

MountedVolume openMountedVolume(const std::string& mountFolder, const std::string& mountTable,
                                const std::function<bool()>& becomeUser) {
  using Outcome = MountedVolumeOutcome;
  if (!isCleanAbsolutePath(mountFolder)) return answer(Outcome::NoVolume, "not a mount folder");
  // A later line for the same folder covers the earlier ones.
  const MountLine* mount = nullptr;
  const std::vector<MountLine> lines = parseMountTable(mountTable);
  for (const MountLine& line : lines)
    if (line.mountPoint == mountFolder) mount = &line;
  if (!mount) return answer(Outcome::NoVolume, "nothing is mounted there");
  if (!isNtfsMountType(mount->fileSystem)) return answer(Outcome::NoVolume, "not an NTFS mount");
  const bool fuse = mount->fileSystem == "fuse" || mount->fileSystem == "fuseblk";
  // Anybody may mount a FUSE file system and name any source for it; only the system's
  // mounts (made by root) name theirs truly.
  if (fuse && !hasSuperOption(*mount, "user_id=0"))
    return answer(Outcome::Denied, "not mounted by the system");
  if (!isCleanAbsolutePath(mount->source)) return answer(Outcome::Denied, "no source file");

  Descriptors folders;
  const int source = openWithoutLinks(mount->source, folders);
  if (source < 0) return answer(Outcome::Denied, "the source cannot be opened without links");
  Descriptors opened;
  opened.keep(source);
  struct stat st {};
  if (::fstat(source, &st) != 0) return answer(Outcome::Denied, "the source cannot be read");
  const dev_t mounted = makedev(mount->major, mount->minor);
  if (S_ISBLK(st.st_mode)) {
    // A block device carries the file system it is mounted with; FUSE on an image file
    // shows a number of its own.
    if (mount->major != 0 && st.st_rdev != mounted)
      return answer(Outcome::Denied, "the source is not the mounted device");
  } else if (!(S_ISREG(st.st_mode) && mount->fileSystem == "fuse")) {
    return answer(Outcome::Denied, "the source is neither the device nor the image");
  }
  if (!beginsWithNtfsBootSector(source)) return answer(Outcome::NoVolume, "not an NTFS volume");
  const int flags = ::fcntl(source, F_GETFL);
  if (flags < 0 || ::fcntl(source, F_SETFL, flags & ~O_NONBLOCK) != 0)
    return answer(Outcome::Denied, "the source cannot be read");

  if (!becomeUser()) return answer(Outcome::Denied, "the rights cannot be given up");
  // From here on with the user's rights: the user must reach the mounted volume itself.
  const int root = ::open(mountFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat rootStat {};
  const bool reachable = root >= 0 && ::fstat(root, &rootStat) == 0 && rootStat.st_dev == mounted;
  if (root >= 0) ::close(root);
  if (!reachable) return answer(Outcome::Denied, "the user cannot open the mounted folder");
  // A folder the user may write could hold, under the mounted name, a file the user moved
  // there and may not read: then only a source the user may read is handed over.
  if (userMayReplaceAName(folders.all(), source) && !allowed(source, R_OK))
    return answer(Outcome::Denied, "the source lies in the user's folder but is not the user's");

  MountedVolume volume;
  volume.outcome = Outcome::Opened;
  volume.fd = ::fcntl(source, F_DUPFD_CLOEXEC, 0);
  if (volume.fd < 0) return answer(Outcome::Denied, "the source cannot be handed over");
  return volume;
}

uid_t invokingUser() {
  if (::geteuid() == 0) {
    if (const char* named = std::getenv("PKEXEC_UID")) {
      char* end = nullptr;
      errno = 0;
      const unsigned long uid = std::strtoul(named, &end, 10);
      if (errno == 0 && end != named && *end == '\0' && uid < 0xFFFFFFFFul) return uid_t(uid);
    }
  }
  return ::getuid();
}

bool becomeUserForGood(uid_t user) {
  if (::getuid() == user && ::geteuid() == user) return true;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
  const gid_t group = found->pw_gid;
  if (::initgroups(found->pw_name, group) != 0) return false;
  if (::setresgid(group, group, group) != 0 || ::setresuid(user, user, user) != 0) return false;
  // Root must be gone for good: none of the ids may come back.
  if (user != 0 && ::setresuid(0, 0, 0) == 0) return false;
  if (group != 0 && ::setegid(0) == 0) return false;
  uid_t r, e, s;
  gid_t gr, ge, gs;
  return ::getresuid(&r, &e, &s) == 0 && r == user && e == user && s == user &&
         ::getresgid(&gr, &ge, &gs) == 0 && gr == group && ge == group && gs == group;
}

MountedVolume openMountedVolumeAsCaller(const std::string& mountFolder) {
  return openMountedVolume(mountFolder, readMountTable(), [] { return true; });
}

}  // namespace platform
