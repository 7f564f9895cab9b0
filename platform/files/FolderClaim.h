#pragma once
// A folder of passing files that one process works in, claimed for as long as that process
// needs it: emptying the folder around it (DeleteFilesByMask) leaves a folder claimed by a live
// process alone, as Windows leaves files in use, and removes one whose process has gone.
#include <QByteArray>
#include <QString>

namespace platform {

class ClaimedFolder {
 public:
  // Makes a new folder named `prefix` and a number in the given folder (Windows path ending in
  // "\") and claims it; isClaimed() is false when none could be made.
  ClaimedFolder(const QString& parentWindowsFolder, const QString& prefix);
  ~ClaimedFolder();  // removes the folder with everything in it
  ClaimedFolder(const ClaimedFolder&) = delete;
  ClaimedFolder& operator=(const ClaimedFolder&) = delete;

  bool isClaimed() const { return lockDescriptor_ >= 0; }
  // The folder's Windows path, ending in "\".
  QString windowsPath() const { return windowsPath_; }
  // Removes everything in the folder and the folder itself now.
  void remove();

 private:
  QString windowsPath_;
  QByteArray hostPath_;
  int lockDescriptor_ = -1;
};

// Whether a host folder is claimed by a live process (this one included).
bool isClaimedByLiveProcess(const QByteArray& hostFolder);

}  // namespace platform
