#pragma once
// One find step of a scan over a document file with the stream search (the database search's
// and the title scan's): the first step opens the document and attaches the reader of its
// lines, every step runs one find. The host hears when the step starts and ends and why it
// failed; the window shows the failure's box.
#include <QString>
#include <exception>

#include "engine/HitLines.h"
#include "engine/StreamSearch.h"

// Why a find step failed.
struct FindStepFailure {
  enum class Reason {
    DocumentNotOpened,  // the stream search could not open documentPath
    SearchFailed,       // the search raised an error; message is its text (may be empty)
  };
  Reason reason = Reason::SearchFailed;
  QString documentPath;
  QString message;
};

// What a scan's find steps tell the window (a host hears only the events it overrides; every
// failure it must handle).
struct FindStepHost {
  virtual ~FindStepHost() = default;
  // The step is busy from here until findStepEnds (the window is disabled meanwhile).
  virtual void findStepStarts() {}
  virtual void findStepEnds() {}
  // A step failed; it ends without a hit. A document that cannot be opened is reported before
  // the step ends, an error of the search after.
  virtual void findStepFailed(const FindStepFailure& failure) = 0;
  // Lets the application process pending messages (at most every few milliseconds).
  virtual void processMessages();
};

// The document a first step opens, and the reader that then reads its lines (unitBytes per
// character unit).
struct FindStepDocument {
  const QString& path;
  hitlines::HitLineReader& lines;
  int unitBytes;
};

// Opens document in the stream search; when that fails, reports it and returns false.
bool openForFindStep(FindStepHost& host, TKvStreamSearch& search, const FindStepDocument& document);

// The failure of an error the search raised.
FindStepFailure searchFailure(const std::exception& error);

// One step: find(), after opening opens (the first step; null for the later ones). Returns
// what find returned; false when the step failed.
template <typename Find>
bool runFindStep(FindStepHost& host, TKvStreamSearch& search, const FindStepDocument* opens,
                 Find&& find) {
  host.findStepStarts();
  if (opens && !openForFindStep(host, search, *opens)) {
    host.findStepEnds();
    return false;
  }
  bool found = false;
  try {
    found = find();
  } catch (const std::exception& error) {
    host.findStepEnds();
    host.findStepFailed(searchFailure(error));
    return false;
  }
  host.findStepEnds();
  return found;
}
