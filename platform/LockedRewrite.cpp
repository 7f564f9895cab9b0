#include "platform/WinFiles.h"

#include <algorithm>
#include <vector>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/CodePage.h"
#include "platform/DriveMap.h"
#include "platform/ElevatedFile.h"
#include "platform/FolderClaim.h"

namespace platform {

namespace {

thread_local uint32_t lastError = 0;

QByteArray hostBytes(const QString& hostPath) {
  return QFile::encodeName(hostPath);
}

// The host path of a Windows path; empty (and the error "path not found") when it has none.
QString hostOf(const QString& windowsPath) {
  const QString host = DriveMap::toHostPath(windowsPath);
  if (host.isEmpty()) SetLastError(ERROR_PATH_NOT_FOUND);
  return host;
}

bool fail(int error) {
  SetLastError(windowsErrorFromErrno(error));
  return false;
}

// ENOENT means "file not found" when the folder exists, else "path not found", as Windows says.
uint32_t notFoundError(const QString& host) {
  struct stat st;
  const QString parent = QFileInfo(host).absolutePath();
  if (::stat(hostBytes(parent).constData(), &st) == 0 && S_ISDIR(st.st_mode))
    return ERROR_FILE_NOT_FOUND;
  return ERROR_PATH_NOT_FOUND;
}

bool failFor(const QString& host, int error) {
  SetLastError(error == ENOENT ? notFoundError(host) : windowsErrorFromErrno(error));
  return false;
}

QDateTime toDateTime(const struct timespec& time) {
  return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000);
}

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

// Removes a host entry; folders with their contents. Symbolic links are removed, never followed.
bool removeTree(const QByteArray& path) {
  struct stat st;
  if (::lstat(path.constData(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.constData()) == 0 || errno == ENOENT;
  bool ok = true;
  if (DIR* dir = ::opendir(path.constData())) {
    while (dirent* entry = ::readdir(dir)) {
      const QByteArray name(entry->d_name);
      if (name == "." || name == "..") continue;
      ok = removeTree(path + "/" + name) && ok;
    }
    ::closedir(dir);
  } else {
    ok = false;
  }
  return (::rmdir(path.constData()) == 0 || errno == ENOENT) && ok;
}

bool hasWildcard(const QString& text) {
  return text.contains(u'*') || text.contains(u'?');
}

// Folder part and name part of a Windows mask ("C:\x\*.pdf" -> "C:\x\", "*.pdf").
void splitMask(const QString& mask, QString& folder, QString& pattern) {
  const qsizetype cut = std::max(mask.lastIndexOf(u'\\'), mask.lastIndexOf(u'/'));
  if (cut < 0) {
    const qsizetype colon = mask.indexOf(u':');
    folder = mask.left(colon + 1) + u'\\';
    pattern = mask.mid(colon + 1);
    return;
  }
  folder = mask.left(cut + 1);
  pattern = mask.mid(cut + 1);
}

bool globMatch(QStringView name, QStringView mask) {
  // Iterative match with one back-tracking point for the last "*".
  qsizetype n = 0, m = 0, starMask = -1, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == u'?' || QChar::toCaseFolded(mask[m].unicode()) ==
                                                   QChar::toCaseFolded(name[n].unicode()))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == u'*') {
      starMask = m++;
      starName = n;
    } else if (starMask >= 0) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size();
}

uint32_t attributesOf(const QByteArray& hostPath, const QString& name, const struct stat& st) {
  uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode))
    attributes |= FILE_ATTRIBUTE_DIRECTORY;
  else
    attributes |= FILE_ATTRIBUTE_ARCHIVE;
  if (name.startsWith(u'.')) attributes |= FILE_ATTRIBUTE_HIDDEN;
  if (!S_ISDIR(st.st_mode) && ::access(hostPath.constData(), W_OK) != 0)
    attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

// Byte-range locks far beyond any data stand for the open handles' access and denied sharing.
// They are open-file-description locks, so they also work between two handles of one process.
// Each slot is a range; a handle locks one byte of its own in it (a write-only handle can only
// take write locks, which must not collide), and a slot is in use when any byte of it is locked.
constexpr off_t kLockBase = off_t(0x7FFFFFFF00000000LL);
constexpr off_t kSlotSize = off_t(1) << 24;
enum LockSlot { HasRead = 0, HasWrite = 1, DeniesRead = 2, DeniesWrite = 3 };

