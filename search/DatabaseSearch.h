#pragma once
// The database search over the document files of one database: for each kind present (ANSI,
// UTF-8, UTF-16, in that order) the scan alternates between the term and the next document
// start, so each document gives at most one SearchResultEntry, from its first occurrence of
// the term. Runs over the hidden viewer's model and the search window's stream search; the
// window gives it its controls' state through DatabaseSearchHost.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "engine/DatabaseFiles.h"
#include "engine/HitLines.h"
#include "engine/TitleIndex.h"

class BinHexModel;
class TKvStreamSearch;
struct StreamSearchContext;

namespace databasesearch {

using databasefiles::DocumentKind;

struct DatabaseSearchHost {
  virtual ~DatabaseSearchHost() = default;
  virtual QString searchText() const = 0;  // TntEdit2 as it is (not trimmed)
  virtual bool caseSensitive() const = 0;  // GrossKleinBeachten
  virtual bool wholeWords() const = 0;     // NurGanzeWoerterCheckBox
  virtual void setSearchWindowEnabled(bool enabled) = 0;
  // chkUnicode and chkUnicodeBE, from which the UTF-16 step takes its byte order.
  virtual void setUnicodeBoxes(bool unicode, bool bigEndian) = 0;
  virtual bool unicodeBigEndian() const = 0;
  // Lets the application process pending messages (at most every few milliseconds).
  virtual void processMessages();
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
  DatabaseSearchRun(DatabaseSearchHost& host, BinHexModel& viewer2, TKvStreamSearch& search,
                    databasefiles::DatabaseFiles files);
  // Gives the stream search back the context it had: the run's own reads this run's host.
  ~DatabaseSearchRun();
  DatabaseSearchRun(const DatabaseSearchRun&) = delete;
  DatabaseSearchRun& operator=(const DatabaseSearchRun&) = delete;

  // Step 11 of the run: every kind whose document file exists, in order. DocumentMarkerPrefix
  // and FallbackDriveLetter must be set in the module state before.
  void searchAllKinds();

  void SearchAnsiDocument(const QString& path);
  void SearchUtf8Document(const QString& path);
  void SearchUnicodeDocument(const QString& path);
  void FindAnsi(bool first);
  void FindUtf8(bool first);
  void FindUnicode(bool first);

  DatabaseSearchOutcome outcome;

 private:
  void scanDocument(const QString& path, DocumentKind kind);
  void findStep(DocumentKind kind, bool first);

  DatabaseSearchHost& host_;
  BinHexModel& viewer2_;
  TKvStreamSearch& search_;
  databasefiles::DatabaseFiles files_;
  QByteArray SearchTermBytes_;
  QString SearchTermWide_;
  titleindex::TitleLookup titles_;  // each kind's title file is read once per run
  hitlines::HitLineReader lines_;   // the lines around the hits, by the viewer's line rule
  int64_t lastHitLineStart_ = -1;
  int64_t lastHitLineLength_ = 0;
  std::unique_ptr<StreamSearchContext> ownersContext_;
  bool ownersContextTaken_ = false;
};

// The decoded entries of one result page, as the page writer reads them.
QStringList decodedEntries(const QStringList& utf8ByteTextEntries);

}  // namespace databasesearch
