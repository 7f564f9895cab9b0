/*
 * Converts between text and a text whose characters are its UTF-8 bytes, mapped through the ANSI
 * code page; decoding undoes both steps in reverse.
 */
#include "common/Utf8ByteText.h"

#include "platform/text/CodePage.h"
#include "platform/text/UnicodeUnit.h"

QString makeUtf8ByteText(QStringView text) {
  return platform::ansiToWide(platform::Utf8Encode(text));
}

QString decodeUtf8ByteText(QStringView utf8ByteText) {
  return platform::Utf8Decode(platform::wideToAnsi(utf8ByteText));
}

// Undoes only the code-page step, giving the UTF-8 bytes without decoding them.
QByteArray utf8ByteTextBytes(QStringView utf8ByteText) {
  return platform::wideToAnsi(utf8ByteText);
}