bool slotFree(int fd, LockSlot slot) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kLockBase + slot * kSlotSize;
  lock.l_len = kSlotSize;
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return true;  // no locks here: nothing to honour
  return lock.l_type == F_UNLCK;
}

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

uint32_t GetLastError() {
  return lastError;
}
void SetLastError(uint32_t error) {
  lastError = error;
}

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

bool matchesWildcard(const QString& name, const QString& mask) {
  if (mask.isEmpty()) return false;
  if (mask == u"*" || mask == u"*.*") return true;
  // "name." asks for names without extension; "x.*" also takes "x" itself.
  if (mask.endsWith(u'.') && !mask.endsWith(u"..")) {
    return !name.contains(u'.') && globMatch(name, QStringView(mask).chopped(1));
  }
  if (mask.endsWith(u".*") && globMatch(name, QStringView(mask).chopped(2))) return true;
  return globMatch(name, mask);
}

bool FileExists(const QString& windowsPath) {
  const QString host = hostOf(windowsPath);
  if (host.isEmpty()) return false;
  struct stat st;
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
  if (QDir().mkpath(host)) return true;
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

bool DeleteFileW(const QString& windowsPath) {
  const QString host = hostOf(windowsPath);
  if (host.isEmpty()) return false;
  const QByteArray bytes = hostBytes(host);
  struct stat st;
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
  if (error == EXDEV && S_ISREG(st.st_mode)) {
    // Across volumes a file is copied and the original removed, as Windows does.
    if (!QFile::copy(hostFrom, hostTo)) return fail(EACCES);
    ::unlink(a.constData());
    return true;
  }
  if (error == ENOENT) return failFor(hostTo, error);
  return fail(error);
}

bool MoveFileReplacing(const QString& from, const QString& to) {
  const QString hostFrom = hostOf(from);
  const QString hostTo = hostOf(to);
  if (hostFrom.isEmpty() || hostTo.isEmpty()) return false;
  if (::rename(hostBytes(hostFrom).constData(), hostBytes(hostTo).constData()) == 0) return true;
  const int error = errno;
  if (error == ENOENT) return failFor(hostFrom, error);
  return fail(error);
}

int64_t GetFileSize64(const QString& windowsPath) {
  const QString host = hostOf(windowsPath);
  if (host.isEmpty()) return -1;
  struct stat st;
  if (::stat(hostBytes(host).constData(), &st) != 0) {
    failFor(host, errno);
    return -1;
  }
  if (S_ISDIR(st.st_mode)) return -1;
  return st.st_size;
}

int32_t GetFileSize32(const QString& windowsPath) {
  const int64_t size = GetFileSize64(windowsPath);
  if (size < 0) return -1;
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

bool DeleteFilesByMask(const QByteArray& ansiMask) {
  QString folder, pattern;
  splitMask(ansiToWide(ansiMask), folder, pattern);
  const QString hostFolder = hostOf(folder);
  if (hostFolder.isEmpty() || pattern.isEmpty()) return false;
  const QByteArray folderBytes = hostBytes(hostFolder);
  DIR* dir = ::opendir(folderBytes.constData());
  if (!dir) return errno == ENOENT;  // nothing there, nothing failed
  QList<QByteArray> matches;
  while (dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (name == "." || name == "..") continue;
    if (matchesWildcard(QFile::decodeName(name), pattern)) matches.append(name);
  }
  ::closedir(dir);
  const QByteArray prefix = folderBytes.endsWith('/') ? folderBytes : folderBytes + "/";
  bool ok = true;
  for (const QByteArray& name : matches) {
    // A folder another build is working in is in use, as its files would be on Windows.
    if (isClaimedByLiveProcess(prefix + name)) continue;
    ok = removeTree(prefix + name) && ok;
  }
  return ok;
}

bool removeHostTree(const QByteArray& hostPath) {
  return removeTree(hostPath);
}

// ---------------------------------------------------------------------------------------------

struct FileFinder::State {
  QList<FindData> found;
  qsizetype nextIndex = 0;
};

FileFinder::FileFinder(const QString& windowsMask, uint32_t attributeMask)
    : state_(std::make_unique<State>()) {
  // Entries carrying an attribute the caller did not ask for are left out, as FindFirst does.
  const uint32_t excluded =
      ~attributeMask & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY);
  QString folder, pattern;
  splitMask(windowsMask, folder, pattern);
  const QString hostFolder = hostOf(folder);
  if (hostFolder.isEmpty() || pattern.isEmpty()) return;
  const QByteArray folderBytes = hostBytes(hostFolder);
  const QByteArray prefix = folderBytes.endsWith('/') ? folderBytes : folderBytes + "/";
  auto consider = [&](const QByteArray& name) {
    const QByteArray path = prefix + name;
    struct stat st;
    if (::stat(path.constData(), &st) != 0 && ::lstat(path.constData(), &st) != 0) return;
    FindData data;
    data.name = QFile::decodeName(name);
    data.attributes = attributesOf(path, data.name, st);
    if (data.attributes & excluded) return;
    data.size = S_ISDIR(st.st_mode) ? 0 : st.st_size;
    data.lastWrite = toDateTime(st.st_mtim);
    state_->found.append(data);
  };
  if (!hasWildcard(pattern)) {
    if (pattern != u"." && pattern != u"..") consider(hostBytes(pattern));
  } else if (DIR* dir = ::opendir(folderBytes.constData())) {
    while (dirent* entry = ::readdir(dir)) {
      const QByteArray name(entry->d_name);
      if (name == "." || name == "..") continue;
      if (matchesWildcard(QFile::decodeName(name), pattern)) consider(name);
    }
    ::closedir(dir);
    // NTFS hands out a folder's entries in the order of their upper-cased names (each UTF-16
    // unit by its simple mapping, so "ß" stays one unit); Linux in no fixed order. Sorting keeps
    // lists built from a folder (and indexes stored into them) stable.
    std::vector<std::pair<QString, FindData>> keyed;
    keyed.reserve(size_t(state_->found.size()));
    for (FindData& data : state_->found) {
      QString key = data.name;
      for (QChar& unit : key) unit = QChar(wideUpper(unit.unicode()));
      keyed.emplace_back(std::move(key), std::move(data));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    state_->found.clear();
    for (auto& entry : keyed) state_->found.append(std::move(entry.second));
  } else {
    failFor(hostFolder, errno);
    return;
  }
  if (state_->found.isEmpty()) SetLastError(ERROR_FILE_NOT_FOUND);
}

FileFinder::~FileFinder() = default;

bool FileFinder::next(FindData& out) {
  if (state_->nextIndex >= state_->found.size()) {
    SetLastError(18);  // ERROR_NO_MORE_FILES
    return false;
  }
  out = state_->found[state_->nextIndex++];
  return true;
}

// ---------------------------------------------------------------------------------------------

WinFile::~WinFile() {
  close();
}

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
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) return failWith(ERROR_ACCESS_DENIED);
  // Share modes between the handles of our programs: advisory, through the lock slots.
  if ((reads && !slotFree(fd_, DeniesRead)) || (writes && !slotFree(fd_, DeniesWrite)) ||
      (!(share & ShareRead) && !slotFree(fd_, HasRead)) ||
      (!(share & ShareWrite) && !slotFree(fd_, HasWrite)))
    return failWith(ERROR_SHARING_VIOLATION);
  if (reads) holdSlot(fd_, HasRead, reads);
  if (writes) holdSlot(fd_, HasWrite, reads);
  if (!(share & ShareRead)) holdSlot(fd_, DeniesRead, reads);
  if (!(share & ShareWrite)) holdSlot(fd_, DeniesWrite, reads);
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
      return done > 0 ? done : -1;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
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
  if (fd_ < 0 || offset < 0) return false;
  return ::lseek(fd_, off_t(offset), SEEK_SET) >= 0;
}

int64_t WinFile::position() const {
  if (fd_ < 0) return -1;
  return ::lseek(fd_, 0, SEEK_CUR);
}

bool WinFile::setEndOfFile() {
  const int64_t end = position();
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
  auto nanoseconds = [](const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
  return FileStamp{uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
                   nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

// ---------------------------------------------------------------------------------------------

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
