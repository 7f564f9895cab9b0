#pragma once
// Whole files through a descriptor, as every file routine of the platform layer reads and
// writes them: reading to the end, writing every byte, and a file written beside its target
// and renamed into its place once complete, so a failure on the way leaves the target as it was.
#include <sys/types.h>
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform {

// Reads fd from its position to the end into contents (a longer file than 64 KiB into room
// for its whole length at once, grown when the file grew meanwhile). False, errno set, on a read
// error; contents then holds what was read before it.
bool readToEnd(int fd, QByteArray& contents);

// Writes every byte to fd. False, errno set, on failure (ENOSPC for a write that stores
// nothing).
bool writeAll(int fd, const void* data, int64_t size);

class FileBeside {
 public:
  FileBeside() = default;
  ~FileBeside();  // removes the unfinished file unless commit() succeeded
  FileBeside(const FileBeside&) = delete;
  FileBeside& operator=(const FileBeside&) = delete;

  // The names of files beside a target (a file name without folder), made here alone so that
  // every writer's file beside its target reads alike. A fresh one, hidden in a folder's listing:
  // "." + target + "." + a random mark + ".tmp", another at each call, which nobody can have
  // prepared.
  static QString freshName(const QString& target);
  // The one a writer process writes under: target + "." + its process id + ".new", visible,
  // so that a later writer finds what a killed one left there (isProcessName tells it).
  static QByteArray processName(const QByteArray& target, int64_t processId);
  static bool isProcessName(const QByteArray& name, const QByteArray& target);

  // Creates the file name, which must not exist yet (a link there is not followed), with the
  // access rights mode, in the open folder (AT_FDCWD: name is a path). False, errno set
  // (EEXIST: try another name).
  bool create(int folder, const QByteArray& name, mode_t mode);
  int descriptor() const { return fd_; }
  // False, errno set, on failure; the file is then spoilt and commit() refuses it.
  bool write(const void* data, int64_t size);
  // Closes the file and renames it over target (in the same folder, or a path). With sync the
  // bytes reach the disk before the rename and the new name before commit returns. False,
  // errno set, on failure; the file beside is removed then.
  bool commit(const QByteArray& target, bool sync);
  // Removes the unfinished file now (the destructor would later); the folder must still be open.
  void discard();

 private:
  int folder_ = -1;
  int fd_ = -1;
  QByteArray name_;  // empty once committed or removed
  bool spoilt_ = false;
};

}  // namespace platform
