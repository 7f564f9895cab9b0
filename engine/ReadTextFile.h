#pragma once
// ReadTextFile: a whole text file, decoded by its byte-order mark (or as 1252 without one),
// then narrowed through 1252 and UTF-8-decoded by the Unicode unit. A UTF-8 file without mark
// (the database information file) thus comes back as its text.
#include <QByteArray>
#include <QString>

// Throws platform::VclError "Datei %s kann nicht geöffnet werden" when the file cannot be
// opened.
QString ReadTextFile(const QString& fileName);

// The same steps on bytes already read.
QString decodeTextFileBytes(QByteArrayView bytes);
