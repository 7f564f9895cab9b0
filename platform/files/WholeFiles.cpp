#include "platform/files/WholeFiles.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// The folder of a path given as a name relative to AT_FDCWD.
QByteArray folderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

}  // namespace

bool readToEnd(int fd, QByteArray& contents) {
  // A file that ends within the first piece is read without asking its length (one system
  // call less, which the settings' small files feel); a longer one gets room for its whole
  // length at once, and one byte more, so the read that finds the end needs no growth.
  char first[65536];
  qsizetype used = 0;
  auto readInto = [fd](char* at, qsizetype room) {
    for (;;) {
      const ssize_t n = ::read(fd, at, size_t(room));
      if (n >= 0 || errno != EINTR) return qsizetype(n);
    }
  };
  while (used < qsizetype(sizeof first)) {
    const qsizetype n = readInto(first + used, qsizetype(sizeof first) - used);
    if (n <= 0) {
      const int error = errno;
      contents = QByteArray(first, used);  // on an error: what was read before it
      errno = error;
      return n == 0;
    }
    used += n;
  }
  struct stat st;
  const int64_t size = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
  contents = QByteArray(std::max<qsizetype>(qsizetype(size) + 1, 2 * used), Qt::Uninitialized);
  std::memcpy(contents.data(), first, size_t(used));
  for (;;) {
    if (used == contents.size()) contents.resize(contents.size() * 2);  // the file grew meanwhile
    const qsizetype n = readInto(contents.data() + used, contents.size() - used);
    if (n < 0) {
      const int error = errno;
      contents.truncate(used);
      errno = error;
      return false;
    }
    if (n == 0) break;
    used += n;
  }
  contents.truncate(used);
  return true;
}

bool writeAll(int fd, const void* data, int64_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t done = ::write(fd, p, size_t(size));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      if (done == 0) errno = ENOSPC;
      return false;
    }
    p += done;
    size -= done;
  }
  return true;
}

QString FileBeside::freshName(const QString& target) {
  return u'.' + target + u'.' + QString::number(QRandomGenerator::global()->generate64(), 36) +
         QStringLiteral(".tmp");
}

QByteArray FileBeside::processName(const QByteArray& target, int64_t processId) {
  return target + '.' + QByteArray::number(processId) + ".new";
}

bool FileBeside::isProcessName(const QByteArray& name, const QByteArray& target) {
  const QByteArray prefix = target + '.';
  if (!name.startsWith(prefix) || !name.endsWith(".new")) return false;
  bool numeric = false;
  name.mid(prefix.size(), name.size() - prefix.size() - 4).toLongLong(&numeric);
  return numeric;
}

FileBeside::~FileBeside() {
  discard();
}

void FileBeside::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!name_.isEmpty()) {
    const int error = errno;
    ::unlinkat(folder_, name_.constData(), 0);
    errno = error;
  }
  name_.clear();
}

bool FileBeside::create(int folder, const QByteArray& name, mode_t mode) {
  discard();
  spoilt_ = false;
  folder_ = folder;
  fd_ = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 mode);
  if (fd_ < 0) return false;
  name_ = name;
  return true;
}

bool FileBeside::write(const void* data, int64_t size) {
  if (fd_ < 0 || spoilt_) {
    errno = EBADF;
    return false;
  }
  if (writeAll(fd_, data, size)) return true;
  spoilt_ = true;
  return false;
}

bool FileBeside::commit(const QByteArray& target, bool sync) {
  if (fd_ < 0 || spoilt_) {
    const int error = spoilt_ ? EIO : EBADF;
    discard();
    errno = error;
    return false;
  }
  bool ok = !sync || ::fsync(fd_) == 0;
  int error = ok ? 0 : errno;
  if (::close(fd_) != 0 && ok) {
    error = errno;
    ok = false;
  }
  fd_ = -1;
  if (ok && ::renameat(folder_, name_.constData(), folder_, target.constData()) != 0) {
    error = errno;
    ok = false;
  }
  if (!ok) {
    discard();
    errno = error ? error : EIO;
    return false;
  }
  name_.clear();
  if (sync) {
    // The rename itself reaches the disk with the folder.
    if (folder_ != AT_FDCWD) {
      ::fsync(folder_);
    } else if (const int opened = ::open(folderOf(target).constData(), O_RDONLY | O_CLOEXEC);
               opened >= 0) {
      ::fsync(opened);
      ::close(opened);
    }
  }
  return true;
}

}  // namespace platform
