#include "platform/text/Utf16Bytes.h"

#include <QtEndian>

namespace platform {

QString utf16FromBytes(QByteArrayView bytes, bool bigEndian) {
  const qsizetype count = bytes.size() / 2;
  QString text(count, Qt::Uninitialized);
  auto* out = reinterpret_cast<char16_t*>(text.data());
  if (bigEndian)
    qFromBigEndian<char16_t>(bytes.data(), count, out);
  else
    qFromLittleEndian<char16_t>(bytes.data(), count, out);
  return text;
}

}  // namespace platform
