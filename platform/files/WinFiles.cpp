/*
 * Implements Windows-style file functions on the host file system. Each function maps its Windows
 * path to a host path through DriveMap. An unmapped path fails with "path not found". Any other
 * failure leaves a Windows error number from the errno value, through fail or failFor.
 */
#include "platform/files/WinFiles.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "platform/files/DriveMap.h"
#include "platform/files/WinFilesParts.h"

namespace platform {

// Encodes a host path in the file name encoding Qt uses for the local system.
QByteArray hostBytes(const QString& hostPath) {
  return QFile::encodeName(hostPath);
}

// The host path of a Windows path; empty (and the error "path not found") when it has none.
QString hostOf(const QString& windowsPath) {
  const QString host = DriveMap::toHostPath(windowsPath);
  if (host.isEmpty()) SetLastError(ERROR_PATH_NOT_FOUND);
  return host;
}

QDateTime toDateTime(const struct timespec& time) {
  // The nanoseconds are cut down to milliseconds, so tv_nsec 999999999 adds 999 ms.
  return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000);
}

bool FileExists(const QString& windowsPath) {
  const QString host = hostOf(windowsPath);
  if (host.isEmpty()) return false;
  struct stat st;
  // stat follows links, and anything that is not a directory, devices included, counts as a file.
  return ::stat(hostBytes(host).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const QString& windowsPath) {
  const QString host = hostOf(windowsPath);
  if (host.isEmpty()) return false;
  struct stat st;
  return ::stat(hostBytes(host).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const QString& windowsPath) {
  const QString host = hostOf(windowsPath);
  if (host.isEmpty()) return false;
  if (::mkdir(hostBytes(host).constData(), 0777) != 0) return failFor(host, errno);
  return true;
}

bool ForceDirectories(const QString& windowsPath) {
  const QString host = hostOf(windowsPath);
  if (host.isEmpty()) return false;
  // mkpath also succeeds when the folder already exists, and any failure is reported as 5.
  if (QDir().mkpath(host)) return true;
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

bool DeleteFileW(const QString& windowsPath) {
  const QString host = hostOf(windowsPath);
  if (host.isEmpty()) return false;
  const QByteArray bytes = hostBytes(host);
  struct stat st;
  // lstat does not follow links, so a link to a folder is removed like a file, while a real folder
  // is refused with 5.
  if (::lstat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode)) return fail(EACCES);
  if (::unlink(bytes.constData()) != 0) return failFor(host, errno);
  return true;
}

bool MoveFileW(const QString& from, const QString& to) {
  const QString hostFrom = hostOf(from);
  const QString hostTo = hostOf(to);
  if (hostFrom.isEmpty() || hostTo.isEmpty()) return false;
  const QByteArray a = hostBytes(hostFrom), b = hostBytes(hostTo);
  struct stat st;
  // The source is checked first, so a missing source reports "not found" for itself and not for
  // the target.
  if (::lstat(a.constData(), &st) != 0) return failFor(hostFrom, errno);
  // MoveFile never replaces an existing target.
  if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
    return true;
  int error = errno;
  if (error == EINVAL || error == ENOSYS) {  // file system without RENAME_NOREPLACE
    struct stat target;
    if (::lstat(b.constData(), &target) == 0) return fail(EEXIST);
    if (::rename(a.constData(), b.constData()) == 0) return true;
    error = errno;
  }
  // QFile::copy does not overwrite an existing file. The original is unlinked only after the copy
  // succeeds, and a failed unlink still counts as success.
  if (error == EXDEV && S_ISREG(st.st_mode)) {
    // Across volumes a file is copied and the original removed, as Windows does.
    if (!QFile::copy(hostFrom, hostTo)) return fail(EACCES);
    ::unlink(a.constData());
    return true;
  }
  // The source existed at the lstat above, so ENOENT here is put down to the target's folder.
  if (error == ENOENT) return failFor(hostTo, error);
  return fail(error);
}

bool MoveFileReplacing(const QString& from, const QString& to) {
  const QString hostFrom = hostOf(from);
  const QString hostTo = hostOf(to);
  if (hostFrom.isEmpty() || hostTo.isEmpty()) return false;
  if (::rename(hostBytes(hostFrom).constData(), hostBytes(hostTo).constData()) == 0) return true;
  const int error = errno;
  // rename replaces an existing target, so ENOENT is put down to the source.
  if (error == ENOENT) return failFor(hostFrom, error);
  return fail(error);
}

bool CreateHardLinkW(const QString& newName, const QString& existing) {
  const QString hostNew = hostOf(newName);
  const QString hostExisting = hostOf(existing);
  if (hostNew.isEmpty() || hostExisting.isEmpty()) return false;
  if (::link(hostBytes(hostExisting).constData(), hostBytes(hostNew).constData()) == 0) return true;
  return fail(errno);
}

int64_t GetFileSize64(const QString& windowsPath) {
  const QString host = hostOf(windowsPath);
  if (host.isEmpty()) return -1;
  struct stat st;
  if (::stat(hostBytes(host).constData(), &st) != 0) {
    failFor(host, errno);
    return -1;
  }
  // A directory yields -1 but leaves the thread's last error unchanged.
  if (S_ISDIR(st.st_mode)) return -1;
  return st.st_size;
}

int32_t GetFileSize32(const QString& windowsPath) {
  const int64_t size = GetFileSize64(windowsPath);
  if (size < 0) return -1;
  // Only the low 32 bits are kept and read as signed: 4294967301 bytes gives 5, and 3221225472
  // gives -1073741824.
  return static_cast<int32_t>(static_cast<uint32_t>(size & 0xFFFFFFFF));
}

QDateTime FileLastWriteTime(const QString& windowsPath) {
  const QString host = hostOf(windowsPath);
  if (host.isEmpty()) return {};
  struct stat st;
  if (::stat(hostBytes(host).constData(), &st) != 0) {
    failFor(host, errno);
    return {};
  }
  return toDateTime(st.st_mtim);
}

// The result is f_bavail times f_frsize, so 1000 free blocks of 4096 bytes give 4096000.
int64_t GetDiskFreeBytes(const QString& windowsPath) {
  const QString host = hostOf(windowsPath);
  if (host.isEmpty()) return -1;
  struct statvfs volume;
  if (::statvfs(hostBytes(host).constData(), &volume) != 0) {
    failFor(host, errno);
    return -1;
  }
  // f_bavail leaves out the blocks kept back for root, as the caller's quota would.
  return int64_t(volume.f_bavail) * int64_t(volume.f_frsize);
}

}  // namespace platform
