#pragma once
// The small rules of a database search run that need no window: where the documents may lie
// now, how document starts are found, what the run leaves in the search field, the clipboard
// and the pane's memo selection.
#include <QString>
#include <functional>
#include <optional>

#include "engine/DatabaseSearch.h"
#include "engine/ReadDatabaseSourcePath.h"

using FileExistsCheck = std::function<bool(const QString& windowsPath)>;

namespace searchrun {

// The fallback drive letter of a run, from the trimmed source (the indexed folder and its
// masks) and the database's information file; nothing when a file exists under the source
// itself (the letter of the last run then stays).
std::optional<QString> fallbackDriveLetterFor(const QString& source, const QString& infoFile,
                                              const FileExistsCheck& fileExists);

// A search text that is one character after trimming is refused.
bool isOneCharacterSearch(const QString& searchText);

// The search field after a run: a U+FFFD that is the text's first and its last character of
// that kind at the end is removed.
QString withoutTrailingReplacementCharacter(const QString& searchText);

// The text copied to the clipboard after a run: the trimmed text for a phrase, else its first
// word; a file name the user chose to open loses its leading "#".
QString clipboardSearchText(const QString& searchText, bool phrase, bool searchTextFileOpened);

// Where the pane's memo selection goes after the pane was reloaded.
struct MemoSelection {
  int start = 0;
  int length = 0;
};
MemoSelection restoredMemoSelection(const QString& firstLineBefore, MemoSelection before,
                                    const QString& firstLineNow);

// What a run hands the database search: the field's text and options, the document marker
// and fallback letter the run found for the database, and the base folder and shown kinds the
// windows' state holds.
databasesearch::DatabaseSearchQuery databaseSearchQuery(const QString& searchText,
                                                        bool caseSensitive, bool wholeWords,
                                                        const QString& documentMarkerPrefix,
                                                        const QString& fallbackDriveLetter);

}  // namespace searchrun
