#pragma once
// ReadDatabaseSourcePath: the indexed folder and the extension masks of a database, from the
// header line of its information file (".dat"), decoded twice as the file stores it.
#include <QByteArrayView>
#include <QString>

// Throws platform::VclError "Datei %s kann nicht geöffnet werden" when the file cannot be read.
QString ReadDatabaseSourcePath(const QString& infoFileName);

// The same on the file's bytes.
QString databaseSourcePathFromBytes(QByteArrayView bytes);

// How a document start of the database reads in its document file: "#", the trimmed source's
// drive letter and ":\".
QString documentMarkerPrefixFor(const QString& trimmedSource);
