#include "common/Utf8Lenient.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/text/CodePage.h"
#include "platform/text/UnicodeUnit.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

inline bool isContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// Where the units go: written to dest[at] (Write) or merely counted. Counting lets the
// parallel decoder know where each part's units start before any of them is written. limit is
// the room for units; only a surrogate pair, two units from one sequence, needs to look at it.
template <bool Write>
struct Units {
  char16_t* dest;
  qsizetype limit;
  qsizetype at = 0;
  inline void put(char16_t unit) {
    if constexpr (Write) dest[at] = unit;
    ++at;
  }
};

// The value of a valid four-byte sequence at s (F0-F4 and three continuation bytes, U+10000 to
// U+10FFFF), or 0 when the bytes are none.
inline char32_t fourByteValue(const unsigned char* s) {
  if (s[0] < 0xF0 || s[0] > 0xF4 || !isContinuation(s[3])) return 0;
  const char32_t value = (char32_t(s[0] & 0x07) << 18) | (char32_t(s[1] & 0x3F) << 12) |
                         (char32_t(s[2] & 0x3F) << 6) | char32_t(s[3] & 0x3F);
  return value >= 0x10000 && value <= 0x10FFFF ? value : 0;
}

// Decodes the sequence that starts with the byte s[i] >= 80 and advances i; returns false when
// the input ends with it (or the room ends before it).
template <bool Write>
inline bool decodeHigh(const unsigned char* s, qsizetype count, qsizetype& i, Units<Write>& out) {
  const unsigned char b = s[i];
  if (i + 1 >= count) {  // a high byte at the very end stands for itself
    out.put(b);
    return false;
  }
  const unsigned char second = s[i + 1];
  if (!isContinuation(second)) {
    out.put(b);
    i += 1;
    return true;
  }
  if (!(b & 0x20)) {  // 80-9F and C0-DF: two bytes
    out.put(static_cast<char16_t>(((b & 0x1F) << 6) | (second & 0x3F)));
    i += 2;
    return true;
  }
  // A0-BF and E0-FF: three bytes
  if (i + 2 >= count) {
    out.put(b);  // the continuation byte before the end is dropped
    return false;
  }
  const unsigned char third = s[i + 2];
  if (!isContinuation(third)) {
    out.put(b);  // the second byte is dropped, decoding goes on at the third
    i += 2;
    return true;
  }
  // A character above U+FFFF becomes its surrogate pair; a pair that finds no room for both
  // halves ends the output, so no half stands alone.
  if (i + 3 < count) {
    if (const char32_t value = fourByteValue(s + i)) {
      if (out.at + 2 > out.limit) return false;
      out.put(static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10)));
      out.put(static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF)));
      i += 4;
      return true;
    }
  }
  out.put(static_cast<char16_t>(((b & 0x0F) << 12) | ((second & 0x3F) << 6) | (third & 0x3F)));
  i += 3;
  return true;
}

// Decodes (or counts) all count bytes into dest, which has room for limit units (at least as
// many as the decoding gives); no terminator. With Limited nothing is stored past limit, not even
// temporarily, so that threads can fill neighbouring parts of one text; without, the room is one
// unit per byte.
template <bool Write, bool Limited = false>
qsizetype decodeAll(char16_t* dest, const unsigned char* s, qsizetype count, qsizetype limit) {
  Units<Write> out{dest, limit};
  qsizetype i = 0;
#ifdef __SSE2__
  // Sixteen bytes at a time: widen them all, keep as many as are ASCII. Close to the limit the
  // units are stored one by one.
  const __m128i zero = _mm_setzero_si128();
  while (i + 16 <= count && (!Limited || out.at + 16 <= limit)) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if constexpr (Write) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + out.at), _mm_unpacklo_epi8(x, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + out.at + 8), _mm_unpackhi_epi8(x, zero));
    }
    const unsigned mask = unsigned(_mm_movemask_epi8(x));
    if (mask == 0) {
      i += 16;
      out.at += 16;
      continue;
    }
    const int ascii = __builtin_ctz(mask);
    i += ascii;
    out.at += ascii;
    if (!decodeHigh(s, count, i, out)) return out.at;
  }
#endif
  while (i < count) {
    if (s[i] < 0x80) {
      out.put(s[i++]);
    } else if (!decodeHigh(s, count, i, out)) {
      break;
    }
  }
  return out.at;
}

// Below this size one thread decodes: starting threads would cost more than it saves.
constexpr qsizetype ParallelBytes = Utf8LenientParallelBytes;

// A large text is decoded by several threads, each its own part of the input into its own part
// of the result. On this kind of virtual machine the first writes into fresh memory cost far
// more than the decoding, huge pages or not; spread over the processors they are paid in
// parallel. A part begins at a byte that is no continuation byte: the sequential decoder starts a
// sequence there, and a part's end treats a cut sequence exactly as that following byte would.
// Returns the units written.
qsizetype decodeParallel(char16_t* dest, const unsigned char* s, qsizetype count) {
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  const int parts = int(std::min<qsizetype>(std::min(hardware, 8u), count / (ParallelBytes / 4)));
  std::vector<qsizetype> bounds(parts + 1, count);
  bounds[0] = 0;
  for (int k = 1; k < parts; ++k) {
    qsizetype at = std::max(bounds[k - 1], count / parts * k);
    while (at < count && isContinuation(s[at])) ++at;
    bounds[k] = at;
  }
  // Runs step(k) for every part, part 0 on this thread; a part whose thread cannot be started
  // runs here as well.
  auto eachPart = [parts](auto step) {
    std::vector<std::thread> threads;
    threads.reserve(parts);
    for (int k = 1; k < parts; ++k) {
      try {
        threads.emplace_back(step, k);
      } catch (const std::system_error&) {
        step(k);
      }
    }
    step(0);
    for (std::thread& thread : threads) thread.join();
  };
  // First each part's units are counted, so that every part knows where its units begin.
  std::vector<qsizetype> starts(parts + 1, 0);
  eachPart([&](int k) {
    starts[k + 1] = decodeAll<false>(nullptr, s + bounds[k], bounds[k + 1] - bounds[k],
                                     bounds[k + 1] - bounds[k]);
  });
  for (int k = 0; k < parts; ++k) starts[k + 1] += starts[k];
  eachPart([&](int k) {
    decodeAll<true, true>(dest + starts[k], s + bounds[k], bounds[k + 1] - bounds[k],
                          starts[k + 1] - starts[k]);
  });
  return starts[parts];
}

}  // namespace

qsizetype Utf8ToUnicodeLenient(char16_t* dest, qsizetype room, const char* source,
                               qsizetype count) {
  if (!source || !dest || room < 1) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(source);
  char16_t* out = dest;
  if (room - 1 >= count) {
    // The room cannot run out (never more units than bytes), so no unit needs a room check.
    out += count >= ParallelBytes ? decodeParallel(dest, s, count)
                                  : decodeAll<true>(dest, s, count, count);
  } else {
    const qsizetype last = room - 1;  // one unit stays for the terminator
    Units<true> units{dest, last};
    qsizetype i = 0;
    while (i < count && units.at < last) {
      if (s[i] < 0x80) {
        units.put(s[i++]);
      } else if (!decodeHigh(s, count, i, units)) {
        break;
      }
    }
    out += units.at;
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
