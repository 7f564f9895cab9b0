#include "platform/files/ElevatedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

QString errnoText(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

// Opens a folder by walking its canonical path from "/" one name at a time, refusing a
// symbolic link at every step: a folder swapped for a link after the path was resolved is
// never entered.
int openFolderWithoutLinks(const QString& folder, int* error) {
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  if (canonical.isEmpty() || !canonical.startsWith('/')) {
    *error = ENOENT;
    return -1;
  }
  int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return -1;
  }
  for (const QString& part : canonical.split('/', Qt::SkipEmptyParts)) {
    const int next = ::openat(fd, QFile::encodeName(part).constData(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int saved = errno;
    ::close(fd);
    if (next < 0) {
      *error = saved;
      return -1;
    }
    fd = next;
  }
  return fd;
}

}  // namespace

int64_t invokingUserId() {
  for (const char* name : {"PKEXEC_UID", "SUDO_UID"}) {
    bool ok = false;
    const int64_t uid = qEnvironmentVariable(name).toLongLong(&ok);
    if (ok && uid >= 0 && uid < (int64_t(1) << 32)) return uid;
  }
  return -1;
}

bool handToUser(int fd, int64_t user) {
  gid_t group = gid_t(-1);
  bool ok = false;
  const int64_t sudoGroup = qEnvironmentVariable("SUDO_GID").toLongLong(&ok);
  if (ok && qEnvironmentVariableIsEmpty("PKEXEC_UID"))
    group = gid_t(sudoGroup);
  else if (const passwd* entry = ::getpwuid(uid_t(user)))
    group = entry->pw_gid;
  return ::fchown(fd, uid_t(user), group) == 0;
}

ElevatedFile::~ElevatedFile() {
  if (fd_ >= 0) ::close(fd_);
  if (folder_ >= 0) {
    if (!temporaryName_.isEmpty())
      ::unlinkat(folder_, QFile::encodeName(temporaryName_).constData(), 0);
    ::close(folder_);
  }
}

bool ElevatedFile::create(const QString& hostPath) {
  const QFileInfo info(hostPath);
  name_ = info.fileName();
  if (name_.isEmpty() || name_ == "." || name_ == "..") {
    error_ = errnoText(EINVAL);
    return false;
  }
  int error = 0;
  folder_ = openFolderWithoutLinks(info.path(), &error);
  if (folder_ < 0) {
    error_ = errnoText(error);
    return false;
  }
  // A fresh name that nobody can have prepared: O_EXCL with O_NOFOLLOW creates it or fails.
  for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
    const QString candidate =
        "." + name_ + "." + QString::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
    fd_ = ::openat(folder_, QFile::encodeName(candidate).constData(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ >= 0)
      temporaryName_ = candidate;
    else if (errno != EEXIST)
      break;
  }
  if (fd_ < 0) {
    error_ = errnoText(errno);
    return false;
  }
  // The user who asked for the list owns it, not the administrator.
  const int64_t uid = invokingUserId();
  if (uid >= 0 && ::geteuid() == 0) {
    if (!handToUser(fd_, uid)) {
      error_ = errnoText(errno);
      return false;
    }
  }
  return true;
}

bool ElevatedFile::write(const void* data, int64_t size) {
  if (fd_ < 0 || failed_) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t done = ::write(fd_, p, size_t(size));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      error_ = errnoText(done < 0 ? errno : ENOSPC);
      failed_ = true;
      return false;
    }
    p += done;
    size -= done;
  }
  return true;
}

bool ElevatedFile::commit() {
  if (fd_ < 0 || failed_) return false;
  const int result = ::close(fd_);
  fd_ = -1;
  if (result != 0) {
    error_ = errnoText(errno);
    return false;
  }
  if (::renameat(folder_, QFile::encodeName(temporaryName_).constData(), folder_,
                 QFile::encodeName(name_).constData()) != 0) {
    error_ = errnoText(errno);
    return false;
  }
  temporaryName_.clear();
  return true;
}

}  // namespace platform
