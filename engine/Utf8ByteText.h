#pragma once
// Utf8ByteText: a QString holding one unit per byte of UTF-8 text, the 1252 character of that
// byte, as a 1252 reader of a UTF-8 file produces it.
#include <QByteArray>
#include <QString>

// A UTF-16 text as Utf8ByteText: the Unicode unit's UTF-8 encoding, widened through 1252.
QString makeUtf8ByteText(QStringView text);
// Back to the text: narrowed through 1252, then the Unicode unit's UTF-8 decoding.
QString decodeUtf8ByteText(QStringView utf8ByteText);
// The UTF-8 bytes a Utf8ByteText stands for (narrowed through 1252).
QByteArray utf8ByteTextBytes(QStringView utf8ByteText);
