/*
 * Obtains an open NTFS volume descriptor for a drive letter whose folder lies on a mounted NTFS
 * file system, and keeps it in a process-wide table keyed by the upper-cased letter. As root it
 * opens the volume itself. Otherwise it runs the root part through pkexec, with one end of a
 * socket pair as that program's standard output, waits for it to exit, then collects the answer
 * with receiveMountedVolume. One mutex guards the table, and holding, replacing or releasing a
 * letter closes any descriptor it displaces.
 */
#include "platform/ntfs/VolumeRights.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <map>
#include <optional>
#include <vector>

#include "platform/files/DriveMap.h"
#include "platform/files/MountTable.h"
#include "platform/ntfs/MountedVolume.h"
#include "platform/ntfs/VolumeHandOver.h"

extern char** environ;

namespace platform {
namespace {

// pkexec's own answers: the question dismissed, the rights refused (or no agent to ask).
constexpr int kPkexecDismissed = 126, kPkexecNotAuthorised = 127;

QMutex heldMutex;
std::map<char16_t, int>& heldVolumes() {
  static std::map<char16_t, int> volumes;
  return volumes;
}

QString pkexecProgram() {
  return QStandardPaths::findExecutable(QStringLiteral("pkexec"),
                                        {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

// The mount point of the drive's folder, if an NTFS file system is mounted there.
std::optional<QString> ntfsMountPoint(const DriveEntry& entry) {
  // canonicalFilePath is empty when the folder does not exist, so the cleaned path is looked up
  // instead.
  const QString canonical = QFileInfo(entry.folder).canonicalFilePath();
  const std::optional<DriveMap::Mount> mount =
      DriveMap::mountOf(canonical.isEmpty() ? QDir::cleanPath(entry.folder) : canonical);
  if (!mount) return std::nullopt;
  if (!isNtfsMountType(mount->fileSystem.toStdString())) return std::nullopt;
  return mount->mountPoint;
}

// Runs the root part through pkexec with a local socket as its standard output and waits for
// its end; the exit code, or -1 when it could not be started.
int askRootPart(QChar letter, const QString& mountPoint, MountedVolume& volume) {
  int sockets[2];
  // SOCK_CLOEXEC keeps both ends out of the child; the dup2 below gives it a copy of the write end
  // as stdout, and the copy does not carry that flag.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return -1;
  std::vector<QByteArray> storage = {QFile::encodeName(pkexecProgram()),
                                     QFile::encodeName(rootPartPath()), QString(letter).toLatin1(),
                                     QFile::encodeName(mountPoint)};
  std::vector<char*> argv;
  for (QByteArray& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, sockets[1], STDOUT_FILENO);
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(sockets[1]);
  if (error != 0) {
    ::close(sockets[0]);
    return -1;
  }
  int status = 0;
  // The exit is awaited before reading, because receiveMountedVolume does not block and the answer
  // is already buffered in the socket by then.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  volume = receiveMountedVolume(sockets[0]);
  ::close(sockets[0]);
  // A child killed by a signal maps to 128 plus its number, e.g. 137 for signal 9, so it can never
  // equal pkexec's 126 or 127.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

QString rootPartPath() {
  return QStringLiteral("/usr/libexec/varnik-pdf/koridex-volume");
}

bool canObtainVolumeRights() {
  return ::geteuid() == 0 ||
         (!pkexecProgram().isEmpty() && QFileInfo(rootPartPath()).isExecutable());
}

VolumeRightsAnswer obtainDriveVolume(QChar letter) {
  const std::optional<DriveEntry> entry = DriveMap::entry(letter.toUpper());
  if (!entry) return VolumeRightsAnswer::NoVolume;
  // A drive that already names a device needs no volume to be handed over.
  if (!entry->device.isEmpty()) return VolumeRightsAnswer::NotNeeded;
  const std::optional<QString> mountPoint = ntfsMountPoint(*entry);
  if (!mountPoint) return VolumeRightsAnswer::NoVolume;
  MountedVolume volume;
  if (::geteuid() == 0) {
    volume = openMountedVolumeAsCaller(QFile::encodeName(*mountPoint).toStdString());
  } else {
    if (!canObtainVolumeRights()) return VolumeRightsAnswer::CannotAsk;
    const int exitCode = askRootPart(letter.toUpper(), *mountPoint, volume);
    if (exitCode < 0) return VolumeRightsAnswer::CannotAsk;
    if (exitCode == kPkexecDismissed) return VolumeRightsAnswer::Declined;
    if (exitCode == kPkexecNotAuthorised) return VolumeRightsAnswer::NotGranted;
  }
  // Even after pkexec returns successfully, only an Opened answer that carries a descriptor is
  // held.
  if (volume.outcome != MountedVolumeOutcome::Opened) return VolumeRightsAnswer::NoVolume;
  holdVolume(letter, volume.fd);
  return VolumeRightsAnswer::Held;
}

int heldVolume(QChar letter) {
  QMutexLocker lock(&heldMutex);
  const auto found = heldVolumes().find(letter.toUpper().unicode());
  return found == heldVolumes().end() ? -1 : found->second;
}

void holdVolume(QChar letter, int fd) {
  QMutexLocker lock(&heldMutex);
  const auto [place, added] = heldVolumes().try_emplace(letter.toUpper().unicode(), fd);
  // Holding the same descriptor again is a no-op; a different one replaces the old one, which is
  // closed.
  if (added || place->second == fd) return;
  ::close(place->second);
  place->second = fd;
}

void releaseHeldVolume(QChar letter) {
  QMutexLocker lock(&heldMutex);
  const auto found = heldVolumes().find(letter.toUpper().unicode());
  if (found == heldVolumes().end()) return;
  ::close(found->second);
  heldVolumes().erase(found);
}

void releaseHeldVolumes() {
  QMutexLocker lock(&heldMutex);
  for (const auto& [letter, fd] : heldVolumes()) ::close(fd);
  heldVolumes().clear();
}

}  // namespace platform
