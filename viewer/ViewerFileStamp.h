#pragma once
// What a file's name leads to and when it last changed: a rewrite in place changes the size or
// the times, a file written anew and renamed over the old one the identity.
#include <cstdint>

struct ViewerFileStamp {
  bool exists = false;
  uint64_t device = 0, inode = 0;
  int64_t size = -1;
  int64_t modified = 0, changed = 0;  // nanoseconds since 1970
  bool sameFile(const ViewerFileStamp& other) const {
    return exists && other.exists && device == other.device && inode == other.inode;
  }
  bool operator==(const ViewerFileStamp&) const = default;
};
