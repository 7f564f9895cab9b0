#include "platform/files/FileLocks.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QList>

#include "platform/files/DriveMap.h"

namespace platform {

namespace {

// The share-mode locks of our own file handles lie at this offset and beyond (WinFiles.cpp);
// they are the platform's business, not a sign of a foreign lock.
constexpr off_t kShareLockBase = off_t(0x7FFFFFFF00000000LL);

QByteArray readSmallFile(const char* path) {
  QFile file(QString::fromLatin1(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// A POSIX or open-file-description lock on the data of the file, by anyone but this descriptor.
bool hasDataLock(int fd) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = kShareLockBase;
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

// An flock (or lease) of another process, as /proc/locks lists it: "1: FLOCK ADVISORY WRITE
// <pid> <major>:<minor>:<inode> 0 EOF" (major and minor in hex).
bool hasForeignFlock(const struct stat& st) {
  const QByteArray locks = readSmallFile("/proc/locks");
  const QByteArray key =
      QByteArray::number(qulonglong(major(st.st_dev)), 16).rightJustified(2, '0') + ':' +
      QByteArray::number(qulonglong(minor(st.st_dev)), 16).rightJustified(2, '0') + ':' +
      QByteArray::number(qulonglong(st.st_ino));
  const QByteArray ownPid = QByteArray::number(qlonglong(::getpid()));
  for (const QByteArray& line : locks.split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    // "->" marks a waiter: the fields are shifted by one.
    const qsizetype shift = fields.size() > 1 && fields[1] == "->" ? 1 : 0;
    if (fields.size() < 6 + shift) continue;
    const QByteArray& kind = fields[1 + shift];
    if (kind != "FLOCK" && kind != "LEASE" && kind != "DELEG") continue;
    if (fields[5 + shift] != key || fields[4 + shift] == ownPid) continue;
    return true;
  }
  return false;
}

// Whether a process has the file open for writing, by the open files under /proc (only the
// processes this user may look into). Used where the kernel grants no lease.
bool openForWritingByScan(const struct stat& st) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return false;
  bool found = false;
  while (!found) {
    const dirent* entry = ::readdir(proc);
    if (!entry) break;
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const QByteArray base = QByteArray("/proc/") + entry->d_name;
    DIR* fds = ::opendir((base + "/fd").constData());
    if (!fds) continue;
    while (const dirent* fdEntry = ::readdir(fds)) {
      if (fdEntry->d_name[0] < '0' || fdEntry->d_name[0] > '9') continue;
      struct stat target;
      if (::stat((base + "/fd/" + fdEntry->d_name).constData(), &target) != 0) continue;
      if (target.st_dev != st.st_dev || target.st_ino != st.st_ino) continue;
      const QByteArray info = readSmallFile((base + "/fdinfo/" + fdEntry->d_name).constData());
      const qsizetype at = info.indexOf("flags:");
      if (at < 0) continue;
      bool ok = false;
      const int flags = info.mid(at + 6, info.indexOf('\n', at) - at - 6).trimmed().toInt(&ok, 8);
      if (ok && (flags & O_ACCMODE) != O_RDONLY) {
        found = true;
        break;
      }
    }
    ::closedir(fds);
  }
  ::closedir(proc);
  return found;
}

// A read lease is granted only while no process has the file open for writing; taken and given
// back at once.
bool openForWriting(int fd, const struct stat& st) {
  if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    return false;
  }
  if (errno == EAGAIN) return true;
  return openForWritingByScan(st);  // not the owner, or a file system without leases
}

}  // namespace

bool isFileHeldByOthers(const QString& windowsPath) {
  const QString host = DriveMap::toHostPath(windowsPath);
  if (host.isEmpty()) return false;
  const QByteArray bytes = QFile::encodeName(host);
  const int fd = ::open(bytes.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  bool held = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    held = hasDataLock(fd) || hasForeignFlock(st) || openForWriting(fd, st);
  ::close(fd);
  return held;
}

}  // namespace platform
