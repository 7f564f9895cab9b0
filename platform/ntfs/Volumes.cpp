#include "platform/ntfs/Volumes.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/files/DriveMap.h"
#include "platform/ntfs/VolumeRights.h"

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

// The name a held volume goes by, in the form of a Windows volume name: "Volume{E}".
QString heldVolumeName(QChar letter) {
  return QStringLiteral("Volume{") + letter.toUpper() + u'}';
}

// A mount of NTFS: one of the kernel's drivers, or the FUSE driver, which alone answers its
// own attribute on the mounted folder (it tells NTFS from other FUSE file systems when the
// device is not ours to read).
bool isNtfsMount(const DriveMap::Mount& mount) {
  if (mount.fileSystem == u"ntfs" || mount.fileSystem == u"ntfs3") return true;
  if (mount.fileSystem != u"fuse" && mount.fileSystem != u"fuseblk") return false;
  char value[8];
  return ::getxattr(QFile::encodeName(mount.mountPoint).constData(), "system.ntfs_attrib_be", value,
                    sizeof value) >= 0;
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
  const int held = heldVolume(letter);
  const QString device = held >= 0 ? QString() : driveDevice(letter);
  if ((held >= 0 && hasNtfsBootSector(held)) || (!device.isEmpty() && hasNtfsBootSector(device))) {
    if (fileSystemName) *fileSystemName = "NTFS";
    return true;
  }
  const std::optional<DriveEntry> entry = DriveMap::entry(letter);
  if (!entry) return false;
  const std::optional<DriveMap::Mount> mount = mountOfFolder(entry->folder);
  if (!mount) return false;
  if (fileSystemName)
    *fileSystemName = isNtfsMount(*mount) ? QStringLiteral("NTFS") : mount->fileSystem.toUpper();
  return true;
}

bool GetVolumeNameForVolumeMountPointA(const QString& mountPoint, QString* volumeName) {
  const QChar letter = driveLetterOf(mountPoint);
  if (letter.isNull()) return false;
  QString device;
  if (heldVolume(letter) >= 0) {
    device = heldVolumeName(letter);
  } else {
    // A mounted volume is read only as the root part opened it; a device or image the map
    // names is opened with the program's own rights.
    const std::optional<DriveEntry> entry = DriveMap::entry(letter);
    if (entry) device = entry->device;
  }
  if (device.isEmpty()) return false;
  if (volumeName) *volumeName = "\\\\?\\" + device + "\\";
  return true;
}

std::unique_ptr<NtfsVolume> openVolumeDevice(const QString& devicePath, int* error) {
  if (!devicePath.startsWith("\\\\.\\") || devicePath.size() <= 4) {
    if (error) *error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  const QString device = devicePath.mid(4);
  for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
    if (device != heldVolumeName(QChar(letter))) continue;
    const int held = heldVolume(QChar(letter));
    const int fd = held < 0 ? -1 : ::fcntl(held, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
      if (error) *error = ERROR_FILE_NOT_FOUND;
      return nullptr;
    }
    return NtfsVolume::openDescriptor(fd, error);
  }
  return NtfsVolume::openDevice(device, error);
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
