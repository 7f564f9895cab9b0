/*
 * Builds, and later reads back, a list of where each title marker sits in the current database's
 * UTF-8 document. Button4Click sets the shared search state and derives the marker prefix, then
 * calls BuildUtf8TitlePositions. That method opens the document in the viewer and calls
 * FindUtf8_TitelPos for as long as state.HitFound stays true; each hit adds a line of offset and
 * text to the shared list, which is finally written to the titles file. The GetPfad functions
 * reload such a file, and lookupTitlePath picks the entry whose offset range holds a given offset.
 */
#include "search/TitlePositions.h"

#include <vector>

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "common/WriteToStream.h"
#include "engine/DatabaseFiles.h"
#include "engine/ReadDatabaseSourcePath.h"
#include "engine/SearchStepErrors.h"
#include "engine/StreamSearch.h"
#include "platform/ClassLib.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "platform/MessagePump.h"
#include "platform/UnicodeUnit.h"
#include "platform/WideStringList.h"
#include "platform/WinFiles.h"
#include "viewer/BinHexModel.h"

namespace {

// Creates the shared list on first use, so callers always get a live list; the scan fills this
// same list and each lookup reloads it.
platform::TWideStringList& titlePositionsList() {
  auto& list = mainModuleState().TitlePositionsList;
  if (!list) list = std::make_unique<platform::TWideStringList>();
  return *list;
}

// Builds a fresh DatabaseFiles from the base folder and current name on every call, so it follows
// a change of the current database.
databasefiles::DatabaseFiles currentDatabase() {
  const MainModuleState& state = mainModuleState();
  return databasefiles::DatabaseFiles(state.BaseFolder, state.CurrentDatabaseName);
}

// Clears the scan's flags however the scan ends, so a failed scan leaves the viewers usable.
struct SearchModeGuard {
  TKvStreamSearch& search;
  // Runs when Button4Click returns or throws: it frees the search stream and processes pending
  // messages before it clears SearchModeActive.
  ~SearchModeGuard() {
    SearchModuleState& state = searchModuleState();
    state.CurrentKindUtf8 = false;
    search.FreeStream();
    platform::ProcessMessages();
    state.SearchModeActive = false;
  }
};

}  // namespace

void processMessagesNowAndThen() {
  platform::ProcessMessagesNowAndThen();
}

void TitleScanHost::processMessages() {
  processMessagesNowAndThen();
}

TitlePositionsScan::TitlePositionsScan(TitleScanHost& host, BinHexModel& viewer2,
                                       TKvStreamSearch& search)
    : host_(host), viewer2_(viewer2), search_(search) {}

// SearchModeActive is set before the guard exists, so the guard's destructor is what clears it.
// The prefix is "#", the first character of the trimmed source path and ":\"; for example, a
// source of "D:\Akten" gives "#D:\".
void TitlePositionsScan::Button4Click() {
  SearchModuleState& state = searchModuleState();
  state.SearchModeActive = true;
  SearchModeGuard guard{search_};
  const QString source = ReadDatabaseSourcePath(currentDatabase().infoFile());
  state.DocumentMarkerPrefix =
      QStringLiteral("#") + platform::wideTrim(source).left(1) + QStringLiteral(":\\");
  host_.clearMemo();
  state.HitFound = true;
  viewer2_.SetMode(vbmodeText);
  state.CurrentKindUtf8 = true;
  // The build writes "_UTF8Dokument.txt"; the host's file names compare with regard to case.
  BuildUtf8TitlePositions(currentDatabase().documentFile(databasefiles::DocumentKind::Utf8));
}

// The list is cleared first, so the written file holds only this scan. The first search opens the
// stream; every later pass continues it with FindNext. The loop ends once a pass finds no hit,
// fails to open or throws, because each of these clears HitFound.
void TitlePositionsScan::BuildUtf8TitlePositions(const QString& documentPath) {
  SearchModuleState& state = searchModuleState();
  state.SearchModeActive = true;
  titlePositionsList().Clear();
  state.LastOpenedPath = documentPath;
  viewer2_.OpenFile(documentPath, true);
  host_.clearMemo();
  FindUtf8_TitelPos(true);
  while (state.HitFound) {
    host_.processMessages();
    host_.clearMemo();
    state.StreamSearchText = state.DocumentMarkerPrefix;
    FindUtf8_TitelPos(false);
  }
  // Code page 65001 writes the list as UTF-8.
  WriteToStream(titlePositionsList().Text(),
                currentDatabase().titlePositionsFile(databasefiles::DocumentKind::Utf8), 65001);
}

