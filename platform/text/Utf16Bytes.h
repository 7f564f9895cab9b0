#pragma once
// UTF-16 text read as bytes: each unit is two bytes, the first the low one (little-endian, the
// program's default) or the high one (big-endian, a file starting with FE FF).
#include <QByteArray>
#include <QString>

// The unit of the two bytes first, second.
inline char16_t utf16Unit(unsigned char first, unsigned char second, bool bigEndian) {
  return bigEndian ? char16_t(second + 256 * first) : char16_t(first + 256 * second);
}

// The units of bytes, two bytes each; an odd last byte is left out.
inline QString utf16Text(const QByteArray& bytes, bool bigEndian) {
  QString text(bytes.size() / 2, Qt::Uninitialized);
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
  QChar* out = text.data();
  for (qsizetype k = 0; k < text.size(); ++k)
    out[k] = QChar(utf16Unit(b[2 * k], b[2 * k + 1], bigEndian));
  return text;
}
