#pragma once
// The builder of a database's sorted word and phrase list of one document kind
// (ErstelleNachtraeglichSortierteListen), without windows: what it needs of the search
// window and the main window comes through SortedListRunHost.
#include <QByteArrayView>
#include <QString>

#include "main/PhraseBuckets.h"
#include "main/PhraseWordSplitter.h"

enum class DocumentKind { Ansi, Utf8, Unicode };

// The files of one run, as Windows paths.
struct SortedListFiles {
  QString databaseInfoFile;  // DB + ".dat"
  QString tempFolder;        // the pieces' folder, ending in "\"
  // The sorted lists and the documents of the three kinds.
  QString ansiList, utf8List, unicodeList;
  QString ansiDocument, utf8Document, unicodeDocument;
};

// What the run asks of the windows.
struct SortedListRunHost {
  // The panel's option.
  virtual PhraseMode phraseMode() const = 0;
  virtual bool abortRequested() const = 0;
  virtual void setSortedListsRunning(bool running) = 0;
  virtual void setFallbackDriveLetter(const QString& letter) = 0;
  // Empties Label2 and Label8 and disables the search window's controls for the run.
  virtual void disableControlsForRun() = 0;
  virtual void setProgressMinimum(int value) = 0;
  virtual void setProgressMaximum(int value) = 0;
  virtual int progressMaximum() const = 0;
  virtual void setProgressPosition(int value) = 0;
  virtual void setSearchWindowCaption(const QString& caption) = 0;
  // Lets pending window messages through (abort button, timers, paint).
  virtual void processMessages() = 0;
  // The run lets messages through at most this often (milliseconds of work); 0 at every place
  // the run names.
  virtual int messageIntervalMs() const { return 5; }
  // Enables the kind's load button of the search window when it is disabled.
  virtual void enableLoadButtonIfDisabled(DocumentKind kind) = 0;
  virtual ~SortedListRunHost() = default;
};

// Builds and writes the list of the kind that documentPath names ("_ansi", "_utf8",
// "_unicode", without regard to case) from every "*.txt" piece in the temp folder, deleting
// each piece. An abort writes nothing; a list that cannot be written throws platform::VclError
// and leaves the earlier list as it was.
void ErstelleNachtraeglichSortierteListen(const QString& documentPath, const SortedListFiles& files,
                                          PhraseBucketSet& buckets, SortedListRunHost& host);

// Line 1 of an information file (the first indexed path), decoded twice by the file's reading
// rule; empty when the file has no such line or cannot be read.
QString ReadFirstIndexedPath(const QString& infoFileName);

// The last of the letters A, B, D to Z under which the path (its drive letter replaced) names
// an existing file; empty when none does.
QString FindDriveLetterOfFile(const QString& path);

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
