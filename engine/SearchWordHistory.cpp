/*
 * Keeps the search-word list in order after a search and saves it to the history files that the
 * search outcome selects. AddSearchText changes the list in place. SaveAfterSearch then writes
 * that same list to every file FilesToSave returns.
 */
#include "engine/SearchWordHistory.h"

#include "engine/DocumentKinds.h"
#include "platform/classlib/ControlLists.h"

void RemoveListEntries(QStringList& list, const QString& text) {
  // Walks backwards so that removeAt never shifts an entry that has not been checked yet.
  for (qsizetype i = list.size() - 1; i >= 0; --i)
    if (list.at(i) == text) list.removeAt(i);
}

namespace searchhistory {

void AddSearchText(QStringList& list, const QString& text) {
  // Earlier copies are only emptied here, so one pass of RemoveListEntries drops them together
  // with any entries that were already empty.
  for (QString& entry : list)
    if (entry == text) entry.clear();
  RemoveListEntries(list, QString());
  // The new text is added after the empties are gone, so even an empty search text stays on top.
  list.prepend(text);
  const qsizetype last = list.lastIndexOf(QString::fromUtf16(kNoSearchTextEntry));
  if (last >= 0) list.removeAt(last);
  // This drops at most one entry per call.
  if (list.size() > kMaxEntries) list.removeLast();
}

QStringList FilesToSave(const SearchOutcome& outcome, const HistoryFiles& files, int entryCount) {
  QStringList targets;
  if (entryCount < 1) return targets;
  if (databasefiles::kindOf(outcome.ansiDocumentShown, outcome.utf8DocumentShown,
                            outcome.unicodeDocumentShown)) {
    if (!outcome.noAnsiHit) targets << files.ansi;
    if (!outcome.noUtf8Hit) targets << files.utf8;
    if (!outcome.noUnicodeHit) targets << files.unicode;
  } else if (!outcome.noSearchResult) {
    targets << files.withoutDocument;
  }
  return targets;
}

void SaveAfterSearch(const QStringList& list, const SearchOutcome& outcome,
                     const HistoryFiles& files) {
  // Every selected file gets the whole list; an empty list selects none.
  for (const QString& file : FilesToSave(outcome, files, int(list.size())))
    platform::SaveListBoxItems(list, file);
}

}  // namespace searchhistory
