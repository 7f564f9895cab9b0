/*
 * Converts between UTF-16 units and a UTF-8 form that encodes each unit on its own, and allocates
 * large uninitialised texts. Utf8Encode sizes a byte array for the worst case of three bytes per
 * unit, lets encodeUtf8Units fill it and trims the array to the count returned. Utf8Decode takes
 * one unit per input byte from uninitializedText, writes as it decodes and truncates to the units
 * produced. Both rely on the output never outgrowing these worst-case sizes.
 */
#include "platform/text/UnicodeUnit.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform {

qsizetype encodeUtf8Units(const char16_t* units, qsizetype count, char* out,
                          bool zeroAsThreeBytes) {
  char* const start = out;
  qsizetype i = 0;
  while (i < count) {
#ifdef __SSE2__
    // Runs of ASCII are the bulk of every text: eight units at a time. All eight are packed
    // and stored, as many as are ASCII are kept (out stays within 3 * count since i + 8 <= count).
    {
      const __m128i zero = _mm_setzero_si128();
      // A unit ANDed with FF80 is zero exactly when it is below 0080, so the compare below marks
      // the ASCII lanes.
      const __m128i highBits = _mm_set1_epi16(static_cast<short>(0xFF80));
      while (i + 8 <= count) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        // movemask gives two bits per 16-bit lane, set for lanes equal to zero (ASCII); the XOR
        // flips them so set bits mark non-ASCII lanes. Example: units 'a', 'b', U+00E9, ... give
        // bad with bits 4 and 5 set first.
        unsigned bad =
            unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(x, highBits), zero))) ^
            0xFFFFu;
        // When U+0000 is to take three bytes, a zero lane also counts as non-ASCII and is left to
        // the scalar code.
        if (zeroAsThreeBytes) bad |= unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(x, zero)));
        // Units are packed with saturation; bytes of lanes that are not kept are overwritten by
        // the next writes or lie past the length returned.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(x, x));
        if (bad == 0) {
          out += 8;
          i += 8;
          continue;
        }
        // ctz gives the byte index of the first non-ASCII lane and halving gives its unit index:
        // in the example above, ctz 4 gives 2 ASCII units kept.
        const int ascii = __builtin_ctz(bad) / 2;
        out += ascii;
        i += ascii;
        // The scalar code below takes the first non-ASCII unit; the outer loop then tries eight at
        // a time again.
        break;
      }
    }
    // The scalar step reads units[i] without a bound check, so the end of input must be caught
    // here.
    if (i >= count) break;
#endif
    const char16_t u = units[i++];
    // With zeroAsThreeBytes, U+0000 fails this test and the next one (u != 0), so it lands in the
    // three-byte branch as E0 80 80.
    if (u < 0x80 && (u != 0 || !zeroAsThreeBytes)) {
      *out++ = static_cast<char>(u);
    } else if (u < 0x800 && u != 0) {
      *out++ = static_cast<char>(0xC0 | (u >> 6));
      *out++ = static_cast<char>(0x80 | (u & 0x3F));
    } else {
      *out++ = static_cast<char>(0xE0 | (u >> 12));
      *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out - start;
}

QString uninitializedText(qsizetype count) {
  QString text(count, Qt::Uninitialized);
  constexpr uintptr_t HugePage = 2 * 1024 * 1024;
  const qsizetype bytes = count * qsizetype(sizeof(char16_t));
  // Only texts of at least four huge pages (8 MiB) get the advice.
  if (bytes >= qsizetype(4 * HugePage)) {
    const auto begin = reinterpret_cast<uintptr_t>(text.data());
    // first rounds the start up and end rounds the end down to a 2 MiB boundary, so only whole
    // huge pages inside the text are advised. Example: begin 0x10000100 and 8 MiB give first
    // 0x10200000 and end 0x10800000, a 6 MiB range.
    const uintptr_t first = (begin + HugePage - 1) & ~(HugePage - 1);
    const uintptr_t end = (begin + uintptr_t(bytes)) & ~(HugePage - 1);
    // Only advice: where the system offers no huge pages nothing changes.
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  }
  return text;
}

QByteArray Utf8Encode(QStringView text) {
  QByteArray result;
  if (text.isEmpty()) return result;
  // Three bytes per unit is the largest output encodeUtf8Units can write.
  result.resize(text.size() * 3);
  const qsizetype written = encodeUtf8Units(reinterpret_cast<const char16_t*>(text.utf16()),
                                            text.size(), result.data(), false);
  result.truncate(written);
  return result;
}

QString Utf8Decode(QByteArrayView bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  if (n == 0) return QString();
  // At most one unit per byte (a four-byte sequence gives two units).
  QString result = uninitializedText(n);
  char16_t* out = reinterpret_cast<char16_t*>(result.data());
  char16_t* const begin = out;
  qsizetype i = 0;
  while (i < n) {
    const unsigned b = s[i];
    int length;
    uint32_t value;
    // The sequence length and the value bits of the start byte come from its top bits alone.
    if (b >= 0xFC) {
      length = 6, value = b & 0x01;
    } else if (b >= 0xF8) {
      length = 5, value = b & 0x03;
    } else if (b >= 0xF0) {
      length = 4, value = b & 0x07;
    } else if (b >= 0xE0) {
      length = 3, value = b & 0x0F;
    } else if (b >= 0xC0) {
      length = 2, value = b & 0x1F;
    } else {
      *out++ = static_cast<char16_t>(b);  // ASCII, and a stray continuation byte as itself
      ++i;
      continue;
    }
    // Fewer than length bytes remain, so nothing beyond n is read.
    if (n - i < length) {
      *out++ = 0xFFFD;  // cut off by the end of the input
      break;
    }
    // Each following byte adds its low six bits. Example: E2 82 AC gives 2, then 0x82, then
    // 0x20AC.
    for (int k = 1; k < length; ++k) value = (value << 6) | (s[i + k] & 0x3F);
    i += length;
    // Three-byte groups holding surrogate halves, as Utf8Encode writes them, come back as the same
    // units here.
    if (value <= 0xFFFF) {
      *out++ = static_cast<char16_t>(value);
    } else if (value <= 0x10FFFF) {
      // Example: U+1F600 leaves 0xF600, giving D83D then DE00.
      value -= 0x10000;
      *out++ = static_cast<char16_t>(0xD800 | (value >> 10));
      *out++ = static_cast<char16_t>(0xDC00 | (value & 0x3FF));
    } else {
      *out++ = 0xFFFD;
    }
  }
  // The result is trimmed to the units actually written.
  result.truncate(out - begin);
  return result;
}

}  // namespace platform
