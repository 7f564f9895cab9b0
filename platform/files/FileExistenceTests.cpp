#include "platform/files/FileExistenceTests.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <algorithm>

#include "platform/files/DriveMap.h"
#include "platform/files/WinFiles.h"

namespace platform {

namespace {

// About what one read of a folder on a FUSE drive brings back: one page of entries.
constexpr int kEntriesPerTest = 64;
constexpr size_t kFoldersKept = 4;

bool hostFileExists(const QByteArray& hostPath) {
  struct stat st;
  return ::stat(hostPath.constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

struct FileExistenceTests::Folder {
  QString windowsFolder;
  QByteArray host;  // the host folder with its closing '/'; empty when the drive has no folder
  int tests = 0;    // while the folder stays among the latest
  int budget = 0;   // entries the listing may still read before it costs more than it saves
  DIR* stream = nullptr;
  bool listed = false;  // the listing is read to its end, or cannot be read
  QHash<QByteArray, unsigned char> names;
  ~Folder() {
    if (stream) ::closedir(stream);
  }
};

FileExistenceTests::FileExistenceTests() = default;
FileExistenceTests::~FileExistenceTests() = default;

bool FileExistenceTests::fileExists(const QString& windowsPath) {
  const qsizetype separator =
      std::max(windowsPath.lastIndexOf(u'\\'), windowsPath.lastIndexOf(u'/'));
  if (separator < 2 || separator + 1 == windowsPath.size() || windowsPath[1] != u':')
    return FileExists(windowsPath);
  Folder& folder = folderOf(windowsPath.left(separator));
  if (folder.host.isEmpty()) return FileExists(windowsPath);
  const QByteArray name = QFile::encodeName(windowsPath.mid(separator + 1));
  // A folder's first path is tested alone: most folders hold one hit or none.
  if (++folder.tests >= 2) {
    const int answer = listedAnswer(folder, name);
    if (answer >= 0) return answer == 1;
  }
  return hostFileExists(folder.host + name);
}

FileExistenceTests::Folder& FileExistenceTests::folderOf(const QString& windowsFolder) {
  auto known = std::find_if(folders_.begin(), folders_.end(), [&](const auto& folder) {
    return folder->windowsFolder == windowsFolder;
  });
  if (known != folders_.end()) {
    std::rotate(folders_.begin(), known, known + 1);
    return *folders_.front();
  }
  auto folder = std::make_unique<Folder>();
  folder->windowsFolder = windowsFolder;
  const QString host = DriveMap::toHostPath(windowsFolder);
  if (!host.isEmpty()) folder->host = QFile::encodeName(host.endsWith(u'/') ? host : host + u'/');
  folders_.push_front(std::move(folder));
  if (folders_.size() > kFoldersKept) folders_.pop_back();
  return *folders_.front();
}

int FileExistenceTests::listedAnswer(Folder& folder, const QByteArray& name) {
  auto answerFor = [](unsigned char type) {
    if (type == DT_DIR) return 0;
    return type == DT_LNK || type == DT_UNKNOWN ? -1 : 1;
  };
  if (const auto entry = folder.names.constFind(name); entry != folder.names.cend())
    return answerFor(*entry);
  if (folder.listed) return -1;
  if (!folder.stream) {
    folder.stream = ::opendir(folder.host.constData());
    if (!folder.stream) {
      folder.listed = true;
      return -1;
    }
  }
  folder.budget += kEntriesPerTest;
  while (folder.budget > 0) {
    const dirent* entry = ::readdir(folder.stream);
    if (!entry) {
      ::closedir(folder.stream);
      folder.stream = nullptr;
      folder.listed = true;
      return -1;
    }
    --folder.budget;
    const QByteArray entryName(entry->d_name);
    folder.names.insert(entryName, entry->d_type);
    if (entryName == name) return answerFor(entry->d_type);
  }
  return -1;
}

}  // namespace platform
