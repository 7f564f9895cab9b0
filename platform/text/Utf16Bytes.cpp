#include "platform/text/Utf16Bytes.h"

#include <QtEndian>

namespace platform {

QString utf16FromBytes(QByteArrayView bytes, bool bigEndian) {
  const qsizetype count = bytes.size() / 2;
  QString text(count, Qt::Uninitialized);
  // An empty view may have no data at all, which the byte-order copy must not be given.
  if (count == 0) return text;
  auto* out = reinterpret_cast<char16_t*>(text.data());
  if (bigEndian)
    qFromBigEndian<char16_t>(bytes.data(), count, out);
  else
    qFromLittleEndian<char16_t>(bytes.data(), count, out);
  return text;
}

}  // namespace platform
