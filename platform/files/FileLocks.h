#pragma once
// Whether another process holds a file in a way that an exclusive open on Windows would refuse
// it: open for writing, or with a lock on it. Linux has no mandatory sharing, so this is asked
// of the kernel before the exclusive open of a document.
#include <QString>

namespace platform {

// True when another process (or another open file of this one) holds a byte-range lock on the
// file's data or an flock on it, or has the file open for writing. False for a missing file.
bool isFileHeldByOthers(const QString& windowsPath);

}  // namespace platform
