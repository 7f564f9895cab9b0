#include "platform/classlib/WholeFileStreams.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>
#include <algorithm>
#include <cerrno>

#include "platform/classlib/ClassLib.h"
#include "platform/files/DriveMap.h"
#include "platform/files/WinErrors.h"
#include "platform/files/WinFilesParts.h"

namespace platform {

namespace {

// Characters Windows refuses in a path (beyond the drive's colon): an ANSI name that lost a
// character to "?" must fail to open, as it does there, even where Linux would take it.
bool hasInvalidPathCharacter(const QString& windowsPath) {
  for (qsizetype i = 0; i < windowsPath.size(); ++i) {
    const QChar c = windowsPath[i];
    if (c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|' ||
        c.unicode() < 0x20 || (c == u':' && i != 1))
      return true;
  }
  return false;
}

// The file name that the name beside its target starts with: short enough that the whole
// name (FileBeside::freshName: ".", this, ".", up to 13 digits, ".tmp") stays within 255
// bytes on the host, where a character may take three bytes; a surrogate pair is never split.
QString shortenedForTempName(const QString& name) {
  constexpr qsizetype kMaxBytes = 200;
  QString result;
  qsizetype bytes = 0;
  for (qsizetype i = 0; i < name.size() && i < 96; ++i) {
    const bool pair =
        name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate();
    const QString piece = name.mid(i, pair ? 2 : 1);
    bytes += QFile::encodeName(piece).size();
    if (bytes > kMaxBytes) break;
    result += piece;
    if (pair) ++i;
  }
  return result;
}

QString createErrorText(const QString& fileName) {
  return QStringLiteral("Datei %1 kann nicht erstellt werden").arg(fileName);
}

QString openErrorText(const QString& fileName) {
  return QStringLiteral("Datei %1 kann nicht geöffnet werden").arg(fileName);
}

// The create error for the failure the last error names: a full volume as DiskFullError.
[[noreturn]] void throwCreateError(const QString& fileName, uint32_t lastError) {
  if (lastError == ERROR_DISK_FULL) throw DiskFullError(createErrorText(fileName));
  throw VclError(createErrorText(fileName));
}

}  // namespace

QByteArray readWholeFile(const QString& windowsPath, unsigned share) {
  WinFile file;
  if (hasInvalidPathCharacter(windowsPath) ||
      !file.open(windowsPath, Access::Read, share, Disposition::OpenExisting))
    throw VclError(openErrorText(windowsPath));
  QByteArray bytes;
  if (!readToEnd(file.descriptor(), bytes)) throw VclError(openErrorText(windowsPath));
  return bytes;
}

// ---- ReplacingFileWriter ----

ReplacingFileWriter::ReplacingFileWriter(const QString& windowsPath) : target_(windowsPath) {
  const QString hostTarget = DriveMap::toHostPath(windowsPath);
  // Windows takes "/" as a separator too.
  const qsizetype slash = std::max(windowsPath.lastIndexOf(u'\\'), windowsPath.lastIndexOf(u'/'));
  if (hostTarget.isEmpty() || slash < 0 || slash == windowsPath.size() - 1 ||
      hasInvalidPathCharacter(windowsPath) || DirectoryExists(windowsPath))
    throw VclError(createErrorText(target_));
  // A file that cannot be opened for writing without sharing (read-only, or held open by
  // another handle) could not be replaced by creating it anew either.
  if (FileExists(windowsPath)) {
    WinFile probe;
    if (!probe.open(windowsPath, Access::ReadWrite, ShareNone, Disposition::OpenExisting))
      throw VclError(createErrorText(target_));
  }
  const QString folder = windowsPath.left(slash + 1);
  const QString name = shortenedForTempName(windowsPath.mid(slash + 1));
  for (int attempt = 0; attempt < 8; ++attempt) {
    const QString tempPath = folder + FileBeside::freshName(name);
    const QString hostTemp = DriveMap::toHostPath(tempPath);
    if (!hostTemp.isEmpty() && beside_.create(AT_FDCWD, hostBytes(hostTemp), 0666)) return;
    const int error = hostTemp.isEmpty() ? ENOENT : errno;
    // The last error a create-new open leaves.
    if (hostTemp.isEmpty())
      SetLastError(ERROR_PATH_NOT_FOUND);
    else if (error == EEXIST)
      SetLastError(ERROR_FILE_EXISTS);
    else
      failFor(hostTemp, error);
    if (error != EEXIST) {
      // A folder that takes no new file may still hold a target we may write: rewrite that one
      // in place, as creating it anew over the old one would.
      if (windowsErrorFromErrno(error) == ERROR_ACCESS_DENIED && FileExists(windowsPath) &&
          file_.open(windowsPath, Access::ReadWrite, ShareNone, Disposition::OpenExisting)) {
        inPlace_ = true;
        return;
      }
      break;
    }
  }
  throwCreateError(target_, GetLastError());
}

ReplacingFileWriter::~ReplacingFileWriter() = default;  // the file beside goes unless committed

void ReplacingFileWriter::fail() {
  const uint32_t lastError = GetLastError();  // before the clean-up can change it
  file_.close();
  beside_.discard();
  throwCreateError(target_, lastError);
}

void ReplacingFileWriter::write(const void* data, qsizetype count) {
  const int fd = inPlace_ ? file_.descriptor() : beside_.descriptor();
  if (fd < 0 || committed_) fail();
  // A full disk ends here, before anything is replaced.
  if (!(inPlace_ ? writeAll(fd, data, count) : beside_.write(data, count))) {
    SetLastError(windowsErrorFromErrno(errno));
    fail();
  }
}

void ReplacingFileWriter::commit() {
  if ((inPlace_ ? file_.descriptor() : beside_.descriptor()) < 0 || committed_) fail();
  if (inPlace_) {
    // Whatever the old file held beyond the new text goes; the text is on the disk on return.
    if (!file_.setEndOfFile() || !file_.flushBuffers()) fail();
    file_.close();
    committed_ = true;
    return;
  }
  const QByteArray hostTarget = hostBytes(DriveMap::toHostPath(target_));
  // Replacing keeps the access rights the earlier file had, as overwriting it would.
  struct stat old;
  if (::lstat(hostTarget.constData(), &old) == 0 && S_ISREG(old.st_mode))
    ::fchmod(beside_.descriptor(), old.st_mode & 07777);
  if (!beside_.commit(hostTarget, false)) {
    SetLastError(windowsErrorFromErrno(errno));
    fail();
  }
  committed_ = true;
}

}  // namespace platform
