#include "search/SearchRoutines.h"

#include "engine/DriveLetters.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/ControlLists.h"
#include "platform/files/WinFiles.h"

int64_t GetFileSize64(const QString& path) {
  // FindFirst with faAnyFile: wildcards find their first match and a folder reports size 0.
  platform::FileFinder finder(path, 0x3F);
  platform::FindData found;
  if (!finder.next(found)) return -1;
  return found.size;
}

QString FindFileOnOtherDrive(const QString& path, const QString& baseFolder) {
  if (!baseFolder.isEmpty()) {
    const QString onBaseDrive = baseFolder.left(1) + path;
    if (platform::FileExists(onBaseDrive)) return onBaseDrive;
  }
  if (const QString letter = LastDriveLetterHolding(path); !letter.isEmpty()) return letter + path;
  return baseFolder + (path.startsWith(u":\\") ? path.mid(2) : path);
}

int PosExAnsi(const QByteArray& pattern, const QByteArray& text, int start) {
  if (pattern.isEmpty() || text.isEmpty() || start < 1) return 0;
  if (text.size() - (start - 1) < pattern.size()) return 0;
  const qsizetype index = text.indexOf(pattern, start - 1);
  return index < 0 ? 0 : int(index + 1);
}

bool IsAsciiText(const QString& text) {
  for (QChar unit : text)
    if (unit.unicode() >= 128) return false;
  return true;
}

QByteArray HexEscapeAnsi(const QByteArray& text) {
  static const char digits[] = "0123456789ABCDEF";
  QByteArray escaped;
  escaped.reserve(text.size() * 4);
  for (char byte : text) {
    const auto value = static_cast<unsigned char>(byte);
    escaped += "#$";
    escaped += digits[value >> 4];
    escaped += digits[value & 0x0F];
  }
  return escaped;
}

namespace searchroutines {

std::optional<QString> ReadHandoverText(const QString& windowsPath) {
  if (!platform::FileExists(windowsPath)) return std::nullopt;
  try {
    return platform::LoadMemoText(windowsPath);
  } catch (const platform::VclError&) {
    // A file the sibling program still holds locked is taken at the next activation.
    return std::nullopt;
  }
}

}  // namespace searchroutines
