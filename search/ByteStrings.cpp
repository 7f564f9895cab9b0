/*
 * Implements the byte helpers with QByteArray::indexOf for the 1-based search, a scan of UTF-16
 * units for the ASCII test, and a per-byte escape.
 */
#include "search/ByteStrings.h"

int PosExAnsi(const QByteArray& pattern, const QByteArray& text, int start) {
  if (pattern.isEmpty() || text.isEmpty() || start < 1) return 0;
  // A 5-byte text, start 4 and a 3-byte pattern leave 5 - 3 = 2 bytes, so 0 comes back without
  // searching.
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
