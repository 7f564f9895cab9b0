#include "platform/files/DriveMap.h"

#include <errno.h>
#include <sys/stat.h>
#include <time.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>
#include <algorithm>

#include "platform/files/LockedRewrite.h"
#include "platform/files/MountTable.h"

namespace platform {

namespace {

QMutex mountInfoMutex;
QString mountInfoOverride;

// One line: "E: /media/anna/ARCHIV" or "E: /media/anna/ARCHIV | /dev/sdb1".
std::optional<DriveEntry> parseLine(const QString& rawLine) {
  const QString line = rawLine.trimmed();
  if (line.size() < 4 || line[1] != u':' || line[2] != u' ') return std::nullopt;
  const QChar letter = line[0].toUpper();
  if (letter < u'A' || letter > u'Z') return std::nullopt;
  QString folder = line.mid(3).trimmed();
  QString device;
  const qsizetype bar = folder.lastIndexOf(u" | ");
  if (bar >= 0) {
    device = folder.mid(bar + 3).trimmed();
    folder = folder.left(bar).trimmed();
  }
  if (!folder.startsWith(u'/')) return std::nullopt;
  while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
  return DriveEntry{letter, folder, device};
}

QList<DriveEntry> parseMap(const QByteArray& contents) {
  QList<DriveEntry> result;
  result.append(DriveEntry{u'C', QStringLiteral("/"), QString()});
  for (const QString& line : QString::fromUtf8(contents).split(u'\n')) {
    const std::optional<DriveEntry> entry = parseLine(line);
    if (!entry || entry->letter == u'C') continue;  // C: is always the host root
    auto same = std::find_if(result.begin(), result.end(),
                             [&](const DriveEntry& e) { return e.letter == entry->letter; });
    if (same != result.end())
      *same = *entry;
    else
      result.append(*entry);
  }
  std::sort(result.begin() + 1, result.end(),
            [](const DriveEntry& a, const DriveEntry& b) { return a.letter < b.letter; });
  return result;
}

QByteArray formatMap(const QList<DriveEntry>& entries) {
  QByteArray out;
  for (const DriveEntry& e : entries) {
    if (e.letter == u'C') continue;
    QString line = QString(e.letter) + ": " + e.folder;
    if (!e.device.isEmpty()) line += " | " + e.device;
    out += line.toUtf8() + '\n';
  }
  return out;
}

bool sameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// What tells a rewritten map file from the one read before: a rewrite replaces the file (new
// inode) or, by hand, changes its size, its modification or its change time.
struct MapStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified = {};
  struct timespec changed = {};
  bool operator==(const MapStamp& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           sameTime(modified, o.modified) && sameTime(changed, o.changed);
  }
};

// The map as last read, kept while its file's stamp stays the same: every path conversion asks
// for it, and a search converts a path for each hit.
struct MapCache {
  QMutex mutex;
  QString path;
  MapStamp stamp;
  bool valid = false;
  QList<DriveEntry> entries;
};
MapCache mapCache;

// False when the file cannot be examined (then it is read as it is, without keeping it).
bool stampOf(const QString& path, MapStamp& stamp) {
  struct stat st;
  stamp = MapStamp();
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return errno == ENOENT;
  stamp = MapStamp{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  return true;
}

// A file modified within the file system's time step before it was read may be modified again
// under the same stamp (same size, a reused inode); such a read is not kept. Two seconds cover
// the coarsest step (FAT's).
bool settledBefore(const MapStamp& stamp, const struct timespec& readAt) {
  return !stamp.exists || stamp.modified.tv_sec + 2 < readAt.tv_sec;
}

QList<DriveEntry> readMap() {
  const QString path = DriveMap::mapFilePath();
  MapStamp stamp;
  const bool known = stampOf(path, stamp);
  QMutexLocker lock(&mapCache.mutex);
  if (known && mapCache.valid && mapCache.path == path && mapCache.stamp == stamp)
    return mapCache.entries;
  struct timespec readAt;
  ::clock_gettime(CLOCK_REALTIME, &readAt);
  QByteArray contents;
  const bool read = readHostFile(path, contents);
  QList<DriveEntry> entries = parseMap(contents);
  mapCache.valid = known && read && settledBefore(stamp, readAt);
  mapCache.path = path;
  mapCache.stamp = stamp;
  mapCache.entries = entries;
  return entries;
}

// Our own rewrites need not wait for the stamp to tell.
void forgetMap() {
  QMutexLocker lock(&mapCache.mutex);
  mapCache.valid = false;
}

bool isUnder(const QString& path, const QString& folder) {
  if (folder == u"/") return path.startsWith(u'/');
  return path == folder || (path.startsWith(folder) && path[folder.size()] == u'/');
}

// A mount that stands for a volume: one with a device or image file behind it, mounted on a
// folder. Pseudo file systems (proc, tmpfs, cgroup ...) and mounted single files get no letter.
bool isVolume(const DriveMap::Mount& mount) {
  if (mount.mountPoint == u"/" || !mount.source.startsWith(u'/')) return false;
  static const QStringList pseudo = {
      "proc",    "sysfs",     "devtmpfs", "tmpfs",   "devpts",      "cgroup",  "cgroup2",
      "overlay", "autofs",    "mqueue",   "debugfs", "securityfs",  "pstore",  "bpf",
      "tracefs", "hugetlbfs", "configfs", "fusectl", "binfmt_misc", "efivarfs"};
  if (pseudo.contains(mount.fileSystem)) return false;
  struct stat st;
  return ::stat(QFile::encodeName(mount.mountPoint).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The longest mapped folder that holds the path; nullptr when none.
const DriveEntry* bestEntry(const QList<DriveEntry>& entries, const QString& path) {
  const DriveEntry* best = nullptr;
  for (const DriveEntry& e : entries)
    if (isUnder(path, e.folder) && (!best || e.folder.size() > best->folder.size())) best = &e;
  return best;
}

// Gives the mount the lowest free letter from D: on, unless another program did meanwhile.
void assignLetter(const QString& mountPoint) {
  rewriteFileLocked(
      DriveMap::mapFilePath(), [&](const QByteArray& old) -> std::optional<QByteArray> {
        QList<DriveEntry> entries = parseMap(old);
        for (const DriveEntry& e : entries)
          if (e.folder == mountPoint) return std::nullopt;
        for (char16_t letter = u'D'; letter <= u'Z'; ++letter) {
          const bool used = std::any_of(entries.begin(), entries.end(),
                                        [&](const DriveEntry& e) { return e.letter == letter; });
          if (used) continue;
          entries.append(DriveEntry{QChar(letter), mountPoint, QString()});
          return formatMap(entries);
        }
        return std::nullopt;  // all letters taken: the path stays under C:
      });
  forgetMap();
}

}  // namespace

QString DriveMap::mapFilePath() {
  const QString named = qEnvironmentVariable("VARNIK_DRIVE_MAP");
  if (!named.isEmpty()) return named;
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = QDir::homePath() + "/.config";
  return config + "/Heldrun/Varnik-PDF/Laufwerke.txt";
}

QList<DriveEntry> DriveMap::entries() {
  return readMap();
}

std::optional<DriveEntry> DriveMap::entry(QChar letter) {
  const QChar upper = letter.toUpper();
  for (const DriveEntry& e : readMap())
    if (e.letter == upper) return e;
  return std::nullopt;
}

void DriveMap::setEntry(const DriveEntry& entry) {
  const QChar letter = entry.letter.toUpper();
  if (letter == u'C' || letter < u'A' || letter > u'Z') return;
  DriveEntry cleaned{letter, entry.folder, entry.device};
  while (cleaned.folder.size() > 1 && cleaned.folder.endsWith(u'/')) cleaned.folder.chop(1);
  rewriteFileLocked(mapFilePath(), [&](const QByteArray& old) -> std::optional<QByteArray> {
    QList<DriveEntry> entries = parseMap(old);
    auto same = std::find_if(entries.begin(), entries.end(),
                             [&](const DriveEntry& e) { return e.letter == letter; });
    if (same != entries.end())
      *same = cleaned;
    else
      entries.append(cleaned);
    return formatMap(entries);
  });
  forgetMap();
}

QString DriveMap::toHostPath(const QString& windowsPath) {
  if (windowsPath.size() < 2 || windowsPath[1] != u':') return {};
  const QChar letter = windowsPath[0].toUpper();
  if (letter < u'A' || letter > u'Z') return {};
  QString rest = windowsPath.mid(2);
  if (!rest.isEmpty() && rest[0] != u'\\' && rest[0] != u'/') return {};  // "C:x" is relative
  rest.replace(u'\\', u'/');
  QString folder;
  if (letter == u'C') {
    folder = QStringLiteral("/");
  } else {
    const std::optional<DriveEntry> e = entry(letter);
    if (!e || e->folder.isEmpty()) return {};
    folder = e->folder;
  }
  if (rest.isEmpty()) return folder;
  if (folder == u"/") return rest;
  return folder + rest;
}

QString DriveMap::toWindowsPath(const QString& hostPath) {
  if (hostPath.isEmpty()) return {};
  QString path =
      QDir::isAbsolutePath(hostPath) ? hostPath : QDir::current().absoluteFilePath(hostPath);
  const bool trailing = path.endsWith(u'/');
  path = QDir::cleanPath(path);
  QList<DriveEntry> map = readMap();
  const DriveEntry* best = bestEntry(map, path);
  if (const std::optional<Mount> mount = mountOf(path)) {
    if (isVolume(*mount) && (!best || best->folder.size() < mount->mountPoint.size())) {
      assignLetter(mount->mountPoint);
      map = readMap();
      best = bestEntry(map, path);
    }
  }
  if (!best) return {};
  QString rest = best->folder == u"/" ? path.mid(1) : path.mid(best->folder.size() + 1);
  rest.replace(u'/', u'\\');
  QString result = QString(best->letter) + ":\\" + rest;
  if (trailing && !result.endsWith(u'\\')) result += u'\\';
  return result;
}

QString DriveMap::mountInfoPath() {
  QMutexLocker lock(&mountInfoMutex);
  return mountInfoOverride.isEmpty() ? QStringLiteral("/proc/self/mountinfo") : mountInfoOverride;
}

void DriveMap::setMountInfoPath(const QString& path) {
  QMutexLocker lock(&mountInfoMutex);
  mountInfoOverride = path;
}

QList<DriveMap::Mount> DriveMap::mounts() {
  QList<Mount> result;
  QFile file(mountInfoPath());
  if (!file.open(QIODevice::ReadOnly)) return result;
  for (const MountLine& line : parseMountTable(file.readAll().toStdString()))
    result.append(Mount{QFile::decodeName(QByteArray::fromStdString(line.mountPoint)),
                        QFile::decodeName(QByteArray::fromStdString(line.source)),
                        QFile::decodeName(QByteArray::fromStdString(line.fileSystem))});
  return result;
}

std::optional<DriveMap::Mount> DriveMap::mountOf(const QString& hostPath) {
  const QString path = QDir::cleanPath(hostPath);
  std::optional<Mount> best;
  // A later line with the same mount point covers the earlier one, so ">=" takes the last.
  for (const Mount& m : mounts())
    if (isUnder(path, m.mountPoint) && (!best || m.mountPoint.size() >= best->mountPoint.size()))
      best = m;
  return best;
}

}  // namespace platform
