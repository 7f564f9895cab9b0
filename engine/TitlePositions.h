#pragma once
// The title positions of a database: the scan that writes "<name>_Utf8_TitelPositionen.txt"
// (the offset of every document marker's "#" and its marker line) and the lookup that maps a
// byte offset of a document file to the path of the document holding it.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/DatabaseFiles.h"
#include "engine/FindStep.h"
#include "engine/HitLines.h"
#include "engine/TitleIndex.h"

class TKvStreamSearch;
namespace platform {
class TWideStringList;
}

// What the scan tells the windows, and asks of them.
struct TitleScanHost : FindStepHost {
  // The progress of a step (the main window shows it as its caption).
  virtual void showProgress(const QString& /*text*/) {}
  // A step found no further marker, or failed: the scan ends.
  virtual void noFurtherMarker() {}
  // A step is to come (and the scan, before its first): the window empties its text carrier.
  virtual void stepComes() {}
  virtual bool caseSensitive() const = 0;  // GrossKleinBeachten
  // The scan of the document file starts, and has ended (however it ended). At its end the
  // window first lets every waiting message through (the default does only that).
  virtual void documentScanStarts(const QString& documentPath);
  virtual void documentScanEnds();
};

// What the scan works on: the database's files, and the windows' state it fills.
struct TitleScanState {
  databasefiles::DatabaseFiles database;
  // TitlePositionsList: the lines of the title file written (made when there is none yet).
  std::unique_ptr<platform::TWideStringList>& titlePositions;
  // DocumentMarkerPrefix: written by scanTitlePositions, read by BuildUtf8TitlePositions.
  QString& documentMarkerPrefix;
};

// The scan over the document file with the given stream search, the marker lines read through
// the search's reader. Its steps take the host's case option and never whole words (a marker
// search).
class TitlePositionsScan {
 public:
  TitlePositionsScan(TitleScanHost& host, TKvStreamSearch& search, TitleScanState state);
  // Writes the title file of the database.
  void scanTitlePositions();
  void BuildUtf8TitlePositions(const QString& documentPath);

 private:
  // One step; false when it found no further marker (or failed).
  bool FindUtf8_TitelPos(bool first);
  platform::TWideStringList& titlePositions();

  TitleScanHost& host_;
  TKvStreamSearch& search_;
  TitleScanState state_;
  QString documentPath_;
  QString markerPrefix_;
  hitlines::HitLineReader lines_;  // the marker lines, by the viewer's line rule
};

// One lookup on lines already loaded, through an index built for it (titleindex::TitleIndex;
// who looks up often keeps the index). A line whose text before its first blank is not a
// number is passed over. Works on its own copy of lines, so a lookup run from the messages
// that keepResponsive processes may reload the list the lines come from.
QString lookupTitlePath(const QStringList& lines, int64_t offset,
                        const titleindex::KeepResponsive& keepResponsive = {});
