#pragma once
// The search-word history of a database: the list the search window shows under its search
// field, newest first, and the rules by which a search updates it and picks the file it is
// saved to. Files are UTF-16 little-endian with FF FE, every line ending in CR LF.
#include <QString>
#include <QStringList>

// Removes every entry equal to text (exact comparison), from the last entry to the first.
void RemoveListEntries(QStringList& list, const QString& text);

namespace searchhistory {

// Longest history a search leaves (a longer loaded file loses one entry per search).
constexpr int kMaxEntries = 50;
// The line an old version stored for a search without text; removed at every update.
inline constexpr char16_t kNoSearchTextEntry[] = u"Sie_haben_keinen_Suchtext_eingegeben!";

// The text on top, its earlier copies (exact comparison) and every empty entry gone, the last
// kNoSearchTextEntry removed, and one entry dropped from the end when more than kMaxEntries.
void AddSearchText(QStringList& list, const QString& text);

// What the search left: which document the pane showed and where it found nothing. The flags
// start clear, as before the first search of a program run.
struct SearchOutcome {
  bool ansiDocumentShown = false;
  bool utf8DocumentShown = false;
  bool unicodeDocumentShown = false;
  bool noAnsiHit = false;
  bool noUtf8Hit = false;
  bool noUnicodeHit = false;
  bool noSearchResult = false;
};

// The four history files of one database.
struct HistoryFiles {
  QString ansi;
  QString utf8;
  QString unicode;
  QString withoutDocument;  // "_Gesamt_OhneDB_": searches while the pane showed no document
};

// The files the list is saved to after a search: with a document shown, the file of every kind
// whose hit flag is clear; without one, the "_Gesamt_OhneDB_" file when anything was found.
// None for an empty list.
QStringList FilesToSave(const SearchOutcome& outcome, const HistoryFiles& files, int entryCount);

// Saves the list to FilesToSave (through the list box's save).
void SaveAfterSearch(const QStringList& list, const SearchOutcome& outcome,
                     const HistoryFiles& files);

}  // namespace searchhistory
