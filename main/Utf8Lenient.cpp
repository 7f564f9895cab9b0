#include "main/Utf8Lenient.h"

#include "platform/CodePage.h"
#include "platform/UnicodeUnit.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

inline bool isContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// Decodes the sequence that starts with the byte s[i] >= 80 and advances i; returns false when
// the input ends with it.
inline bool decodeHigh(const unsigned char* s, qsizetype count, qsizetype& i, char16_t*& out) {
  const unsigned char b = s[i];
  if (i + 1 >= count) {  // a high byte at the very end stands for itself
    *out++ = b;
    return false;
  }
  const unsigned char second = s[i + 1];
  if (!isContinuation(second)) {
    *out++ = b;
    i += 1;
    return true;
  }
  if (!(b & 0x20)) {  // 80-9F and C0-DF: two bytes
    *out++ = static_cast<char16_t>(((b & 0x1F) << 6) | (second & 0x3F));
    i += 2;
    return true;
  }
  // A0-BF and E0-FF: three bytes
  if (i + 2 >= count) {
    *out++ = b;  // the continuation byte before the end is dropped
    return false;
  }
  const unsigned char third = s[i + 2];
  if (!isContinuation(third)) {
    *out++ = b;  // the second byte is dropped, decoding goes on at the third
    i += 2;
    return true;
  }
  *out++ = static_cast<char16_t>(((b & 0x0F) << 12) | ((second & 0x3F) << 6) | (third & 0x3F));
  i += 3;
  return true;
}

}  // namespace

qsizetype Utf8ToUnicodeLenient(char16_t* dest, qsizetype room, const char* source,
                               qsizetype count) {
  if (!source || !dest || room < 1) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(source);
  char16_t* out = dest;
  qsizetype i = 0;
  bool ended = false;  // the input ended inside a sequence
  if (room - 1 >= count) {
    // The room cannot run out (never more units than bytes), so no unit needs a room check.
#ifdef __SSE2__
    // Sixteen bytes at a time: widen them all, keep as many as are ASCII. The stores stay
    // inside the room because out never runs ahead of i.
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= count) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(x, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(x, zero));
      const unsigned mask = unsigned(_mm_movemask_epi8(x));
      if (mask == 0) {
        i += 16;
        out += 16;
        continue;
      }
      const int ascii = __builtin_ctz(mask);
      i += ascii;
      out += ascii;
      if (!decodeHigh(s, count, i, out)) {
        ended = true;
        break;
      }
    }
#endif
    while (!ended && i < count) {
      if (s[i] < 0x80) {
        *out++ = s[i++];
      } else if (!decodeHigh(s, count, i, out)) {
        break;
      }
    }
  } else {
    char16_t* const last = dest + (room - 1);  // one unit stays for the terminator
    while (i < count && out < last) {
      if (s[i] < 0x80) {
        *out++ = s[i++];
      } else if (!decodeHigh(s, count, i, out)) {
        break;
      }
    }
  }
  *out++ = 0;
  return out - dest;
}

QString Utf8DecodeLenient(QByteArrayView bytes) {
  if (bytes.isEmpty()) return QString();
  // Never more units than bytes, so one unit per byte and the terminator always suffice.
  QString result = platform::uninitializedText(bytes.size() + 1);
  const qsizetype written = Utf8ToUnicodeLenient(reinterpret_cast<char16_t*>(result.data()),
                                                 result.size(), bytes.data(), bytes.size());
  result.truncate(written - 1);
  return result;
}

QString decodeUtf8ByteTextLenient(QStringView utf8ByteText) {
  return Utf8DecodeLenient(platform::wideToAnsi(utf8ByteText));
}
