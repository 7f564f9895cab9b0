/*
 * Opens files named by Windows paths and emulates CreateFileW share modes with advisory
 * open-file-description byte-range locks far past any data. open first checks four lock slots for
 * conflicts, then marks its own access and denied sharing in them, and truncates only after that.
 * The locks belong to the descriptor, so they last until close() or destruction. The read, write,
 * seek and flush methods store a Windows error number in lastError_, and most of them also store
 * it in the thread's last error.
 */
#include "platform/files/WinFileHandles.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>

#include "platform/files/DriveMap.h"
#include "platform/files/WinErrors.h"
#include "platform/files/WinFilesParts.h"

namespace platform {

namespace {

// Byte-range locks far beyond any data stand for the open handles' access and denied sharing.
// They are open-file-description locks, so they also work between two handles of one process.
// Each slot is a range; a handle locks one byte of its own in it (a write-only handle can only
// take write locks, which must not collide), and a slot is in use when any byte of it is locked.
constexpr off_t kLockBase = off_t(0x7FFFFFFF00000000LL);
// Each slot is 16777216 bytes, so slot 3 (DeniesWrite) begins at kLockBase + 50331648.
constexpr off_t kSlotSize = off_t(1) << 24;
enum LockSlot { HasRead = 0, HasWrite = 1, DeniesRead = 2, DeniesWrite = 3 };

// Asks whether any other open file description holds a lock anywhere in the slot. A write-lock
// probe conflicts with both read and write locks, and the kernel leaves out locks of the asking
// description, so a handle's own marks never block it.
bool slotFree(int fd, LockSlot slot) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kLockBase + slot * kSlotSize;
  lock.l_len = kSlotSize;
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return true;  // no locks here: nothing to honour
  return lock.l_type == F_UNLCK;
}

// Locks a single random byte in the slot. A handle opened only for writing must take a write lock;
// two write locks on the same byte would collide (EAGAIN or EACCES), so another byte is tried, up
// to 16 times. Read locks may share a byte. Any other error ends the attempts.
void holdSlot(int fd, LockSlot slot, bool readable) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    struct flock lock = {};
    lock.l_type = readable ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kLockBase + slot * kSlotSize +
                   off_t(QRandomGenerator::global()->bounded(quint64(kSlotSize)));
    lock.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0 || (errno != EAGAIN && errno != EACCES)) return;
  }
}

// Times become nanoseconds since 1970 as int64_t, so two stamps compare as whole values.
FileStamp stampOf(const struct stat& st) {
  auto nanoseconds = [](const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
  return FileStamp{uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
                   nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

}  // namespace

std::optional<FileStamp> hostFileStamp(const QByteArray& hostPath) {
  struct stat st;
  if (::stat(hostPath.constData(), &st) != 0) return std::nullopt;
  return stampOf(st);
}

// ---------------------------------------------------------------------------------------------

WinFile::~WinFile() {
  close();
}

// The source is left with fd_ -1, so its destructor does not close the descriptor that moved here.
WinFile::WinFile(WinFile&& other) noexcept : fd_(other.fd_), lastError_(other.lastError_) {
  other.fd_ = -1;
}

WinFile& WinFile::operator=(WinFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    lastError_ = other.lastError_;
    other.fd_ = -1;
  }
  return *this;
}

bool WinFile::open(const QString& windowsPath, Access access, unsigned share,
                   Disposition disposition) {
  close();
  // Stores the error in the handle and in the thread, and closes any descriptor already opened, so
  // every failure path leaves the handle closed.
  auto failWith = [this](uint32_t error) {
    lastError_ = int(error);
    SetLastError(error);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
  };
  const QString host = DriveMap::toHostPath(windowsPath);
  if (host.isEmpty()) return failWith(ERROR_PATH_NOT_FOUND);
  const bool reads = access == Access::Read || access == Access::ReadWrite;
  const bool writes = access == Access::Write || access == Access::ReadWrite;
  int flags = O_CLOEXEC | (access == Access::Read    ? O_RDONLY
                           : access == Access::Write ? O_WRONLY
                                                     : O_RDWR);
  switch (disposition) {
    case Disposition::CreateAlways:
      flags |= O_CREAT | O_TRUNC;
      break;
    case Disposition::CreateNew:
      flags |= O_CREAT | O_EXCL;
      break;
    case Disposition::OpenExisting:
      break;
    case Disposition::OpenAlways:
      flags |= O_CREAT;
      break;
    case Disposition::TruncateExisting:
      flags |= O_TRUNC;
      break;
  }
  // Truncation is delayed until the share check has passed, so a refused open changes nothing.
  const bool truncate = flags & O_TRUNC;
  flags &= ~O_TRUNC;
  const QByteArray bytes = hostBytes(host);
  fd_ = ::open(bytes.constData(), flags, 0666);
  if (fd_ < 0) {
    const int error = errno;
    if (error == EEXIST) return failWith(ERROR_FILE_EXISTS);
    if (error == ENOENT) return failWith(notFoundError(host));
    return failWith(windowsErrorFromErrno(error));
  }
  struct stat st;
  // Directories can be opened read-only on the host, but as files they are refused with 5.
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) return failWith(ERROR_ACCESS_DENIED);
  // Share modes between the handles of our programs: advisory, through the lock slots.
  if ((reads && !slotFree(fd_, DeniesRead)) || (writes && !slotFree(fd_, DeniesWrite)) ||
      (!(share & ShareRead) && !slotFree(fd_, HasRead)) ||
      (!(share & ShareWrite) && !slotFree(fd_, HasWrite)))
    return failWith(ERROR_SHARING_VIOLATION);
  // Marks are set only after every check has passed. For example, a handle opened for reading with
  // ShareRead alone holds HasRead and DeniesWrite. A later ReadWrite open then finds DeniesWrite
  // taken and fails with 32, while a later Read open with ShareRead passes.
  if (reads) holdSlot(fd_, HasRead, reads);
  if (writes) holdSlot(fd_, HasWrite, reads);
  if (!(share & ShareRead)) holdSlot(fd_, DeniesRead, reads);
  if (!(share & ShareWrite)) holdSlot(fd_, DeniesWrite, reads);
  // Truncation comes after the marks, so an open that is refused has already returned without
  // touching the file's contents.
  if (truncate && ::ftruncate(fd_, 0) != 0) return failWith(windowsErrorFromErrno(errno));
  // CREATE_ALWAYS and OPEN_ALWAYS on an existing file succeed with ERROR_ALREADY_EXISTS.
  lastError_ = 0;
  SetLastError(0);
  return true;
}

void WinFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int64_t WinFile::read(void* buffer, int64_t count) {
  if (fd_ < 0 || count < 0) {
    lastError_ = 6;  // ERROR_INVALID_HANDLE
    return -1;
  }
  char* out = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd_, out + done, size_t(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      lastError_ = int(windowsErrorFromErrno(errno));
      SetLastError(lastError_);
      // Bytes read before an error are still reported as a count. Only a failure with nothing read
      // returns -1.
      return done > 0 ? done : -1;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

bool WinFile::readAt(int64_t offset, void* buffer, int64_t count, int64_t& done) {
  done = 0;
  if (!seek(offset)) return false;
  char* out = static_cast<char*>(buffer);
  while (done < count) {
    // read already loops until count or the end of the file, so this loop only continues after a
    // partial read.
    const int64_t got = read(out + done, count - done);
    if (got < 0) return false;
    if (got == 0) break;
    done += got;
  }
  return true;
}

int64_t WinFile::write(const void* buffer, int64_t count) {
  if (fd_ < 0 || count < 0) {
    lastError_ = 6;
    return -1;
  }
  const char* in = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd_, in + done, size_t(count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      lastError_ = int(windowsErrorFromErrno(errno));
      SetLastError(lastError_);
      return done > 0 ? done : -1;  // a short count tells the caller that the disk is full
    }
    done += n;
  }
  return done;
}

bool WinFile::seek(int64_t offset) {
  // A negative offset or a closed handle is refused without setting any error number.
  if (fd_ < 0 || offset < 0) return false;
  return ::lseek(fd_, off_t(offset), SEEK_SET) >= 0;
}

int64_t WinFile::position() const {
  if (fd_ < 0) return -1;
  return ::lseek(fd_, 0, SEEK_CUR);
}

bool WinFile::setEndOfFile() {
  const int64_t end = position();
  // ftruncate also lengthens the file, filled with zeros, when the position is past its end. A
  // position of -1 means the handle is closed and gives error 6.
  if (end < 0 || ::ftruncate(fd_, off_t(end)) != 0) {
    lastError_ = end < 0 ? 6 : int(windowsErrorFromErrno(errno));
    SetLastError(lastError_);
    return false;
  }
  return true;
}

bool WinFile::flushBuffers() {
  if (fd_ < 0 || ::fsync(fd_) != 0) {
    lastError_ = fd_ < 0 ? 6 : int(windowsErrorFromErrno(errno));
    SetLastError(lastError_);
    return false;
  }
  return true;
}

int64_t WinFile::size() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

std::optional<FileStamp> WinFile::stamp() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
  return stampOf(st);
}

}  // namespace platform
