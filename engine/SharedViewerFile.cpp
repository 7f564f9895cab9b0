/*
 * Holds the one shared viewer handle together with its name, host path and the stamp that the name
 * led to when it was stored. store is the only place the handle is replaced and the generation
 * raised; close and current both go through it. current reopens the handle when the name now leads
 * to another file; changedSince only compares and changes nothing.
 */
#include "engine/SharedViewerFile.h"

#include <QFile>
#include <algorithm>

#include "platform/files/DriveMap.h"

namespace {

std::optional<platform::FileStamp> stampOf(const QByteArray& hostPath) {
  // A handle stored without a name has an empty host path, so it never gets a stamp.
  if (hostPath.isEmpty()) return std::nullopt;
  return platform::hostFileStamp(hostPath);
}

}  // namespace

SharedViewerFile::SharedViewerFile() = default;
SharedViewerFile::~SharedViewerFile() = default;

SharedViewerFile::SharedViewerFile(SharedViewerFile&& other) noexcept
    : handle_(std::move(other.handle_)),
      windowsPath_(std::move(other.windowsPath_)),
      hostPath_(std::move(other.hostPath_)),
      opened_(other.opened_),
      generation_(other.generation_) {
  // Raised so that any viewer still holding the moved-from object sees that its handle changed.
  ++other.generation_;
}

SharedViewerFile& SharedViewerFile::operator=(SharedViewerFile&& other) noexcept {
  if (this == &other) return *this;
  handle_ = std::move(other.handle_);
  windowsPath_ = std::move(other.windowsPath_);
  hostPath_ = std::move(other.hostPath_);
  opened_ = other.opened_;
  // Viewers keep this object; what they read through the handle held before is not kept.
  generation_ = std::max(generation_, other.generation_) + 1;
  ++other.generation_;
  return *this;
}

void SharedViewerFile::store(std::unique_ptr<platform::WinFile> handle,
                             const QString& windowsPath) {
  // Cleared first, so a handle stored without a name keeps nothing of the previous name or stamp.
  windowsPath_.clear();
  hostPath_.clear();
  opened_.reset();
  if (handle && !windowsPath.isEmpty()) {
    windowsPath_ = windowsPath;
    hostPath_ = QFile::encodeName(platform::DriveMap::toHostPath(windowsPath));
    opened_ = stampOf(hostPath_);
  }
  // The previous handle is closed by this assignment.
  handle_ = std::move(handle);
  ++generation_;
}

void SharedViewerFile::close() {
  if (handle_) store(nullptr);
}

SharedViewerFile::State SharedViewerFile::current(std::optional<platform::FileStamp>& now) {
  now.reset();
  if (!handle_ || windowsPath_.isEmpty()) return State::Unknown;
  now = stampOf(hostPath_);
  // With no stamp now, Gone needs a stamp from when it was stored; a name that never led to a file
  // counts as Current.
  if (!now) return opened_ ? State::Gone : State::Current;
  if (opened_ && now->sameFile(*opened_)) return State::Current;
  auto fresh = std::make_unique<platform::WinFile>();
  if (!fresh->open(windowsPath_, platform::Access::Read, platform::ShareRead | platform::ShareWrite,
                   platform::Disposition::OpenExisting)) {
    // On failure the old handle stays held.
    now.reset();
    return State::Unreadable;
  }
  // A copy, because store clears windowsPath_ before it reads its argument.
  const QString name = windowsPath_;
  store(std::move(fresh), name);
  now = opened_;
  return State::Current;
}

bool SharedViewerFile::changedSince(const std::optional<platform::FileStamp>& stamp) const {
  if (!handle_ || windowsPath_.isEmpty()) return false;
  const std::optional<platform::FileStamp> now = stampOf(hostPath_);
  // This is true when a stamp appeared, vanished or changed against stamp, or when the name now
  // leads to a file other than the one opened.
  return now != stamp || (now && !(opened_ && now->sameFile(*opened_)));
}
