#pragma once
// The database search over the document files of one database: for each kind present (ANSI,
// UTF-8, UTF-16, in that order) the scan alternates between the term and the next document
// start, so each document gives at most one SearchResultEntry, from its first occurrence of
// the term. Takes what it searches for as values; the stream search and the lines around its
// hits read each document file through one reader. The window follows the run through
// DatabaseSearchHost.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "engine/DatabaseFiles.h"
#include "engine/FindStep.h"
#include "engine/HitLines.h"
#include "engine/TitleIndex.h"
#include "platform/files/FileExistenceTests.h"

class TKvStreamSearch;

namespace databasesearch {

using databasefiles::DocumentKind;

// What one run searches for, and what it needs to name the documents it finds.
struct DatabaseSearchQuery {
  QString searchText;          // TntEdit2 as it is (not trimmed)
  bool caseSensitive = false;  // GrossKleinBeachten
  bool wholeWords = false;     // NurGanzeWoerterCheckBox
  // "#", the indexed folder's drive letter and ":\": how the scan finds document starts.
  QString documentMarkerPrefix;
  QString fallbackDriveLetter;  // for paths that do not exist
  QString baseFolder;           // the program's base folder (Windows path)
  // The kinds the document pane shows: only their hits clear the run's no-hit flags.
  bool ansiDocumentShown = false;
  bool utf8DocumentShown = false;
  bool unicodeDocumentShown = false;
};

// What the run tells the window, and asks of it.
struct DatabaseSearchHost : FindStepHost {
  // The byte order the UTF-16 steps search in (asked at every step).
  virtual bool unicodeBigEndian() const = 0;
  // A kind's document file was found and its scan starts; it has ended, lastHitLine being the
  // offset and length of the line of its last hit (offset -1: none).
  virtual void documentScanStarts(DocumentKind kind, const QString& path);
  virtual void documentScanEnds(DocumentKind kind, int64_t lastHitLineStart,
                                int64_t lastHitLineLength);
  // Between the steps, at each hit's title lookup and while a title file is parsed: the window
  // lets messages through (by default at most every few milliseconds), its state of the steps
  // left as it is.
  virtual void keepResponsive();
};

// What one run found; the search launch reads the no-hit flags for the history lists.
struct DatabaseSearchOutcome {
  QStringList ResultList;  // SearchResultEntry lines (Utf8ByteText), in the order found
  bool NoAnsiHit = true;
  bool NoUtf8Hit = true;
  bool NoUnicodeHit = true;
};

class DatabaseSearchRun {
 public:
  // titlePositions (the windows' TitlePositionsList) holds the last title file read.
  DatabaseSearchRun(DatabaseSearchHost& host, TKvStreamSearch& search,
                    databasefiles::DatabaseFiles files, DatabaseSearchQuery query,
                    std::unique_ptr<platform::TWideStringList>& titlePositions);
  DatabaseSearchRun(const DatabaseSearchRun&) = delete;
  DatabaseSearchRun& operator=(const DatabaseSearchRun&) = delete;

  // Every kind whose document file exists, in order.
  void searchAllKinds();

  DatabaseSearchOutcome outcome;

 private:
  void scanDocument(const QString& path, DocumentKind kind);
  // One find step for text (the first of a document from its start); false when it found
  // nothing or failed.
  bool findStep(DocumentKind kind, const QString& text, bool first);
  // The entry of the hit at foundStart.
  void addEntry(DocumentKind kind, int64_t foundStart);

  DatabaseSearchHost& host_;
  TKvStreamSearch& search_;
  databasefiles::DatabaseFiles files_;
  DatabaseSearchQuery query_;
  QByteArray SearchTermBytes_;
  QString SearchTermWide_;
  QString path_;                          // the document file being scanned
  titleindex::TitleLookup titles_;        // each kind's title file is read once per run
  hitlines::HitLineReader lines_;         // the lines around the hits, by the viewer's line rule
  platform::FileExistenceTests sources_;  // the path rule's tests of the source documents
  int64_t lastHitLineStart_ = -1;
  int64_t lastHitLineLength_ = 0;
};

// The decoded entries of one result page, as the page writer reads them.
QStringList decodedEntries(const QStringList& utf8ByteTextEntries);

}  // namespace databasesearch
