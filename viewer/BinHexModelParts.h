#pragma once
// What the files of BinHexModel share (not for its users): the character classes of the line
// layout and tab widening.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace binhexmodel {

constexpr char16_t CR = 13, LF = 10, TAB = 9;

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
