#include "platform/classlib/ControlLists.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/classlib/ClassLib.h"
#include "platform/files/DriveMap.h"
#include "platform/text/CodePage.h"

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
// name (".", this, ".", up to 8 hex digits, ".tmp") stays within 255 bytes on the host, where
// a character may take three bytes; a surrogate pair is never split.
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

QString untilFirstZero(QString text) {
  const qsizetype zero = text.indexOf(QChar(0));
  if (zero >= 0) text.truncate(zero);
  return text;
}

}  // namespace

QString linesWithCrLf(const QStringList& lines) {
  qsizetype size = 0;
  for (const QString& line : lines) size += line.size() + 2;
  QString text;
  text.reserve(size);
  for (const QString& line : lines) {
    text += line;
    text += QLatin1String("\r\n");
  }
  return text;
}

QString utf16FromBytes(QByteArrayView bytes, bool bigEndian) {
  const qsizetype count = bytes.size() / 2;  // a lone last byte holds no unit
  QString text(count, Qt::Uninitialized);
  auto* out = reinterpret_cast<char16_t*>(text.data());
  if (bigEndian)
    qFromBigEndian<char16_t>(bytes.data(), count, out);
  else
    qFromLittleEndian<char16_t>(bytes.data(), count, out);
  return text;
}

void saveUtf16File(const QString& text, const QString& fileName) {
  ReplacingFileWriter writer(fileName);
  static const unsigned char mark[2] = {0xFF, 0xFE};
  writer.write(mark, 2);
  if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
    writer.write(text.utf16(), text.size() * 2);
  } else {
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    writer.write(bytes.constData(), bytes.size());
  }
  writer.commit();
}

QStringList splitTextLines(QStringView text, bool extraBreaks) {
  const qsizetype zero = text.indexOf(QChar(0));
  if (zero >= 0) text = text.left(zero);
  QStringList lines;
  const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
  const qsizetype n = text.size();
  qsizetype lineStart = 0;
  qsizetype i = 0;
  while (i < n) {
    const char16_t c = p[i];
    const bool isBreak = c == u'\r' || c == u'\n' ||
                         (extraBreaks && (c == 0x0B || c == 0x0C || c == 0x2028 || c == 0x2029));
    if (!isBreak) {
      ++i;
      continue;
    }
    lines.append(text.mid(lineStart, i - lineStart).toString());
    i += (c == u'\r' && i + 1 < n && p[i + 1] == u'\n') ? 2 : 1;
    lineStart = i;
  }
  if (lineStart < n) lines.append(text.mid(lineStart).toString());
  return lines;
}

QByteArray readWholeFile(const QString& windowsPath, unsigned share) {
  WinFile file;
  if (hasInvalidPathCharacter(windowsPath) ||
      !file.open(windowsPath, Access::Read, share, Disposition::OpenExisting))
    throw VclError(openErrorText(windowsPath));
  // Room for the whole file and one byte more, so the read that finds the end needs no growth.
  const int64_t size = file.size();
  QByteArray bytes(size > 0 ? qsizetype(size) + 1 : 65536, Qt::Uninitialized);
  qsizetype used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);  // the file grew meanwhile
    const int64_t got = file.read(bytes.data() + used, bytes.size() - used);
    if (got < 0) throw VclError(openErrorText(windowsPath));
    if (got == 0) break;
    used += got;
  }
  bytes.truncate(used);
  return bytes;
}

QString decodeControlBytes(QByteArrayView bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  QString text;
  if (bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE)
    text = utf16FromBytes(bytes.sliced(2), false);
  else if (bytes.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF)
    text = utf16FromBytes(bytes.sliced(2), true);
  else if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
    text = QString::fromUtf8(bytes.sliced(3));
  else
    text = ansiToWide(bytes);
  return untilFirstZero(std::move(text));
}

QString LoadControlText(const QString& fileName) {
  return decodeControlBytes(readWholeFile(fileName, ShareRead));
}

QString LoadMemoText(const QString& fileName) {
  const QString text = LoadControlText(fileName);
  QString result;
  result.reserve(text.size() + text.size() / 16);
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
      result += QLatin1String("\r\n");
      if (i + 1 < n && text[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      result += QLatin1String("\r\n");
    } else {
      result += c;
    }
  }
  return result;
}

QStringList LoadControlLines(const QString& fileName) {
  return splitTextLines(LoadControlText(fileName));
}

void SaveListBoxItems(const QStringList& items, const QString& fileName) {
  saveUtf16File(linesWithCrLf(items), fileName);
}

void SaveMemoText(const QString& text, const QString& fileName) {
  saveUtf16File(text, fileName);
}

void SaveMemoLines(const QStringList& lines, const QString& fileName) {
  saveUtf16File(linesWithCrLf(lines), fileName);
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
    tempPath_ = folder + u'.' + name + u'.' +
                QString::number(QRandomGenerator::global()->generate(), 16) +
                QStringLiteral(".tmp");
    if (file_.open(tempPath_, Access::ReadWrite, ShareNone, Disposition::CreateNew)) return;
    const auto error = static_cast<uint32_t>(file_.lastError());
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      tempPath_.clear();
      // A folder that takes no new file may still hold a target we may write: rewrite that one
      // in place, as creating it anew over the old one would.
      if (error == ERROR_ACCESS_DENIED && FileExists(windowsPath) &&
          file_.open(windowsPath, Access::ReadWrite, ShareNone, Disposition::OpenExisting)) {
        inPlace_ = true;
        return;
      }
      break;
    }
  }
  tempPath_.clear();
  throw VclError(createErrorText(target_));
}

ReplacingFileWriter::~ReplacingFileWriter() {
  if (committed_) return;
  file_.close();
  if (!tempPath_.isEmpty()) DeleteFileW(tempPath_);
}

void ReplacingFileWriter::fail() {
  file_.close();
  if (!tempPath_.isEmpty()) DeleteFileW(tempPath_);
  tempPath_.clear();
  throw VclError(createErrorText(target_));
}

void ReplacingFileWriter::write(const void* data, qsizetype count) {
  if (!file_.isOpen() || committed_) fail();
  const char* p = static_cast<const char*>(data);
  while (count > 0) {
    const int64_t done = file_.write(p, count);
    if (done <= 0) fail();  // a full disk ends here, before anything is replaced
    p += done;
    count -= done;
  }
}

void ReplacingFileWriter::commit() {
  if (!file_.isOpen() || committed_) fail();
  if (inPlace_) {
    // Whatever the old file held beyond the new text goes; the text is on the disk on return.
    if (!file_.setEndOfFile() || !file_.flushBuffers()) fail();
    file_.close();
    committed_ = true;
    return;
  }
  file_.close();
  namespace fs = std::filesystem;
  const fs::path hostTemp(QFile::encodeName(DriveMap::toHostPath(tempPath_)).toStdString());
  const fs::path hostTarget(QFile::encodeName(DriveMap::toHostPath(target_)).toStdString());
  std::error_code error;
  // Replacing keeps the access rights the earlier file had, as overwriting it would.
  const fs::file_status old = fs::symlink_status(hostTarget, error);
  if (!error && fs::is_regular_file(old))
    fs::permissions(hostTemp, old.permissions(), fs::perm_options::replace, error);
  error.clear();
  fs::rename(hostTemp, hostTarget, error);
  if (error) fail();
  committed_ = true;
}

}  // namespace platform
