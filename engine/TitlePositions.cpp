#include "engine/TitlePositions.h"

#include <vector>

#include "common/WriteToStream.h"
#include "engine/DatabaseFiles.h"
#include "engine/FindStep.h"
#include "engine/HitLines.h"
#include "engine/ReadDatabaseSourcePath.h"
#include "engine/StreamSearch.h"
#include "engine/Utf8ByteText.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/MessagePump.h"
#include "platform/classlib/WideStringList.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"
#include "platform/text/UnicodeUnit.h"

namespace {

// Ends the scan however it ends, so a failed scan leaves the window usable.
struct ScanEnd {
  TitleScanHost& host;
  TKvStreamSearch& search;
  hitlines::HitLineReader& lines;
  ~ScanEnd() {
    lines.close();
    search.FreeStream();
    platform::ProcessMessages();
    host.documentScanEnds();
  }
};

}  // namespace

void processMessagesNowAndThen() {
  platform::ProcessMessagesNowAndThen();
}

void TitleScanHost::documentScanStarts(const QString&) {}

void TitleScanHost::documentScanEnds() {}

TitlePositionsScan::TitlePositionsScan(TitleScanHost& host, TKvStreamSearch& search,
                                       TitleScanState state)
    : host_(host), search_(search), state_(std::move(state)) {}

platform::TWideStringList& TitlePositionsScan::titlePositions() {
  auto& list = state_.titlePositions;
  if (!list) list = std::make_unique<platform::TWideStringList>();
  return *list;
}

void TitlePositionsScan::Button4Click() {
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

namespace {

// Documents built before the marker line was written as UTF-8 hold a path character of 1252's
// 80-9F range (the euro sign, the dashes, the German quotes) as the control character of the
// same code (C2 80 ...): such a pair of the marker's bytes reads as that 1252 character.
QString withOlderMarkerCharacters(const QString& markerUtf8ByteText) {
  // In Utf8ByteText the pair C2 xx reads "Â" and the 1252 character of xx.
  if (!markerUtf8ByteText.contains(u'\u00C2')) return markerUtf8ByteText;
  QString repaired;
  repaired.reserve(markerUtf8ByteText.size() + 8);
  for (qsizetype i = 0; i < markerUtf8ByteText.size(); ++i) {
    const QChar unit = markerUtf8ByteText[i];
    if (unit == u'\u00C2' && i + 1 < markerUtf8ByteText.size()) {
      const QChar next = markerUtf8ByteText[i + 1];
      const QByteArray code = platform::wideToAnsi(QStringView(&next, 1));
      if (code.size() == 1 && uchar(code[0]) >= 0x80 && uchar(code[0]) <= 0x9F) {
        repaired += makeUtf8ByteText(QStringView(&next, 1));
        ++i;
        continue;
      }
    }
    repaired += unit;
  }
  return repaired;
}

}  // namespace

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
    const qsizetype marker = rest.indexOf(QStringLiteral(" #"));
    if (marker >= 0) rest.remove(0, marker + 2);
    result = withOlderMarkerCharacters(platform::Utf8Decode(platform::wideToAnsi(rest)));
    if (!last && !result.isEmpty()) break;
  }
  return result;
}
