#pragma once
// The pieces of a document for the sorted-list run: byte copies of the document, in order,
// "SplitDokument001.txt", "SplitDokument002.txt" ... in the temp folder of the base folder
// (databasefiles::splitPieceFile).
#include <QString>
#include <cstdint>

// The number of pieces of a document: its size divided by the piece size, rounded up, and
// at least 1.
int64_t SplitPieceCount(int64_t documentSize, int64_t pieceSize);

// Cuts the document into pieces of pieceSize bytes (the last one the rest; at least one
// piece, so an empty document gives one empty piece). Sizes are 64-bit, so documents of 2 GiB
// and more are cut whole. Returns the number of pieces. Throws platform::VclError when the
// document cannot be opened ("Datei %s kann nicht geöffnet werden") or a piece cannot be
// written ("Datei %s kann nicht erstellt werden").
int SplitDocumentFile(const QString& documentPath, int64_t pieceSize, const QString& baseFolder);
