#include "platform/files/NameClaim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>

#include "platform/files/DriveMap.h"
#include "platform/files/WinFilesParts.h"

namespace platform {

NameClaim::NameClaim(const QString& folderWindowsPath, const QString& name) {
  const QString folder = DriveMap::toHostPath(folderWindowsPath);
  if (folder.isEmpty()) return;
  // Named by a hash of the name: as short as any file name, whatever the name holds.
  const QByteArray hash =
      QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(24);
  hostPath_ = hostBytes(folder + (folder.endsWith(u'/') ? "" : "/") + ".Anspruch-" +
                        QString::fromLatin1(hash) + ".lock");
  // A claim that was given up between our open and our lock removed the file we locked: then
  // the name's file is opened afresh.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const int fd = ::open(hostPath_.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      state_ = State::ClaimedElsewhere;
      return;
    }
    struct stat locked {
    }, current{};
    if (::fstat(fd, &locked) == 0 && ::lstat(hostPath_.constData(), &current) == 0 &&
        locked.st_ino == current.st_ino && locked.st_dev == current.st_dev) {
      fd_ = fd;
      state_ = State::Claimed;
      return;
    }
    ::close(fd);
  }
}

NameClaim::~NameClaim() {
  if (fd_ < 0) return;
  // Removed while still locked, so nobody locks a file that is about to go.
  ::unlink(hostPath_.constData());
  ::close(fd_);
}

}  // namespace platform