void TitlePositionsScan::FindUtf8_TitelPos(bool first) {
  SearchModuleState& state = searchModuleState();
  host_.setMainCaption(QStringLiteral("UTF8-DB: Erstelle Liste der Datei-Positionen"));
  // The prefix is turned into ANSI bytes here and back into wide text before FindFirst, so the
  // search term is what that code-page round trip makes of it.
  const QByteArray searchTermBytes = platform::wideToAnsi(state.DocumentMarkerPrefix);
  host_.processMessages();
  if (first) viewer2_.SetSelection(0, 0, false, false);
  host_.setSearchWindowEnabled(false);
  const TKvStreamSearchOptions options = host_.caseSensitive() ? ssoCaseSensitive : 0;
  auto noHit = [&] {
    host_.setSearchCaption(QString());
    state.HitFound = false;
  };
  bool found = false;
  // Only the first pass opens the document; if opening fails, the window is re-enabled and the
  // loop ends with no hit.
  if (first && !openDocumentForSearch(search_, state.LastOpenedPath)) {
    host_.setSearchWindowEnabled(true);
    noHit();
    return;
  }
  try {
    found = first ? search_.FindFirst(platform::ansiToWide(searchTermBytes), vEncANSI, options, 0)
                  : search_.FindNext();
  } catch (const std::exception& error) {
    host_.setSearchWindowEnabled(true);
    showSearchFailure(error);
    noHit();
    return;
  }
  host_.setSearchWindowEnabled(true);
  if (!found) {
    noHit();
    return;
  }
  host_.processMessages();
  // Selects the hit, then the line that holds it; the viewer's selected text then becomes the
  // entry, as in "1024 #D:\a.pdf".
  viewer2_.SetSelection(search_.FoundStart(), search_.FoundLength(), true, true);
  viewer2_.SelectLineAt(false, search_.FoundStart());
  state.HitFound = true;
  titlePositionsList().Add(QString::number(search_.FoundStart()) + u' ' +
                           platform::ansiToWide(viewer2_.GetSelectedText()));
}

// Lines with no blank count as offset 0, and lines whose leading part is not a number are dropped.
// A non-last entry is taken when its offset is at most the wanted offset and the next entry's
// offset is at least it. The last entry is taken when its offset is at most the wanted one. For
// entries 0, 100 and 250, offset 150 takes entry 100, and offset 300 takes only the last. When an
// offset lies on a boundary, the earlier entry wins through the break, unless its text is empty.
QString lookupTitlePath(const QStringList& liveLines, int64_t offset) {
  // The messages processed below may run another lookup that reloads the list liveLines
  // belongs to; this copy shares the lines and keeps them alive until the lookup ends.
  const QStringList lines = liveLines;
  struct Entry {
    int64_t offset;
    const QString* line;
  };
  std::vector<Entry> entries;
  entries.reserve(size_t(lines.size()));
  for (const QString& line : lines) {
    processMessagesNowAndThen();
    const qsizetype blank = line.indexOf(u' ');
    if (blank < 0) {
      entries.push_back({0, &line});
      continue;
    }
    bool ok = false;
    const int64_t value = line.left(blank).toLongLong(&ok, 10);
    if (ok) entries.push_back({value, &line});
  }
  QString result;
  for (size_t i = 0; i < entries.size(); ++i) {
    processMessagesNowAndThen();
    const bool last = i + 1 == entries.size();
    const bool taken = last ? entries[i].offset <= offset
                            : entries[i].offset <= offset && offset <= entries[i + 1].offset;
    if (!taken) continue;
    QString rest = *entries[i].line;
    // Strips everything through " #", so "1024 #D:\a.pdf" leaves "D:\a.pdf". A line without " #"
    // keeps its offset part. The text holds UTF-8 bytes as single-byte characters, and the decode
    // here restores them.
    const qsizetype marker = rest.indexOf(QStringLiteral(" #"));
    if (marker >= 0) rest.remove(0, marker + 2);
    result = platform::Utf8Decode(platform::wideToAnsi(rest));
    if (!last && !result.isEmpty()) break;
  }
  return result;
}

// A missing file clears the list, so the lookup finds no entries and returns an empty string.
QString GetPfadFromTitleFile(databasefiles::DocumentKind kind, int64_t offset) {
  platform::TWideStringList& list = titlePositionsList();
  const QString file = currentDatabase().titlePositionsFile(kind);
  if (platform::FileExists(file))
    list.LoadFromFile(file);
  else
    list.Clear();
  return lookupTitlePath(list.lines(), offset);
}

// The three wrappers differ only in the document kind whose titles file they read.
QString GetPfadAnsi(int64_t offset) {
  return GetPfadFromTitleFile(databasefiles::DocumentKind::Ansi, offset);
}
QString GetPfadUtf8(int64_t offset) {
  return GetPfadFromTitleFile(databasefiles::DocumentKind::Utf8, offset);
}
QString GetPfadUnicode(int64_t offset) {
  return GetPfadFromTitleFile(databasefiles::DocumentKind::Unicode, offset);
}
