/*
 * Searches one database's document files for a term and collects one result entry per document
 * that holds it. searchAllKinds visits each kind whose file exists. scanDocument alternates find
 * steps between the term and the document-start marker. findStep drives the shared stream search,
 * and addEntry turns a term hit into an entry with title path and snippet. The members carry state
 * between steps: the encoded term, the file being scanned, the line reader, and the last hit line
 * reported when a kind ends.
 */
#include "engine/DatabaseSearch.h"

#include "engine/FindStep.h"
#include "engine/HitLines.h"
#include "engine/SearchHits.h"
#include "engine/StreamSearch.h"
#include "engine/Utf8ByteText.h"
#include "platform/classlib/MessagePump.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"

namespace databasesearch {

using namespace searchhits;

namespace {

using databasefiles::ofKind;

bool documentShown(const DatabaseSearchQuery& query, DocumentKind kind) {
  return ofKind(kind, query.ansiDocumentShown, query.utf8DocumentShown, query.unicodeDocumentShown);
}

}  // namespace

// The default hooks do nothing, so a host overrides only those it follows.
void DatabaseSearchHost::documentScanStarts(DocumentKind, const QString&) {}

void DatabaseSearchHost::documentScanEnds(DocumentKind, int64_t, int64_t) {}

void DatabaseSearchHost::keepResponsive() {
  platform::ProcessMessagesNowAndThen();
}

DatabaseSearchRun::DatabaseSearchRun(DatabaseSearchHost& host, TKvStreamSearch& search,
                                     databasefiles::DatabaseFiles files, DatabaseSearchQuery query,
                                     std::unique_ptr<platform::TWideStringList>& titlePositions)
    : host_(host),
      search_(search),
      files_(std::move(files)),
      query_(std::move(query)),
      titles_(titlePositions, [this] { host_.keepResponsive(); }) {}

void DatabaseSearchRun::searchAllKinds() {
  for (const DocumentKind kind : databasefiles::kDocumentKinds) {
    const QString path = files_.documentFile(kind);
    // A missing file is skipped without touching its no-hit flag or calling the host.
    if (!platform::FileExists(path)) continue;
    // The kind's flag is set before its scan; only an entry of a shown kind clears it again.
    ofKind(kind, outcome.NoAnsiHit, outcome.NoUtf8Hit, outcome.NoUnicodeHit) = true;
    host_.documentScanStarts(kind, path);
    scanDocument(path, kind);
    host_.documentScanEnds(kind, lastHitLineStart_, lastHitLineLength_);
  }
}

void DatabaseSearchRun::scanDocument(const QString& path, DocumentKind kind) {
  const bool wide = kind == DocumentKind::Unicode;
  // Reset per document, so documentScanEnds reports offset -1 and length 0 for a kind without
  // hits.
  lastHitLineStart_ = -1;
  lastHitLineLength_ = 0;
  // ANSI and UTF-8 keep the term as bytes for the snippets and search with those bytes widened
  // back to text; UTF-16 searches the text itself.
  if (kind == DocumentKind::Utf8)
    SearchTermBytes_ = utf8SearchTermBytes(query_.searchText);
  else if (kind == DocumentKind::Ansi)
    SearchTermBytes_ = ansiSearchTermBytes(query_.searchText);
  else
    SearchTermWide_ = query_.searchText;
  const QString term = wide ? SearchTermWide_ : platform::ansiToWide(SearchTermBytes_);
  path_ = path;
  // From each hit on to the next document start, and from there to the next hit.
  if (findStep(kind, term, true))
    while (findStep(kind, query_.documentMarkerPrefix, false) && findStep(kind, term, false)) {
    }
  // The line reader is closed after each document, before the next kind's file is opened.
  lines_.close();
}

bool DatabaseSearchRun::findStep(DocumentKind kind, const QString& text, bool first) {
  const bool wide = kind == DocumentKind::Unicode;
  const TKvStreamSearchOptions options =
      streamSearchOptions(query_.caseSensitive, query_.wholeWords);
  const TKvEncoding encoding =
      wide ? (host_.unicodeBigEndian() ? vEncUnicodeBE : vEncUnicodeLE) : vEncANSI;
  // Unit width 2 for UTF-16 and 1 for the byte kinds, the same values as the table's unitBytes.
  const FindStepDocument document{path_, lines_, wide ? 2 : 1};
  // Only the first step passes the document and calls FindFirst from offset 0; later steps pass
  // null and call FindNext with step options built from the text and the marker prefix.
  const bool found = runFindStep(host_, search_, first ? &document : nullptr, [&] {
    return first ? search_.FindFirst(text, encoding, options, 0)
                 : search_.FindNext(text, stepOptions(text, query_.documentMarkerPrefix, options));
  });
  if (!found) return false;
  // A document start, or a later hit of a term that reads like one, gives no entry.
  const QString& prefix = query_.documentMarkerPrefix;
  // The first step of a document always adds an entry, even for a term that begins with the marker
  // prefix.
  if (!first && !prefix.isEmpty() && text.startsWith(prefix)) return true;
  addEntry(kind, search_.FoundStart());
  return true;
}

void DatabaseSearchRun::addEntry(DocumentKind kind, int64_t foundStart) {
  const bool wide = kind == DocumentKind::Unicode;
  const bool caseSensitive = query_.caseSensitive;
  host_.processMessages();
  QString path = titles_.pathAt(files_.titlePositionsFile(kind), foundStart);
  QString snippet;
  // lineBytes stores the hit line's start in lastHitLineStart_, and the line's byte length is kept
  // beside it for documentScanEnds.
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
  // ANSI paths are brought to UTF-8 form first, so the path rule sees one form for every kind.
  if (kind == DocumentKind::Ansi) path = ansiPathInUtf8Form(path);
  // The path rule gets the fallback drive letter, the base folder in Utf8ByteText form, and an
  // existence test run through sources_.
  path = applyPathRule(path, query_.fallbackDriveLetter, makeUtf8ByteText(query_.baseFolder),
                       [this](const QString& candidate) { return sources_.fileExists(candidate); });
  // The entry is added even when the snippet or path is empty; only the flag below depends on
  // them.
  outcome.ResultList.append(resultEntry(path, snippet));
  if (!snippet.isEmpty() && !path.isEmpty() && documentShown(query_, kind))
    ofKind(kind, outcome.NoAnsiHit, outcome.NoUtf8Hit, outcome.NoUnicodeHit) = false;
}

QStringList decodedEntries(const QStringList& utf8ByteTextEntries) {
  QStringList entries;
  entries.reserve(utf8ByteTextEntries.size());
  // Each entry is decoded from Utf8ByteText, keeping order and count.
  for (const QString& entry : utf8ByteTextEntries) entries.append(decodeUtf8ByteText(entry));
  return entries;
}

}  // namespace databasesearch
