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
#include "platform/files/WinFilesParts.h"

namespace platform {

namespace {

bool writeAll(int fd, const char* data, qsizetype size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size_t(size));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

bool readAll(int fd, QByteArray& out) {
  out.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    out.append(buffer, n);
  }
}

// The owner an elevated program gives its files: the user who started it and that user's group.
void giveToUser(int fd, int64_t user) {
  (void)handToUser(fd, user);
}

// Creates the missing folders of a path; run elevated for a user, each new folder is the
// user's and no folder on the way may be a link.
bool makeFolders(const QString& folder, int64_t user) {
  if (user < 0) return QDir().mkpath(folder) || fail(EACCES);
  QString path;
  for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts)) {
    path += u'/' + part;
    const QByteArray bytes = hostBytes(path);
    struct stat st;
    if (::lstat(bytes.constData(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return fail(S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR);
      continue;
    }
    if (::mkdir(bytes.constData(), 0700) != 0 && errno != EEXIST) return fail(errno);
    const int created = ::open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (created < 0) return fail(errno);
    giveToUser(created, user);
    ::close(created);
  }
  return true;
}

// Files "<name>.<pid>.new" that a writer killed before its rename left behind. Called under
// the exclusive lock: no live writer has such a file then.
void removeStaleReplacements(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  const QByteArray folder = slash < 0 ? QByteArray(".") : path.left(slash + 1);
  const QByteArray prefix = path.mid(slash + 1) + ".";
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return;
  while (dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (!name.startsWith(prefix) || !name.endsWith(".new")) continue;
    bool numeric = false;
    name.mid(prefix.size(), name.size() - prefix.size() - 4).toLongLong(&numeric);
    if (numeric) ::unlink((folder + (folder.endsWith('/') ? "" : "/") + name).constData());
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
  const bool ok = readAll(fd, contents);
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
  const QByteArray path = hostBytes(target);
  const QFileInfo info(target);
  if (!makeFolders(info.absolutePath(), user)) return false;
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  // Writers queue on the folder's lock: the folder stays while each write replaces the file,
  // so a writer that waited gets the file as it is then and never has to race for it again.
  struct Folder {
    int fd = -1;
    ~Folder() {
      if (fd >= 0) ::close(fd);
    }
  } folder;
  folder.fd = ::open(hostBytes(info.absolutePath()).constData(),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC | (user >= 0 ? O_NOFOLLOW : 0));
  if (folder.fd >= 0 && !lockExclusiveUntil(folder.fd, deadline)) return fail(errno);
  while (std::chrono::steady_clock::now() < deadline) {
    const int fd =
        ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | (user >= 0 ? O_NOFOLLOW : 0), 0600);
    if (fd < 0) return fail(errno);
    if (user >= 0) giveToUser(fd, user);
    // The file's own lock still guards against a writer that could not open the folder.
    if (!lockExclusiveUntil(fd, deadline)) {
      const int error = errno;
      ::close(fd);
      return fail(error);
    }
    // Another writer may have renamed its new file in while we waited: lock that one instead.
    struct stat locked, current;
    if (::fstat(fd, &locked) != 0 || ::stat(path.constData(), &current) != 0 ||
        locked.st_ino != current.st_ino || locked.st_dev != current.st_dev) {
      ::close(fd);
      continue;
    }
    removeStaleReplacements(path);
    QByteArray old;
    if (!readAll(fd, old)) {
      const int error = errno;
      ::close(fd);
      return fail(error);
    }
    const std::optional<QByteArray> replacement = change(old);
    if (!replacement) {
      ::close(fd);
      return true;
    }
    const QByteArray temp = path + "." + QByteArray::number(::getpid()) + ".new";
    ::unlink(temp.constData());
    const int out =
        ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
      const int error = errno;
      ::close(fd);
      return fail(error);
    }
    ::fchmod(out, locked.st_mode & 0777);
    if (user >= 0) giveToUser(out, user);
    bool ok = writeAll(out, replacement->constData(), replacement->size()) && ::fsync(out) == 0;
    int error = errno;
    ok = (::close(out) == 0) && ok;
    if (ok && ::rename(temp.constData(), path.constData()) != 0) {
      error = errno;
      ok = false;
    }
    if (!ok) {
      ::unlink(temp.constData());
      ::close(fd);
      return fail(error ? error : EIO);
    }
    // The rename itself must reach the disk before the lock goes.
    if (folder.fd >= 0) {
      ::fsync(folder.fd);
    } else if (const int opened =
                   ::open(hostBytes(info.absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
               opened >= 0) {
      ::fsync(opened);
      ::close(opened);
    }
    ::close(fd);
    return true;
  }
  return fail(EBUSY);
}

}  // namespace platform
