#pragma once
// The builder of a database's sorted word and phrase list of one document kind
// (ErstelleNachtraeglichSortierteListen), without windows: what it needs of the search
// window comes through SortedListRunHost.
#include <QByteArrayView>
#include <QString>

#include "engine/DriveLetters.h"
#include "engine/PhraseBuckets.h"
#include "engine/PhraseWordSplitter.h"
#include "engine/SortedListRunHost.h"

// The files of one run, as Windows paths.
struct SortedListFiles {
  QString databaseInfoFile;  // DB + ".dat"
  QString tempFolder;        // the pieces' folder, ending in "\"
  // The sorted lists and the documents of the three kinds.
  QString ansiList, utf8List, unicodeList;
  QString ansiDocument, utf8Document, unicodeDocument;
};
// The files of a database under a base folder.
SortedListFiles sortedListFilesOf(const QString& baseFolder, const QString& databaseName);

// Builds and writes the list of the kind that documentPath names ("_ansi", "_utf8",
// "_unicode", without regard to case) from every "*.txt" piece in the temp folder, deleting
// each piece. An abort writes nothing; a list that cannot be written throws platform::VclError
// and leaves the earlier list as it was.
void ErstelleNachtraeglichSortierteListen(const QString& documentPath, const SortedListFiles& files,
                                          PhraseBucketSet& buckets, SortedListRunHost& host);

// Line 1 of an information file (the first indexed path), decoded twice by the file's reading
// rule; empty when the file has no such line or cannot be read.
QString ReadFirstIndexedPath(const QString& infoFileName);

// How the pieces of a run are read: the byte-order marks as a memo reads them, otherwise the
// ANSI code page; in the UTF-8 kind a UTF-8 mark is passed over and the bytes stay
// Utf8ByteText like those of the later pieces; in the Unicode kind a piece without a mark is
// UTF-16 in the byte order of the last piece that had one (little-endian when none had).
// U+0000 reads as a blank, so the text after it is not lost.
struct PieceReading {
  bool utf8Kind = false;
  bool unicodeKind = false;
  int utf16Mark = 0;  // 0 none seen yet, 1 little-endian, 2 big-endian
};
QString decodeListPiece(QByteArrayView bytes, PieceReading& reading);
