#include "platform/files/ElevatedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// Opens a folder by walking its path from "/" one name at a time, refusing a symbolic link at
// every step. For another user the path is walked as given, so no link of theirs is ever
// entered; for the program's own user it is resolved first, and a folder swapped for a link
// after that is still not entered.
int openFolderWithoutLinks(const QString& folder, bool forAnotherUser, int* error) {
  const QString canonical = forAnotherUser ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath())
                                           : QFileInfo(folder).canonicalFilePath();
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
  file_.discard();  // while the folder is still open
  if (folder_ >= 0) ::close(folder_);
}

bool ElevatedFile::create(const QString& hostPath) {
  const QFileInfo info(hostPath);
  name_ = info.fileName();
  if (name_.isEmpty() || name_ == "." || name_ == "..") {
    error_ = errnoText(EINVAL);
    return false;
  }
  int error = 0;
  const int64_t uid = invokingUserId();
  const bool forAnotherUser = uid >= 0 && ::geteuid() == 0;
  folder_ = openFolderWithoutLinks(info.path(), forAnotherUser, &error);
  if (folder_ < 0) {
    error_ = errnoText(error);
    return false;
  }
  // A fresh name that nobody can have prepared: created new without following a link, or not.
  bool created = false;
  for (int attempt = 0; attempt < 16 && !created; ++attempt) {
    created = file_.create(folder_, QFile::encodeName(FileBeside::freshName(name_)), 0644);
    if (!created && errno != EEXIST) break;
  }
  if (!created) {
    error_ = errnoText(errno);
    return false;
  }
  // The user who asked for the list owns it, not the administrator.
  if (forAnotherUser) {
    if (!handToUser(file_.descriptor(), uid)) {
      error_ = errnoText(errno);
      return false;
    }
  }
  return true;
}

bool ElevatedFile::write(const void* data, int64_t size) {
  if (file_.descriptor() < 0 || failed_) return false;
  if (file_.write(data, size)) return true;
  error_ = errnoText(errno);
  failed_ = true;
  return false;
}

bool ElevatedFile::commit() {
  if (file_.descriptor() < 0 || failed_) return false;
  if (!file_.commit(QFile::encodeName(name_), false)) {
    error_ = errnoText(errno);
    return false;
  }
  return true;
}

}  // namespace platform
