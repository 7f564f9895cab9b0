#include "engine/TitlePositions.h"

#include "common/WriteToStream.h"
#include "engine/DatabaseFiles.h"
#include "engine/FindStep.h"
#include "engine/HitLines.h"
#include "engine/ReadDatabaseSourcePath.h"
#include "engine/StreamSearch.h"
#include "engine/TitleIndex.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/WideStringList.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"

namespace {

// Ends the scan however it ends, so a failed scan leaves the window usable.
struct ScanEnd {
  TitleScanHost& host;
  TKvStreamSearch& search;
  hitlines::HitLineReader& lines;
  ~ScanEnd() {
    lines.close();
    search.FreeStream();
    host.documentScanEnds();
  }
};

}  // namespace

void TitleScanHost::documentScanStarts(const QString&) {}

void TitleScanHost::documentScanEnds() {
  platform::ProcessMessages();
}

TitlePositionsScan::TitlePositionsScan(TitleScanHost& host, TKvStreamSearch& search,
                                       TitleScanState state)
    : host_(host), search_(search), state_(std::move(state)) {}

platform::TWideStringList& TitlePositionsScan::titlePositions() {
  auto& list = state_.titlePositions;
  if (!list) list = std::make_unique<platform::TWideStringList>();
  return *list;
}

void TitlePositionsScan::scanTitlePositions() {
  const QString source = ReadDatabaseSourcePath(state_.database.infoFile());
  state_.documentMarkerPrefix = documentMarkerPrefixFor(platform::wideTrim(source));
  host_.stepComes();
  // The build writes "_UTF8Dokument.txt"; the host's file names compare with regard to case.
  BuildUtf8TitlePositions(state_.database.documentFile(databasefiles::DocumentKind::Utf8));
}

void TitlePositionsScan::BuildUtf8TitlePositions(const QString& documentPath) {
  markerPrefix_ = state_.documentMarkerPrefix;
  documentPath_ = documentPath;
  titlePositions().Clear();
  host_.documentScanStarts(documentPath);
  ScanEnd end{host_, search_, lines_};
  host_.stepComes();
  if (FindUtf8_TitelPos(true)) {
    do {
      host_.processMessages();
      host_.stepComes();
    } while (FindUtf8_TitelPos(false));
  }
  WriteToStream(titlePositions().Text(),
                state_.database.titlePositionsFile(databasefiles::DocumentKind::Utf8), 65001);
}

bool TitlePositionsScan::FindUtf8_TitelPos(bool first) {
  host_.showProgress(QStringLiteral("UTF8-DB: Erstelle Liste der Datei-Positionen"));
  // The first step seeks the prefix as the ANSI code page gives it back, the later ones the
  // prefix itself.
  const QString term = platform::ansiToWide(platform::wideToAnsi(markerPrefix_));
  host_.processMessages();
  // Never whole words: a marker search.
  const TKvStreamSearchOptions options = host_.caseSensitive() ? ssoCaseSensitive : 0;
  const FindStepDocument document{documentPath_, lines_, 1};
  const bool found = runFindStep(host_, search_, first ? &document : nullptr, [&] {
    return first ? search_.FindFirst(term, vEncANSI, options, 0)
                 : search_.FindNext(markerPrefix_, options);
  });
  if (!found) {
    host_.noFurtherMarker();
    return false;
  }
  host_.processMessages();
  titlePositions().Add(QString::number(search_.FoundStart()) + u' ' +
                       platform::ansiToWide(lines_.lineBytes(search_.FoundStart())));
  return true;
}

QString lookupTitlePath(const QStringList& lines, int64_t offset,
                        const titleindex::KeepResponsive& keepResponsive) {
  // The index shares the lines: a lookup run from the messages its parsing processes may reload
  // the list they come from, and this one still answers from the lines it began with.
  return titleindex::TitleIndex(lines, keepResponsive).pathAt(offset);
}
