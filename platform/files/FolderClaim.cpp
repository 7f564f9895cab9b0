#include "platform/files/FolderClaim.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "platform/files/DriveMap.h"
#include "platform/files/WinFiles.h"

namespace platform {

namespace {

// The claim is an flock on this file inside the folder, held while the claiming process lives.
constexpr char kLockName[] = "/.belegt";

// The folder is made and locked beside its parent first and then moved into it, so that an
// emptying of the parent never sees it unclaimed.
QByteArray stagingPath(const QByteArray& parent, const QByteArray& name) {
  const qsizetype cut = parent.lastIndexOf('/');
  return (cut > 0 ? parent.left(cut) : QByteArray()) + "/." + name;
}

// Renames without replacing an existing entry (errno EEXIST when there is one).
bool moveNew(const QByteArray& from, const QByteArray& to) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat st;  // a file system without RENAME_NOREPLACE
  if (::lstat(to.constData(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.constData(), to.constData()) == 0;
}

}  // namespace

ClaimedFolder::ClaimedFolder(const QString& parentWindowsFolder, const QString& prefix) {
  QByteArray parent = QFile::encodeName(DriveMap::toHostPath(parentWindowsFolder));
  while (parent.endsWith('/') && parent.size() > 1) parent.chop(1);
  if (parent.isEmpty()) return;
  const QByteArray stem = QFile::encodeName(prefix) + QByteArray::number(qint64(::getpid()));
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const QByteArray name = attempt == 0 ? stem : stem + '_' + QByteArray::number(attempt);
    const QByteArray target = parent + '/' + name;
    const QByteArray staging = stagingPath(parent, name);
    if (::mkdir(staging.constData(), 0700) != 0) {
      if (errno == EEXIST) continue;
      return;
    }
    const int fd =
        ::open((staging + kLockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || !moveNew(staging, target)) {
      const int error = errno;
      if (fd >= 0) ::close(fd);
      removeHostTree(staging);
      if (error == EEXIST || error == ENOTEMPTY) continue;
      return;
    }
    lockDescriptor_ = fd;
    hostPath_ = target;
    windowsPath_ = parentWindowsFolder;
    if (!windowsPath_.endsWith(u'\\')) windowsPath_ += u'\\';
    windowsPath_ += QFile::decodeName(name) + u'\\';
    return;
  }
}

ClaimedFolder::~ClaimedFolder() {
  remove();
}

void ClaimedFolder::remove() {
  if (lockDescriptor_ < 0) return;
  removeHostTree(hostPath_);
  ::close(lockDescriptor_);
  lockDescriptor_ = -1;
}

bool isClaimedByLiveProcess(const QByteArray& hostFolder) {
  const int fd = ::open((hostFolder + kLockName).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

}  // namespace platform
