/*
 * Turns a text file's bytes into text: a byte-order mark selects UTF-32 LE, UTF-16 LE or BE, or
 * UTF-8. The decoded text is then narrowed with wideToAnsi and passed to Utf8Decode. Bytes without
 * a mark go straight to Utf8Decode. ReadTextFile only reads the whole file and hands its bytes to
 * decodeTextFileBytes.
 */
#include "engine/ReadTextFile.h"

#include "platform/classlib/WholeFileStreams.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"
#include "platform/text/UnicodeUnit.h"
#include "platform/text/Utf16Bytes.h"

namespace {

QString utf32LittleEndian(QByteArrayView bytes) {
  // One to three trailing bytes that do not fill a unit are dropped.
  const qsizetype count = bytes.size() / 4;
  QString text;
  text.reserve(count);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (qsizetype i = 0; i < count; ++i, p += 4) {
    // The cast on p[3] keeps the shift by 24 out of int's sign bit. The bytes 00 F6 01 00 give
    // 0x1F600, which is added as the pair D83D DE00.
    const uint32_t value = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      text += QChar(0xFFFD);
    } else if (value > 0xFFFF) {
      text += QChar(QChar::highSurrogate(value));
      text += QChar(QChar::lowSurrogate(value));
    } else {
      text += QChar(char16_t(value));
    }
  }
  return text;
}

}  // namespace

QString decodeTextFileBytes(QByteArrayView bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  QString text;
  // The UTF-32 LE mark begins with the UTF-16 LE mark, so it must be tested first; otherwise such
  // a file would decode as UTF-16 with zero units.
  if (n >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0)
    text = utf32LittleEndian(bytes.sliced(4));
  else if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
    text = platform::utf16FromBytes(bytes.sliced(2), false);
  else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF)
    text = platform::utf16FromBytes(bytes.sliced(2), true);
  else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
    text = QString::fromUtf8(bytes.sliced(3));
  else
    // Without a mark every byte survives the trip through 1252 and back unchanged, so the
    // bytes go to the UTF-8 decoding directly.
    return platform::Utf8Decode(bytes);
  return platform::Utf8Decode(platform::wideToAnsi(text));
}

QString ReadTextFile(const QString& fileName) {
  return decodeTextFileBytes(
      platform::readWholeFile(fileName, platform::ShareRead | platform::ShareWrite));
}
