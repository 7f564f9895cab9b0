#include "platform/files/LockedRewrite.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/files/ElevatedFile.h"
#include "platform/files/WholeFiles.h"
#include "platform/files/WinFilesParts.h"

namespace platform {

namespace {

// The owner an elevated program gives what it creates: the user who started it and that
// user's group.
void giveToUser(int fd, int64_t user) {
  (void)handToUser(fd, user);
}

// The folder of the file, open. Run elevated for a user, it is reached from "/" one name at a
// time without following a link anywhere, and each folder made on the way is the user's;
// otherwise the missing folders are made and the path is opened as it is. -1, errno set.
int openFolderMadeIfMissing(const QString& folder, int64_t user) {
  if (user < 0) {
    if (!QDir().mkpath(folder)) {
      errno = EACCES;
      return -1;
    }
    return ::open(hostBytes(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  int at = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts)) {
    if (at < 0) return -1;
    const QByteArray name = hostBytes(part);
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int next = ::openat(at, name.constData(), flags);
    if (next < 0 && errno == ENOENT && ::mkdirat(at, name.constData(), 0700) == 0) {
      next = ::openat(at, name.constData(), flags);
      if (next >= 0) giveToUser(next, user);
    } else if (next < 0 && errno == ENOENT) {
      next = ::openat(at, name.constData(), flags);  // made by another writer meanwhile
    }
    const int error = errno;
    ::close(at);
    errno = error;
    at = next;
  }
  return at;
}

// Files "<name>.<pid>.new" that a writer killed before its rename left behind. Called under
// the exclusive lock: no live writer has such a file then.
void removeStaleReplacements(int folder, const QByteArray& fileName) {
  const int listed = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
  if (!dir) {
    if (listed >= 0) ::close(listed);
    return;
  }
  while (dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (FileBeside::isProcessName(name, fileName)) ::unlinkat(folder, name.constData(), 0);
  }
  ::closedir(dir);
}

// Two programs that write settings at once take turns; the wait is long but bounded, so a
// writer that hangs with the lock shows as an error and not as a hung program.
constexpr auto kLockWait = std::chrono::seconds(30);

// An exclusive flock held by fd's open file description, waited for until the deadline.
// The blocking wait runs on a thread of its own, so it can be given up; a given-up wait
// keeps a duplicate of the description and closes it once it has the lock, which frees it.
bool lockExclusiveUntil(int fd, std::chrono::steady_clock::time_point deadline) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK && errno != EINTR) return false;
  struct Wait {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    int error = 0;
  };
  const int waiting = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (waiting < 0) return false;
  auto wait = std::make_shared<Wait>();
  std::thread([wait, waiting] {
    int error = 0;
    while (::flock(waiting, LOCK_EX) != 0) {
      if (errno != EINTR) {
        error = errno;
        break;
      }
    }
    ::close(waiting);
    const std::lock_guard<std::mutex> guard(wait->mutex);
    wait->done = true;
    wait->error = error;
    wait->changed.notify_all();
  }).detach();
  std::unique_lock<std::mutex> guard(wait->mutex);
  if (!wait->changed.wait_until(guard, deadline, [&] { return wait->done; })) {
    errno = EBUSY;
    return false;
  }
  errno = wait->error;
  return wait->error == 0;
}

}  // namespace

bool readHostFile(const QString& hostPath, QByteArray& contents) {
  contents.clear();
  const int fd = ::open(hostBytes(hostPath).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    return fail(errno);
  }
  const bool ok = readToEnd(fd, contents);
  const int error = errno;
  ::close(fd);
  return ok || fail(error);
}

bool rewriteFileLocked(const QString& hostPath,
                       const std::function<std::optional<QByteArray>(const QByteArray&)>& change) {
  // Run elevated for a user (pkexec, sudo), we write into that user's folders: no link is
  // followed and what we create belongs to the user.
  const int64_t user = ::geteuid() == 0 ? invokingUserId() : -1;
  QString target = hostPath;
  const QFileInfo linkInfo(hostPath);
  if (linkInfo.isSymLink()) {
    if (user >= 0) return fail(ELOOP);
    // Settings kept elsewhere through a link are replaced where it points, so the link stays.
    const QString resolved = linkInfo.canonicalFilePath();
    target = resolved.isEmpty() ? linkInfo.symLinkTarget() : resolved;
  }
  const QFileInfo info(target);
  const QByteArray name = hostBytes(info.fileName());
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  // Writers queue on the folder's lock: the folder stays while each write replaces the file,
  // so a writer that waited gets the file as it is then and never has to race for it again.
  struct Folder {
    int fd = -1;
    ~Folder() {
      if (fd >= 0) ::close(fd);
    }
  } folder;
  folder.fd = openFolderMadeIfMissing(info.absolutePath(), user);
  if (folder.fd < 0) return fail(errno);
  if (!lockExclusiveUntil(folder.fd, deadline)) return fail(errno);
  while (std::chrono::steady_clock::now() < deadline) {
    // The file is opened without following a link; made here, it is the user's, while one
    // that exists keeps its owner.
    int fd = ::openat(folder.fd, name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
      fd = ::openat(folder.fd, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    0600);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd >= 0 && user >= 0) giveToUser(fd, user);
    }
    if (fd < 0) return fail(errno);
    // The file's own lock still guards against a writer that could not open the folder.
    if (!lockExclusiveUntil(fd, deadline)) {
      const int error = errno;
      ::close(fd);
      return fail(error);
    }
    // Another writer may have renamed its new file in while we waited: lock that one instead.
    struct stat locked, current;
    if (::fstat(fd, &locked) != 0 ||
        ::fstatat(folder.fd, name.constData(), &current, AT_SYMLINK_NOFOLLOW) != 0 ||
        locked.st_ino != current.st_ino || locked.st_dev != current.st_dev) {
      ::close(fd);
      continue;
    }
    removeStaleReplacements(folder.fd, name);
    QByteArray old;
    if (!readToEnd(fd, old)) {
      const int error = errno;
      ::close(fd);
      return fail(error);
    }
    const std::optional<QByteArray> replacement = change(old);
    if (!replacement) {
      ::close(fd);
      return true;
    }
    const QByteArray temp = FileBeside::processName(name, ::getpid());
    ::unlinkat(folder.fd, temp.constData(), 0);
    FileBeside out;
    if (!out.create(folder.fd, temp, 0600)) {
      const int error = errno;
      ::close(fd);
      return fail(error);
    }
    ::fchmod(out.descriptor(), locked.st_mode & 0777);
    // The new file takes the place of the old one with its owner.
    if (::geteuid() == 0) (void)::fchown(out.descriptor(), locked.st_uid, locked.st_gid);
    // Synced, renamed, and the rename itself on the disk before the lock goes.
    if (!out.write(replacement->constData(), replacement->size()) || !out.commit(name, true)) {
      const int error = errno;
      ::close(fd);
      return fail(error ? error : EIO);
    }
    ::close(fd);
    return true;
  }
  return fail(EBUSY);
}

}  // namespace platform
