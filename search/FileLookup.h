#pragma once
// The small service routines of the search window's module, used by the window itself and by
// the search run: file size and lookup on other drives, byte-string search, ASCII test, the
// "#$xx" escape, and reading the search text a sibling program hands over.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// Size of the first entry a find-first over any attributes reports for the path (a folder
// counts 0), as a signed 64-bit number; -1 when nothing is found.
int64_t GetFileSize64(const QString& path);

// For a path whose drive letter was cut off (it begins with ":\"): the drive of baseFolder
// when the file is there, else the last of A, B, D..Z under which it exists, else baseFolder
// followed by the path without its ":\" (not tested; the caller tests it again).
QString FindFileOnOtherDrive(const QString& path, const QString& baseFolder);

// 1-based position of pattern in text at or after start, bytes compared exactly; 0 when
// either is empty, start is below 1 or the rest of the text is shorter than the pattern.
int PosExAnsi(const QByteArray& pattern, const QByteArray& text, int start);

// Whether every unit lies below 128 (true for the empty text).
bool IsAsciiText(const QString& text);

// Every byte as "#$" and two upper-case hex digits: "ab" gives "#$61#$62".
QByteArray HexEscapeAnsi(const QByteArray& text);

namespace searchroutines {

// The whole text of the hand-over file as a memo loads it (byte-order marks of UTF-16 and
// UTF-8 honoured, text without one read as ANSI, line breaks as CR LF); nothing when the file
// does not exist or cannot be read.
std::optional<QString> ReadHandoverText(const QString& windowsPath);

}  // namespace searchroutines
