#include "platform/files/DriveMap.h"

#include <sys/stat.h>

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

QList<DriveEntry> readMap() {
  QByteArray contents;
  readHostFile(DriveMap::mapFilePath(), contents);
  return parseMap(contents);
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
