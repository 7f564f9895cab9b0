#pragma once
// The text encodings of the viewer and the stream search. The program uses only the ANSI code
// page and the two UTF-16 orders; the other values are stored but read as ANSI.
#include <cstdint>

enum TKvEncoding : uint8_t {
  vEncANSI = 0,
  vEncOEM = 1,
  vEncUnicodeLE = 71,
  vEncUnicodeBE = 72,
};

// Bytes per character: 2 for the two UTF-16 orders, 1 for every other value.
inline int CharSizeOf(TKvEncoding encoding) {
  return encoding == vEncUnicodeLE || encoding == vEncUnicodeBE ? 2 : 1;
}
