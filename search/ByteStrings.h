#pragma once
// Byte strings of the search window's module: search by bytes, the ASCII test of a text and
// the "#$xx" escape.
#include <QByteArray>
#include <QString>

// 1-based position of pattern in text at or after start, bytes compared exactly; 0 when
// either is empty, start is below 1 or the rest of the text is shorter than the pattern.
int PosExAnsi(const QByteArray& pattern, const QByteArray& text, int start);

// Whether every unit lies below 128 (true for the empty text).
bool IsAsciiText(const QString& text);

// Every byte as "#$" and two upper-case hex digits: "ab" gives "#$61#$62".
QByteArray HexEscapeAnsi(const QByteArray& text);
