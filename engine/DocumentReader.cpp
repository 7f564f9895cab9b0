/*
 * Opens a document file for shared reading and keeps one cached window of its bytes, read again
 * only when a request falls outside it.
 */
#include "engine/DocumentReader.h"

#include <algorithm>

bool DocumentReader::open(const QString& windowsPath) {
  // Cleared so that bytes of a previously opened file never answer a request on this one.
  window_.clear();
  windowStart_ = 0;
  return file_.open(windowsPath, platform::Access::Read,
                    platform::ShareRead | platform::ShareWrite | platform::ShareDelete,
                    platform::Disposition::OpenExisting);
}

bool DocumentReader::fillWindow(int64_t from, int64_t to, int64_t fileSize) {
  from = std::max<int64_t>(from, 0);
  to = std::min(to, fileSize);
  if (from >= to) return false;
  if (from >= windowStart_ && to <= windowStart_ + window_.size()) return true;
  // At least 16384 bytes, bounded by the file's end: bytes 100 to 200 of a 10000-byte file read
  // 9900 bytes.
  const int64_t length = std::min<int64_t>(fileSize - from, std::max<int64_t>(to - from, 16384));
  window_.resize(qsizetype(length));
  int64_t done = 0;
  file_.readAt(from, window_.data(), length, done);  // a failure keeps what was read before it
  window_.truncate(qsizetype(done));  // a file that shrank meanwhile gives what is left
  windowStart_ = from;
  return to <= from + done;
}
