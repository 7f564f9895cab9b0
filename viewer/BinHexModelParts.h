#pragma once
// What the files of BinHexModel share (not for its users): the shared handle's bookkeeping,
// the character classes of the line layout, and tab widening.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "viewer/ViewerFileStamp.h"

namespace platform {
class WinFile;
}

namespace binhexmodel {

constexpr char16_t CR = 13, LF = 10, TAB = 9;

// Counts every change of the shared handle, so a viewer knows when the bytes it holds came
// through a handle that is no longer the one in use.
extern uint64_t handleGeneration;

// What a file's name leads to now (exists false when it cannot be asked).
ViewerFileStamp stampOf(const QByteArray& hostPath);

// The file behind the shared handle, as its opener named it, and what the name led to then.
struct SharedHandleFile {
  const platform::WinFile* handle = nullptr;
  QString windowsPath;
  QByteArray hostPath;
  ViewerFileStamp opened;
};
extern SharedHandleFile sharedFile;

void storeSharedHandle(std::unique_ptr<platform::WinFile> handle, const QString& windowsPath = {});
void closeSharedHandle();

enum class SharedFile { Unknown, Current, Unreadable };

// The stamp of the file behind the shared handle. When its name now leads to another file (one
// written anew and renamed over it), the handle would go on reading the old bytes: it is opened
// anew on the name first (Unreadable when that fails). Unknown: a handle set from outside.
SharedFile currentSharedFile(ViewerFileStamp& now);

// The ANSI code page's character of every byte.
extern const std::array<char16_t, 256> kAnsiChars;
inline const std::array<char16_t, 256>& ansiCharTable() {
  return kAnsiChars;
}

inline bool isLineDelimiter(char16_t c) {
  return c == CR || c == LF;
}

inline bool isBreakChar(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\\';
}

// A line with its tabs widened to blanks up to the next multiple of the tab size; ends[i] is
// the widened column after character i.
QString expandTabs(const QString& line, int tabSize, std::vector<int>* ends);

}  // namespace binhexmodel
