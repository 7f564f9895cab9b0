#pragma once
// The text-file writer of both programs: writes a UTF-16 text as a whole file in a code page.
#include <QByteArray>
#include <QString>
#include <cstdint>

// 65001: UTF-8 without mark, each UTF-16 unit by itself (U+0000 as E0 80 80, surrogate halves
// as three bytes each); 1200: FF FE and the units low byte first; any other code page: the
// 1252 conversion ("?" for what 1252 lacks). The file is written beside its target and put in
// place only when every byte is stored; on any failure the earlier file stays as it was and
// platform::VclError "Datei %s kann nicht erstellt werden" is thrown.
void WriteToStream(const QString& text, const QString& fileName, uint16_t codePage);

// The bytes WriteToStream stores for a text (mark included), for callers that need them in
// memory.
QByteArray encodeForCodePage(QStringView text, uint16_t codePage);

// Standard UTF-8 without mark, as a browser reads it: a surrogate pair is one four-byte
// sequence, a half without its partner becomes U+FFFD. Written like WriteToStream (beside the
// target, put in place whole, the same error on failure).
void WriteStandardUtf8(const QString& text, const QString& fileName);
QByteArray encodeStandardUtf8(QStringView text);
