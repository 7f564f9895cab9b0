/*
 * Helpers for a database search run. Each works only on its arguments, except databaseSearchQuery:
 * it also copies the marker, fallback letter, shown kinds and base folder from the search and main
 * module state as they are at the call.
 */
#include "search/SearchRunRules.h"

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "engine/DriveLetters.h"
#include "platform/text/CodePage.h"

namespace searchrun {

// A source under which a file exists yields nothing. Otherwise the letter found for the
// information file is used. When that lookup returns empty, the source's first character is used
// instead.
std::optional<QString> fallbackDriveLetterFor(const QString& source, const QString& infoFile,
                                              const FileExistsCheck& fileExists) {
  if (!source.isEmpty() && fileExists(source)) return std::nullopt;
  const QString letter = FindDriveLetterOfFile(infoFile, fileExists);
  return letter.isEmpty() ? source.left(1) : letter;
}

bool isOneCharacterSearch(const QString& searchText) {
  return platform::wideTrim(searchText).size() == 1;
}

QString withoutTrailingReplacementCharacter(const QString& searchText) {
  const qsizetype first = searchText.indexOf(QChar(0xFFFD));
  if (first >= 0 && first == searchText.size() - 1) return searchText.left(first);
  return searchText;
}

QString clipboardSearchText(const QString& searchText, bool phrase, bool searchTextFileOpened) {
  const QString trimmed = platform::wideTrim(searchText);
  if (phrase) return trimmed;
  QString word = trimmed;
  const qsizetype blank = trimmed.indexOf(u' ');
  // For a non-phrase, "  foo bar " gives "foo". With searchTextFileOpened, "#C:\a.txt x" gives
  // "C:\a.txt".
  if (blank >= 1) word = platform::wideTrim(trimmed.left(blank));
  if (searchTextFileOpened && word.startsWith(u'#')) word.remove(0, 1);
  return word;
}

// If the reloaded first line no longer contains the old one, the start moves by the new line's
// length plus two. A 10-character line and a start of 5 give 17.
MemoSelection restoredMemoSelection(const QString& firstLineBefore, MemoSelection before,
                                    const QString& firstLineNow) {
  if (firstLineNow.contains(firstLineBefore)) return before;
  return {int(firstLineNow.size()) + before.start + 2, before.length};
}

databasesearch::DatabaseSearchQuery databaseSearchQuery(const QString& searchText,
                                                        bool caseSensitive, bool wholeWords) {
  const SearchModuleState& state = searchModuleState();
  databasesearch::DatabaseSearchQuery query;
  query.searchText = searchText;
  query.caseSensitive = caseSensitive;
  query.wholeWords = wholeWords;
  query.documentMarkerPrefix = state.DocumentMarkerPrefix;
  query.fallbackDriveLetter = state.FallbackDriveLetter;
  query.baseFolder = mainModuleState().BaseFolder;
  query.ansiDocumentShown = state.AnsiDocumentShown;
  query.utf8DocumentShown = state.Utf8DocumentShown;
  query.unicodeDocumentShown = state.UnicodeDocumentShown;
  return query;
}

}  // namespace searchrun
