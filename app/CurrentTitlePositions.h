#pragma once
// The title positions of the current database (BaseFolder and CurrentDatabaseName of
// mainModuleState()), kept in the windows' TitlePositionsList and DocumentMarkerPrefix: the
// engine's title scan and lookup given the windows' state.
#include <QString>
#include <cstdint>

#include "engine/DatabaseFiles.h"
#include "engine/TitlePositions.h"

databasefiles::DatabaseFiles currentDatabaseFiles();

// The scan of the current database, filling TitlePositionsList and DocumentMarkerPrefix.
TitleScanState currentTitleScanState();

// The path (Utf8ByteText) of the document holding offset, from the current database's title
// file of the given kind; empty when the file is missing or no line covers the offset. Loads
// the file into TitlePositionsList. The lookups GetPfadAnsi, GetPfadUtf8 and GetPfadUnicode
// differ only in the kind.
QString GetPfadFromTitleFile(databasefiles::DocumentKind kind, int64_t offset);
