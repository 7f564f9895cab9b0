#pragma once
// Open files on Windows paths, with the share modes that hold between our programs' handles.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace platform {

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
// The same for a host path, without opening the file (links are followed); empty when the
// file cannot be reached.
std::optional<FileStamp> hostFileStamp(const QByteArray& hostPath);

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
  // Reads count bytes from offset (fewer only at the end of the file); false when the seek or a
  // read failed. done: the bytes read before the end or the failure.
  bool readAt(int64_t offset, void* buffer, int64_t count, int64_t& done);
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
