#include "main/Utf8Lenient.h"

#include "platform/CodePage.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

inline bool isContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

}  // namespace

qsizetype Utf8ToUnicodeLenient(char16_t* dest, qsizetype room, const char* source,
                               qsizetype count) {
  if (!source || !dest || room < 1) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(source);
  char16_t* out = dest;
  char16_t* const last = dest + (room - 1);  // one unit stays for the terminator
  qsizetype i = 0;
  while (i < count && out < last) {
#ifdef __SSE2__
    // Plain ASCII, sixteen bytes at a time, while both input and room last.
    while (i + 16 <= count && last - out >= 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      if (_mm_movemask_epi8(x) != 0) break;
      const __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(x, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(x, zero));
      out += 16;
      i += 16;
    }
    if (i >= count || out >= last) break;
#endif
    const unsigned char b = s[i];
    if (b < 0x80) {
      *out++ = b;
      ++i;
      continue;
    }
    if (i + 1 >= count) {  // a high byte at the very end stands for itself
      *out++ = b;
      break;
    }
    const unsigned char second = s[i + 1];
    if (b & 0x20) {  // A0-BF and E0-FF: three bytes
      if (!isContinuation(second)) {
        *out++ = b;
        i += 1;
      } else if (i + 2 >= count) {
        *out++ = b;  // the continuation byte before the end is dropped
        break;
      } else if (!isContinuation(s[i + 2])) {
        *out++ = b;  // the second byte is dropped, decoding goes on at the third
        i += 2;
      } else {
        *out++ =
            static_cast<char16_t>(((b & 0x0F) << 12) | ((second & 0x3F) << 6) | (s[i + 2] & 0x3F));
        i += 3;
      }
    } else {  // 80-9F and C0-DF: two bytes
      if (!isContinuation(second)) {
        *out++ = b;
        i += 1;
      } else {
        *out++ = static_cast<char16_t>(((b & 0x1F) << 6) | (second & 0x3F));
        i += 2;
      }
    }
  }
  *out++ = 0;
  return out - dest;
}

QString Utf8DecodeLenient(QByteArrayView bytes) {
  if (bytes.isEmpty()) return QString();
  // Never more units than bytes, so one unit per byte and the terminator always suffice.
  QString result(bytes.size() + 1, Qt::Uninitialized);
  const qsizetype written = Utf8ToUnicodeLenient(reinterpret_cast<char16_t*>(result.data()),
                                                 result.size(), bytes.data(), bytes.size());
  result.truncate(written - 1);
  return result;
}

QString decodeUtf8ByteTextLenient(QStringView utf8ByteText) {
  return Utf8DecodeLenient(platform::wideToAnsi(utf8ByteText));
}
