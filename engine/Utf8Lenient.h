#pragma once
// The build's lenient UTF-8 decoder: valid sequences of one to four bytes decode exactly (a
// character above U+FFFF as its surrogate pair), a byte that begins no valid sequence becomes the
// character of the same code, nothing is ever refused.
#include <QByteArray>
#include <QString>

// From this input size on (with room for all of it) the decoding runs on several threads.
constexpr qsizetype Utf8LenientParallelBytes = 32 * 1024 * 1024;

// Decodes count bytes of source into dest (room units, the terminating U+0000 included).
// Returns the units written counting the terminating U+0000, or 0 when there is no source (or
// no room for the terminator). An input of Utf8LenientParallelBytes or more (with room for all of
// it) is decoded by several threads, each filling its own part of dest.
qsizetype Utf8ToUnicodeLenient(char16_t* dest, qsizetype room, const char* source, qsizetype count);

// The lenient decoding of a whole 8-bit string; empty for an empty input.
QString Utf8DecodeLenient(QByteArrayView bytes);

// A Utf8ByteText (one 1252 character per byte) narrowed back to its bytes and decoded leniently.
QString decodeUtf8ByteTextLenient(QStringView utf8ByteText);
