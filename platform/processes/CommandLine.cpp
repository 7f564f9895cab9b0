/*
 * Turns Windows-style command lines, paths and program names into host terms. Drive paths go
 * through the drive map, bare program names are searched on PATH, and stat and access tell regular
 * files, folders and executables apart. resolveProgram, missingProgramError and hostArgument all
 * start from the same drive-path test.
 */
#include "platform/processes/CommandLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/files/DriveMap.h"
#include "platform/files/WinErrors.h"
#include "platform/processes/ShellParts.h"

namespace platform {

namespace {

QString withoutExe(const QString& name) {
  return name.endsWith(u".exe", Qt::CaseInsensitive) ? name.chopped(4) : name;
}

}  // namespace

bool isDrivePath(const QString& text) {
  // Only an ASCII letter counts as a drive, and it must stand alone or be followed by a separator,
  // so "C:foo" is not a drive path.
  return text.size() >= 2 && text[1] == u':' && text[0].isLetter() && text[0].unicode() < 128 &&
         (text.size() == 2 || text[2] == u'\\' || text[2] == u'/');
}

bool isRegularFile(const QString& hostPath) {
  struct stat st;
  return ::stat(QFile::encodeName(hostPath).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isFolder(const QString& hostPath) {
  struct stat st;
  return ::stat(QFile::encodeName(hostPath).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The regular-file test is needed because access with X_OK also succeeds on a searchable folder.
bool isExecutableFile(const QString& hostPath) {
  return isRegularFile(hostPath) && ::access(QFile::encodeName(hostPath).constData(), X_OK) == 0;
}

QString fileNamePart(const QString& path) {
  // With neither separator present, lastIndexOf gives -1 for both and mid(0) returns the whole
  // text.
  const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
  return path.mid(cut + 1);
}

QString findOnPath(const QString& name) {
  // The default list applies only when PATH is unset; a PATH that is set but empty searches
  // nothing.
  const QStringList folders =
      qEnvironmentVariable("PATH", "/usr/local/bin:/usr/bin:/bin").split(u':', Qt::SkipEmptyParts);
  for (const QString& folder : folders) {
    // For "notepad.exe" each folder is tried with "notepad.exe", then "notepad"; a name without
    // ".exe" is simply checked twice.
    for (const QString& candidate : {name, withoutExe(name)}) {
      const QString path = folder + u'/' + candidate;
      if (isExecutableFile(path)) return path;
    }
  }
  return {};
}

QString toHost(const QString& path) {
  if (isDrivePath(path)) return DriveMap::toHostPath(path);
  return path;
}

// The Windows error of a program that cannot be found: 3 when its folder is missing too.
uint32_t missingProgramError(const QString& program) {
  const QString host = toHost(program);
  // Only a path with a folder part can give 3; a bare name not found on PATH gives 2.
  if (host.contains(u'/')) {
    const QString folder = QFileInfo(host).absolutePath();
    if (!isFolder(folder)) return ERROR_PATH_NOT_FOUND;
  }
  return ERROR_FILE_NOT_FOUND;
}

QStringList splitCommandLine(const QString& commandLine) {
  QStringList parts;
  QString current;
  bool inQuotes = false;
  bool hasPart = false;
  for (QChar c : commandLine) {
    // A quote marks a part even with nothing inside it, so `x "" y` gives three parts, the middle
    // one empty, and `a"b c"d` gives the single part "ab cd".
    if (c == u'"') {
      inQuotes = !inQuotes;
      hasPart = true;
    } else if (!inQuotes && (c == u' ' || c == u'\t')) {
      if (hasPart) parts.append(current);
      current.clear();
      hasPart = false;
    } else {
      current += c;
      hasPart = true;
    }
  }
  if (hasPart) parts.append(current);
  return parts;
}

QString hostArgument(const QString& argument) {
  if (!isDrivePath(argument)) return argument;
  const QString host = DriveMap::toHostPath(argument);
  return host.isEmpty() ? argument : host;
}

QString resolveProgram(const QString& program) {
  if (program.isEmpty()) return {};
  const QString host = toHost(program);
  if (host.isEmpty()) return {};
  // After mapping, a name without a forward slash is treated as bare and looked up on PATH.
  if (!host.contains(u'/')) return findOnPath(host);
  if (isRegularFile(host)) return host;
  // A path "tool.exe" falls back to "tool" when only the file without the extension exists.
  if (host.endsWith(u".exe", Qt::CaseInsensitive) && isRegularFile(host.chopped(4)))
    return host.chopped(4);
  return {};
}

}  // namespace platform
