#pragma once
// The Windows file functions the system calls, on Windows paths (see DriveMap).
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

// GetLastError/SetLastError of the calling thread: every file function of this header (and the
// process start of Shell.h) leaves the Windows error number of its failure here.
uint32_t GetLastError();
void SetLastError(uint32_t error);
// The Windows error number that matches an errno value (ENOENT 2, ENOTDIR 3, EACCES 5,
// EBUSY 32, EEXIST 183, ENOSPC 112 ...).
uint32_t windowsErrorFromErrno(int error);
constexpr uint32_t ERROR_INVALID_FUNCTION = 1, ERROR_FILE_NOT_FOUND = 2, ERROR_PATH_NOT_FOUND = 3,
                   ERROR_ACCESS_DENIED = 5, ERROR_NOT_SAME_DEVICE = 17,
                   ERROR_SHARING_VIOLATION = 32, ERROR_FILE_EXISTS = 80,
                   ERROR_INVALID_PARAMETER = 87, ERROR_DISK_FULL = 112, ERROR_DIR_NOT_EMPTY = 145,
                   ERROR_ALREADY_EXISTS = 183, ERROR_FILENAME_EXCED_RANGE = 206,
                   ERROR_INSUFFICIENT_BUFFER = 122, ERROR_UNRECOGNIZED_VOLUME = 1005,
                   ERROR_CANCELLED = 1223, ERROR_FILE_CORRUPT = 1392;

// Windows wildcard match of one file name, without regard to case: "*" any run, "?" one
// character, "*.*" everything, a trailing ".*" also matches names without extension.
bool matchesWildcard(const QString& name, const QString& mask);

// Host-path helper for the small files of the platform layer (registry, drive map): waits (up to
// 30 s) for an exclusive lock on the file's folder and on the file, rereads it, lets `change`
// compute the new contents (nullopt: leave it alone) and replaces it atomically (written beside it,
// synced, renamed), so a crash never leaves a half-written file. Returns false (errno-based
// GetLastError) on failure.
bool rewriteFileLocked(const QString& hostPath,
                       const std::function<std::optional<QByteArray>(const QByteArray&)>& change);
// Reads a whole host file (empty when missing; the rewrite above replaces files whole, so no
// lock is needed); false only on read errors.
bool readHostFile(const QString& hostPath, QByteArray& contents);
// Removes a host entry, folders with their contents; links are removed, never followed.
bool removeHostTree(const QByteArray& hostPath);

constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;

bool FileExists(const QString& windowsPath);       // a file, not a folder
bool DirectoryExists(const QString& windowsPath);  // a folder
bool CreateDir(const QString& windowsPath);        // one folder level
bool ForceDirectories(const QString& windowsPath);
bool DeleteFileW(const QString& windowsPath);
bool MoveFileW(const QString& from, const QString& to);
// MoveFileEx with MOVEFILE_REPLACE_EXISTING: the target, when there is one, is replaced in one
// step.
bool MoveFileReplacing(const QString& from, const QString& to);
int64_t GetFileSize64(const QString& windowsPath);        // -1 when missing
int32_t GetFileSize32(const QString& windowsPath);        // low 32 bits as signed, -1 when missing
QDateTime FileLastWriteTime(const QString& windowsPath);  // invalid when missing

// Deletes what matches the wildcard mask ("C:\x\Temp\*.*"), folders with their contents,
// without asking; true when nothing failed. A folder claimed by a live process (FolderClaim.h)
// is in use and stays.
bool DeleteFilesByMask(const QByteArray& ansiMask);

// FindFirstFile/FindNextFile over one folder with a wildcard mask ("*", "?", "*.*" = all).
// "." and ".." are never reported. A mask without wildcard names one entry exactly. Hidden:
// names beginning with "."; read-only: not writable for this user; plain files are ARCHIVE.
struct FindData {
  QString name;  // file name only
  uint32_t attributes = 0;
  int64_t size = 0;
  QDateTime lastWrite;
};
class FileFinder {
 public:
  // attributeMask: which of hidden/system/directory entries to report besides plain files,
  // as the class library's FindFirst does (faAnyFile = 0x3F).
  FileFinder(const QString& windowsMask, uint32_t attributeMask = 0x3F);
  ~FileFinder();
  bool next(FindData& out);  // false when no more entries

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// CreateFileW-like handle on a Windows path.
enum class Access { Read = 1, Write = 2, ReadWrite = 3 };
enum Share : unsigned { ShareNone = 0, ShareRead = 1, ShareWrite = 2, ShareDelete = 4 };
enum class Disposition { CreateAlways, CreateNew, OpenExisting, OpenAlways, TruncateExisting };

// What GetFileInformationByHandle tells of an open file: the volume and file number that
// name it, its size, and its last write and change times (nanoseconds since 1970). Equal
// stamps of one handle mean the file was not written in between (to the clock's tick).
struct FileStamp {
  uint64_t volume = 0;
  uint64_t fileNumber = 0;
  int64_t size = 0;
  int64_t writeTime = 0;
  int64_t changeTime = 0;
  bool operator==(const FileStamp&) const = default;
};

class WinFile {
 public:
  WinFile() = default;
  ~WinFile();
  WinFile(const WinFile&) = delete;
  WinFile& operator=(const WinFile&) = delete;
  WinFile(WinFile&& other) noexcept;
  WinFile& operator=(WinFile&& other) noexcept;

  // Returns false and leaves the handle closed on failure (lastError() says why). Share modes
  // hold between the handles of our programs (advisory locks): an open that another handle's
  // access or denied sharing forbids fails with 32 and changes nothing (no truncation).
  // ShareDelete is always granted. Programs that take no such locks are not held back.
  bool open(const QString& windowsPath, Access access, unsigned share, Disposition disposition);
  bool isOpen() const { return fd_ >= 0; }
  void close();
  int64_t read(void* buffer, int64_t count);  // bytes read (0 at the end), -1 on error
  // Bytes written; fewer than count when the disk filled up on the way (lastError() 112),
  // -1 when nothing could be written.
  int64_t write(const void* buffer, int64_t count);
  bool seek(int64_t offset);  // from the start
  int64_t position() const;
  int64_t size() const;                    // -1 on error
  std::optional<FileStamp> stamp() const;  // empty on error
  bool setEndOfFile();                     // SetEndOfFile: the file ends at the current position
  bool flushBuffers();                     // FlushFileBuffers: everything written is on the disk
  int lastError() const { return lastError_; }  // Windows error number (2 not found, 5 denied ...)
  int descriptor() const { return fd_; }        // for the platform's own mappings of the file

 private:
  int fd_ = -1;
  int lastError_ = 0;
};

}  // namespace platform
