#pragma once
// Windows wildcards on file names: the match, the folder listing of FindFirstFile and
// FindNextFile, and the delete by mask.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>

namespace platform {

// Windows wildcard match of one file name, without regard to case: "*" any run, "?" one
// character, "*.*" everything, a trailing ".*" also matches names without extension.
bool matchesWildcard(const QString& name, const QString& mask);

constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;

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

}  // namespace platform
