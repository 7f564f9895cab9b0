/*
 * Searches a database's ANSI, UTF-8 and Unicode document files with a stream searcher, recording a
 * result entry with a path and a snippet for each hit on the search term. searchAllKinds visits
 * each existing file and raises shared module-state flags around its scan. scanDocument opens the
 * file in a hidden viewer and a line reader, installs a context built from module state, and
 * drives findStep until a find fails. findStep runs FindFirst or FindNext and turns a term hit
 * into an entry. The searcher's first replaced context is kept and put back by the destructor.
 */
#include "search/DatabaseSearch.h"

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "common/Utf8ByteText.h"
#include "engine/HitLines.h"
#include "engine/SearchHits.h"
#include "engine/SearchStepErrors.h"
#include "engine/StreamSearch.h"
#include "platform/ClassLib.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "platform/MessagePump.h"
#include "platform/WinFiles.h"
#include "viewer/BinHexModel.h"

namespace databasesearch {

using namespace searchhits;

namespace {

// Order in which searchAllKinds visits the document files.
constexpr DocumentKind kKinds[] = {DocumentKind::Ansi, DocumentKind::Utf8, DocumentKind::Unicode};

// Returns a reference so callers can raise and lower the flag; Unicode, and any other value, falls
// through to the last return.
bool& kindFlag(DocumentKind kind) {
  SearchModuleState& state = searchModuleState();
  switch (kind) {
    case DocumentKind::Ansi:
      return state.CurrentKindAnsi;
    case DocumentKind::Utf8:
      return state.CurrentKindUtf8;
    case DocumentKind::Unicode:
      break;
  }
  return state.CurrentKindUnicode;
}

// The same mapping as kindFlag, read-only; findStep clears a kind's no-hit mark only while this
// returns true.
bool documentShown(DocumentKind kind) {
  const SearchModuleState& state = searchModuleState();
  switch (kind) {
    case DocumentKind::Ansi:
      return state.AnsiDocumentShown;
    case DocumentKind::Utf8:
      return state.Utf8DocumentShown;
    case DocumentKind::Unicode:
      break;
  }
  return state.UnicodeDocumentShown;
}

}  // namespace

void DatabaseSearchHost::processMessages() {
  platform::ProcessMessagesNowAndThen();
}

DatabaseSearchRun::DatabaseSearchRun(DatabaseSearchHost& host, BinHexModel& viewer2,
                                     TKvStreamSearch& search, databasefiles::DatabaseFiles files)
    : host_(host), viewer2_(viewer2), search_(search), files_(std::move(files)) {}

// Puts back the context that the first scanDocument took from the searcher; nothing is restored if
// no scan ran.
DatabaseSearchRun::~DatabaseSearchRun() {
  if (ownersContextTaken_) search_.SetContext(std::move(ownersContext_));
}

// Missing files are skipped. For each present file the kind's no-hit mark starts true, and its
// CurrentKind flag stays raised only during the scan, so findStep's term refresh sees which kind
// is running.
void DatabaseSearchRun::searchAllKinds() {
  SearchModuleState& state = searchModuleState();
  for (const DocumentKind kind : kKinds) {
    const QString path = files_.documentFile(kind);
    if (!platform::FileExists(path)) continue;
    state.HitFound = true;
    kindFlag(kind) = true;
    switch (kind) {
      case DocumentKind::Ansi:
        outcome.NoAnsiHit = true;
        viewer2_.SetMode(vbmodeText);
        SearchAnsiDocument(path);
        break;
      case DocumentKind::Utf8:
        outcome.NoUtf8Hit = true;
        host_.setUnicodeBoxes(false, false);
        viewer2_.SetMode(vbmodeText);
        SearchUtf8Document(path);
        break;
      case DocumentKind::Unicode:
        outcome.NoUnicodeHit = true;
        host_.setUnicodeBoxes(true, false);
        viewer2_.SetMode(vbmodeUnicode);
        SearchUnicodeDocument(path);
        break;
    }
    kindFlag(kind) = false;
  }
}

void DatabaseSearchRun::SearchAnsiDocument(const QString& path) {
  scanDocument(path, DocumentKind::Ansi);
}
void DatabaseSearchRun::SearchUtf8Document(const QString& path) {
  scanDocument(path, DocumentKind::Utf8);
}
void DatabaseSearchRun::SearchUnicodeDocument(const QString& path) {
  scanDocument(path, DocumentKind::Unicode);
}
void DatabaseSearchRun::FindAnsi(bool first) {
  findStep(DocumentKind::Ansi, first);
}
void DatabaseSearchRun::FindUtf8(bool first) {
  findStep(DocumentKind::Utf8, first);
}
void DatabaseSearchRun::FindUnicode(bool first) {
  findStep(DocumentKind::Unicode, first);
}

void DatabaseSearchRun::scanDocument(const QString& path, DocumentKind kind) {
  SearchModuleState& state = searchModuleState();
  state.SearchModeActive = true;
  state.LastOpenedPath = path;
  viewer2_.OpenFile(path, true);
  // The line reader is opened with 2 for the Unicode document and 1 otherwise.
  lines_.open(path, kind == DocumentKind::Unicode ? 2 : 1);
  // -1 means no hit yet, which skips the final selection below.
  lastHitLineStart_ = -1;
  state.StreamSearchText.clear();
  // Every scan installs a fresh context that asks the host for the case and whole-word settings;
  // only the first replaced context is kept for the destructor, and later ones are dropped here.
  std::unique_ptr<StreamSearchContext> replaced = search_.SetContext(makeModuleStateSearchContext(
      [this] { return host_.caseSensitive(); }, [this] { return host_.wholeWords(); }));
  if (!ownersContextTaken_) {
    ownersContext_ = std::move(replaced);
    ownersContextTaken_ = true;
  }
  findStep(kind, true);
  // Each round searches on from the last hit with StreamSearchText set first to the marker prefix
  // and then to the term; the loop ends as soon as either find fails.
  while (state.HitFound) {
    state.StreamSearchText = state.DocumentMarkerPrefix;
    findStep(kind, false);
    if (!state.HitFound) break;
    state.StreamSearchText =
        kind == DocumentKind::Unicode ? SearchTermWide_ : platform::ansiToWide(SearchTermBytes_);
    findStep(kind, false);
  }
  // The hidden viewer is left with the line of the last hit selected, as after a search that
  // selected every hit's line in it.
  if (lastHitLineStart_ >= 0)
    viewer2_.SetSelection(lastHitLineStart_, lastHitLineLength_, false, false);
  lines_.close();
}

// UTF-8 always rebuilds its term bytes from the host's text; ANSI and Unicode rebuild only while
// their CurrentKind flag is raised, otherwise keeping the previous term.
void DatabaseSearchRun::findStep(DocumentKind kind, bool first) {
  SearchModuleState& state = searchModuleState();
  const QString text = host_.searchText();
  const bool wide = kind == DocumentKind::Unicode;
  if (kind == DocumentKind::Utf8)
    SearchTermBytes_ = utf8SearchTermBytes(text);
  else if (kind == DocumentKind::Ansi && state.CurrentKindAnsi)
    SearchTermBytes_ = ansiSearchTermBytes(text);
  else if (wide && state.CurrentKindUnicode)
    SearchTermWide_ = text;
  if (first) viewer2_.SetSelection(0, 0, false, false);

  // The window stays disabled during the find and is enabled again on each exit path below.
  host_.setSearchWindowEnabled(false);
  const bool caseSensitive = host_.caseSensitive();
  const TKvStreamSearchOptions options =
      (caseSensitive ? ssoCaseSensitive : 0) | (host_.wholeWords() ? ssoWholeWords : 0);
  const TKvEncoding encoding =
      wide ? (host_.unicodeBigEndian() ? vEncUnicodeBE : vEncUnicodeLE) : vEncANSI;
  // Only the first step opens the document; a failure clears HitFound, which ends scanDocument's
  // loop.
  if (first && !openDocumentForSearch(search_, state.LastOpenedPath)) {
    host_.setSearchWindowEnabled(true);
    state.HitFound = false;
    return;
  }
  bool found = false;
  try {
    found = first
                ? search_.FindFirst(wide ? SearchTermWide_ : platform::ansiToWide(SearchTermBytes_),
                                    encoding, options, 0)
                : search_.FindNext();
  } catch (const std::exception& error) {
    host_.setSearchWindowEnabled(true);
    showSearchFailure(error);
    state.HitFound = false;
    return;
  }
  host_.setSearchWindowEnabled(true);
  if (!found) {
    state.HitFound = false;
    return;
  }
  const int64_t foundStart = search_.FoundStart();
  state.HitFound = true;
  // A hit made while searching for the marker prefix only moves the search on; no entry is
  // recorded.
  if (!state.DocumentMarkerPrefix.isEmpty() &&
      state.StreamSearchText.startsWith(state.DocumentMarkerPrefix))
    return;

  host_.processMessages();
  // The hit's byte offset is looked up in the kind's title-positions file to get the document
  // path.
  QString path = titles_.pathAt(files_.titlePositionsFile(kind), foundStart);
  QString snippet;
  // Also stores the line's start, and its length is kept next, so scanDocument can select the last
  // hit's line.
  const QByteArray line = lines_.lineBytes(foundStart, &lastHitLineStart_);
  lastHitLineLength_ = line.size();
  if (wide) {
    snippet =
        snippetUnicode(lines_.lineWide(foundStart), SearchTermWide_, caseSensitive, foundStart,
                       [this](int64_t offset) { return lines_.lineWide(offset); });
  } else {
    const ByteLineAt lineAt = [this](int64_t offset) { return lines_.lineBytes(offset); };
    snippet = kind == DocumentKind::Ansi
                  ? snippetAnsi(line, SearchTermBytes_, caseSensitive, foundStart, lineAt)
                  : snippetUtf8(line, SearchTermBytes_, caseSensitive, foundStart, lineAt);
  }
  // ANSI paths are turned into UTF-8 form first, matching the UTF-8 byte text of the base folder
  // given to the path rule.
  if (kind == DocumentKind::Ansi) path = ansiPathInUtf8Form(path);
  path =
      applyPathRule(path, state.FallbackDriveLetter, makeUtf8ByteText(mainModuleState().BaseFolder),
                    [](const QString& candidate) { return platform::FileExists(candidate); });
  // The entry is added even when the path or the snippet is empty; the no-hit mark is cleared only
  // when both are non-empty.
  outcome.ResultList.append(resultEntry(path, snippet));
  if (!snippet.isEmpty() && !path.isEmpty() && documentShown(kind)) {
    switch (kind) {
      case DocumentKind::Ansi:
        outcome.NoAnsiHit = false;
        break;
      case DocumentKind::Utf8:
        outcome.NoUtf8Hit = false;
        break;
      case DocumentKind::Unicode:
        outcome.NoUnicodeHit = false;
        break;
    }
  }
}

// Decodes each entry with decodeUtf8ByteText, keeping their count and order.
QStringList decodedEntries(const QStringList& utf8ByteTextEntries) {
  QStringList entries;
  entries.reserve(utf8ByteTextEntries.size());
  for (const QString& entry : utf8ByteTextEntries) entries.append(decodeUtf8ByteText(entry));
  return entries;
}

}  // namespace databasesearch
