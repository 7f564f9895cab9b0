#pragma once
// The one file handle every viewer shares, with the name its opener gave and what that name
// led to then. Opening a file in one viewer closes the file another viewer held; the main
// window and the sorted-list panel close it before they rewrite document files. The search
// window's module state owns it (ViewerFileHandle) and hands it to its viewers.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/files/WinFiles.h"

class SharedViewerFile {
 public:
  SharedViewerFile();
  ~SharedViewerFile();
  SharedViewerFile(SharedViewerFile&& other) noexcept;
  SharedViewerFile& operator=(SharedViewerFile&& other) noexcept;

  // Takes over handle (closing the one held so far), opened on windowsPath. A handle without
  // a name is used as it is; the file behind it is never asked for its stamp.
  void store(std::unique_ptr<platform::WinFile> handle, const QString& windowsPath = {});
  // Closes the handle when one is held (INVALID_HANDLE_VALUE).
  void close();
  bool isValid() const { return handle_ != nullptr; }
  platform::WinFile* handle() const { return handle_.get(); }
  // Counts every change of the handle, so a viewer knows when the bytes it holds came through
  // a handle that is no longer the one in use.
  uint64_t generation() const { return generation_; }
  // The name the handle was stored with (empty: none, or stored without one).
  const QString& name() const { return windowsPath_; }

  enum class State { Unknown, Current, Unreadable, Gone };
  // The stamp of the file behind the handle (empty when its name cannot be asked). When the
  // name now leads to another file (one written anew and renamed over it), the handle would
  // go on reading the old bytes: it is opened anew on the name first (Unreadable when that
  // fails). Gone: the name that led to a file when it was stored leads to none now (the file
  // was deleted; the handle would still read its old bytes). Unknown: a handle stored without
  // a name, or none.
  State current(std::optional<platform::FileStamp>& now);
  // Whether the named file now differs from stamp or is no longer the one the handle reads;
  // false for a handle without a name.
  bool changedSince(const std::optional<platform::FileStamp>& stamp) const;

  // Reads like the handle it holds, as where one is tested or asked directly.
  explicit operator bool() const { return isValid(); }
  const platform::WinFile* operator->() const { return handle_.get(); }
  bool operator==(std::nullptr_t) const { return !isValid(); }

 private:
  std::unique_ptr<platform::WinFile> handle_;
  QString windowsPath_;  // empty: stored without a name
  QByteArray hostPath_;
  std::optional<platform::FileStamp> opened_;  // what the name led to when it was stored
  uint64_t generation_ = 1;
};
