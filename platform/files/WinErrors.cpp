/*
 * Keeps a Windows-style last-error number for each thread and turns errno values into such
 * numbers. fail and failFor store the number and return false, so a caller can write "return
 * fail(errno)".
 */
#include "platform/files/WinErrors.h"

#include <errno.h>
#include <sys/stat.h>

#include <QFileInfo>

#include "platform/files/WinFilesParts.h"

namespace platform {

namespace {

// thread_local, so a failure on one thread never overwrites the error another thread is about to
// read.
thread_local uint32_t lastError = 0;

}  // namespace

uint32_t GetLastError() {
  return lastError;
}
void SetLastError(uint32_t error) {
  lastError = error;
}

// Any errno value not listed here falls through to the general failure number.
uint32_t windowsErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return 0;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:
      return ERROR_SHARING_VIOLATION;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EFBIG:
      return 223;  // ERROR_FILE_TOO_LARGE
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EMFILE:
    case ENFILE:
      return 4;  // ERROR_TOO_MANY_OPEN_FILES
    case ENOMEM:
      return 8;  // ERROR_NOT_ENOUGH_MEMORY
    case EIO:
      return 1117;  // ERROR_IO_DEVICE
    case ENOEXEC:
      return 193;  // ERROR_BAD_EXE_FORMAT
    default:
      return 31;  // ERROR_GEN_FAILURE
  }
}

bool fail(int error) {
  SetLastError(windowsErrorFromErrno(error));
  return false;
}

// ENOENT means "file not found" when the folder exists, else "path not found", as Windows says.
uint32_t notFoundError(const QString& host) {
  struct stat st;
  // The parent folder decides the number. For "/data/a/b.txt", an existing folder "/data/a" gives
  // 2, and a missing one (or a file of that name) gives 3.
  const QString parent = QFileInfo(host).absolutePath();
  if (::stat(hostBytes(parent).constData(), &st) == 0 && S_ISDIR(st.st_mode))
    return ERROR_FILE_NOT_FOUND;
  return ERROR_PATH_NOT_FOUND;
}

bool failFor(const QString& host, int error) {
  // Only ENOENT needs the path; every other errno value is translated on its own.
  SetLastError(error == ENOENT ? notFoundError(host) : windowsErrorFromErrno(error));
  return false;
}

}  // namespace platform
