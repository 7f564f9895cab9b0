#pragma once
// UTF-16 text read as bytes: each unit is two bytes, the first the low one (little-endian, the
// program's default) or the high one (big-endian, a file starting with FE FF). Every reader of
// UTF-16 bytes decodes through here: files, memos, registry values, the viewer and hit lines.
#include <QByteArrayView>
#include <QString>

namespace platform {

// The unit of the two bytes first, second.
inline char16_t utf16Unit(unsigned char first, unsigned char second, bool bigEndian) {
  return bigEndian ? char16_t(second + 256 * first) : char16_t(first + 256 * second);
}

// The units of bytes, two bytes each; a lone last byte holds no unit.
QString utf16FromBytes(QByteArrayView bytes, bool bigEndian);

}  // namespace platform
