#pragma once
// What the files of BinHexModel share (not for its users): the shared handle's bookkeeping,
// the character classes of the line layout, and tab widening.
#include <QChar>
#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class WinFile;
}

namespace binhexmodel {

constexpr char16_t CR = 13, LF = 10, TAB = 9;

// Counts every change of the shared handle, so a viewer knows when the bytes it holds came
// through a handle that is no longer the one in use.
extern uint64_t handleGeneration;
void storeSharedHandle(std::unique_ptr<platform::WinFile> handle);
void closeSharedHandle();

// When the window's file size was last confirmed; a selection read right after it may take
// the window's bytes.
extern std::chrono::steady_clock::time_point sizeConfirmedAt;
extern uint64_t sizeConfirmedGeneration;

// The ANSI code page's character of every byte.
extern const std::array<char16_t, 256> kAnsiChars;
inline const std::array<char16_t, 256>& ansiCharTable() {
  return kAnsiChars;
}

inline bool isLineDelimiter(char16_t c) {
  return c == CR || c == LF;
}

inline bool isWordDelimiter(char16_t c) {
  return (c >= 32 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 94) || c == 96 ||
         (c >= 123 && c <= 127) || c == CR || c == LF || c == TAB;
}

inline bool isBreakChar(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\\';
}

// A line with its tabs widened to blanks up to the next multiple of the tab size; ends[i] is
// the widened column after character i.
QString expandTabs(const QString& line, int tabSize, std::vector<int>* ends);

}  // namespace binhexmodel
