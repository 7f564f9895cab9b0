#pragma once
// A read-only view of a whole file in memory (CreateFileMapping with PAGE_READONLY and
// MapViewOfFile with FILE_MAP_READ), and a guard for reading it: Linux lets another program
// shorten a mapped file, and a read of the vanished part then raises an error that the guard
// turns into a failed result instead of ending the program.
#include <QString>
#include <cstdint>

#include "platform/files/WinFiles.h"

namespace platform {

class ReadOnlyFileMapping {
 public:
  ReadOnlyFileMapping() = default;
  ~ReadOnlyFileMapping();
  ReadOnlyFileMapping(const ReadOnlyFileMapping&) = delete;
  ReadOnlyFileMapping& operator=(const ReadOnlyFileMapping&) = delete;

  // Maps the whole file, opened for reading with read and write shared, existing only.
  // False when it cannot be opened, is empty or cannot be mapped (GetLastError() says why).
  bool map(const QString& windowsPath);
  void unmap();
  const unsigned char* data() const { return data_; }
  int64_t size() const { return size_; }

 private:
  WinFile file_;
  const unsigned char* data_ = nullptr;
  int64_t size_ = 0;
};

// Runs read(context) and returns true; returns false when a read of mapped memory failed
// (the file was shortened meanwhile), in which case read is left where it stood. read must
// hold nothing that needs cleaning up across a read of the mapping (no owning locals).
bool guardedMappedRead(void (*read)(void* context), void* context);

}  // namespace platform
