#pragma once
// The UTF-8 conversions of the Unicode unit: every UTF-16 unit is encoded by itself (surrogate
// halves separately), and the decoder takes a sequence's length from its start byte alone.
#include <QByteArray>
#include <QString>

namespace platform {

// Each unit by itself: below 0080 one byte (U+0000 as 00), below 0800 two bytes, otherwise
// three bytes; a surrogate pair becomes two three-byte groups.
QByteArray Utf8Encode(QStringView text);

// Length from the start byte (C0-DF two, E0-EF three, F0-F7 four, F8-FB five, FC-FF six, every
// other byte one, standing for itself); continuation bytes are not tested. Values above U+FFFF
// become surrogate pairs, values above U+10FFFF become U+FFFD. A sequence cut off by the end of
// the input becomes one U+FFFD; nothing past the end is read.
QString Utf8Decode(QByteArrayView bytes);

// The encoder's core for callers that fill their own buffers: writes the encoding of
// units[0..count) to out (room for 3 * count bytes) and returns the bytes written.
// zeroAsThreeBytes selects the text-file writer's form of U+0000 (E0 80 80) instead of 00.
qsizetype encodeUtf8Units(const char16_t* units, qsizetype count, char* out, bool zeroAsThreeBytes);

// A text of count uninitialised units. A large one asks for its memory in huge pages, so that
// filling it costs a few page faults instead of one per 4 KB (the lenient decoder of a whole
// document text fills hundreds of megabytes at once).
QString uninitializedText(qsizetype count);

}  // namespace platform
