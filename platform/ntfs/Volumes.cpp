#include "platform/ntfs/Volumes.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/files/DriveMap.h"

namespace platform {
namespace {

QChar driveLetterOf(const QString& path) {
  if (path.size() < 2 || path.at(1) != ':' || !path.at(0).isLetter()) return QChar();
  return path.at(0).toUpper();
}

// The mount that holds a drive's folder, looked up by its real path.
std::optional<DriveMap::Mount> mountOfFolder(const QString& folder) {
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  return DriveMap::mountOf(canonical.isEmpty() ? QDir::cleanPath(folder) : canonical);
}

}  // namespace

QString driveDevice(QChar letter) {
  const std::optional<DriveEntry> entry = DriveMap::entry(letter.toUpper());
  if (!entry) return {};
  if (!entry->device.isEmpty()) return entry->device;
  const std::optional<DriveMap::Mount> mount = mountOfFolder(entry->folder);
  if (mount && mount->source.startsWith('/')) return mount->source;
  return {};
}

bool GetVolumeInformationA(const QString& rootPath, QString* fileSystemName) {
  const QChar letter = driveLetterOf(rootPath);
  if (letter.isNull()) return false;
  const QString device = driveDevice(letter);
  if (!device.isEmpty() && hasNtfsBootSector(device)) {
    if (fileSystemName) *fileSystemName = "NTFS";
    return true;
  }
  const std::optional<DriveEntry> entry = DriveMap::entry(letter);
  if (!entry) return false;
  const std::optional<DriveMap::Mount> mount = mountOfFolder(entry->folder);
  if (!mount) return false;
  if (fileSystemName) *fileSystemName = mount->fileSystem.toUpper();
  return true;
}

bool GetVolumeNameForVolumeMountPointA(const QString& mountPoint, QString* volumeName) {
  const QChar letter = driveLetterOf(mountPoint);
  if (letter.isNull()) return false;
  const QString device = driveDevice(letter);
  if (device.isEmpty()) return false;
  if (volumeName) *volumeName = "\\\\?\\" + device + "\\";
  return true;
}

std::unique_ptr<NtfsVolume> openVolumeDevice(const QString& devicePath, int* error) {
  if (!devicePath.startsWith("\\\\.\\") || devicePath.size() <= 4) {
    if (error) *error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  return NtfsVolume::openDevice(devicePath.mid(4), error);
}

void useLargeMemoryPages(char** argv) {
  static const char marker[] = "VARNIK_LARGE_PAGES";
  if (!argv || !argv[0] || std::getenv(marker)) return;
  const char* current = std::getenv("GLIBC_TUNABLES");
  std::string tunables = current ? current : "";
  if (tunables.find("glibc.malloc.hugetlb") != std::string::npos) return;
  tunables += (tunables.empty() ? "" : ":") + std::string("glibc.malloc.hugetlb=1");
  if (::setenv(marker, "1", 1) != 0 || ::setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0) return;
  ::execv("/proc/self/exe", argv);
  // Not started again: go on with the ordinary pages.
  if (current)
    ::setenv("GLIBC_TUNABLES", current, 1);
  else
    ::unsetenv("GLIBC_TUNABLES");
}

}  // namespace platform
