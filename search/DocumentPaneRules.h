#pragma once
// The document pane's rules without a window: the check of a document before the viewer opens
// it, the memo's trailing line break, the page-title caption and its shortening, and the
// bookmark's value name and text.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/DatabaseFiles.h"

namespace documentpane {

using databasefiles::DocumentKind;

// What OpenDocumentInViewer finds at the start of a file before the viewer opens it.
struct DocumentStart {
  bool opened = false;       // the file could be opened for reading (else nothing is done)
  bool unicodeMode = false;  // it begins with FF FE or FE FF: the viewer shows it as UTF-16
  QString emptyCaption;      // Label8's caption for a file without entries; empty: none
};
DocumentStart InspectDocumentStart(const QString& windowsPath, DocumentKind kind);

// Label2 after the title timer: the page offset in the user's number format, and, when a
// document of the title list holds the page, its path in quotes and as the hint.
struct PageTitle {
  QString caption;
  std::optional<QString> hint;  // set only when a title was found
  bool lookedUp = false;        // a title list was walked: the caption is then fitted to the pane
};
// The title list is indexed at the first page of a list (or by PreparePageTitles) and the
// index kept while the list stays the same, so a page costs a binary search.
PageTitle PageTitleFor(int64_t pageOffset, const QStringList& titlePositions,
                       const QString& label8Caption);
// Indexes the list now: the load of a document does, so that its first page waits for nothing.
void PreparePageTitles(const QStringList& titlePositions);

// Cuts seven characters at a time from the caption's end while left + its width reaches
// panelWidth, then appends "..." once when anything was cut. A caption that cannot fit at
// all (the label begins at or beyond the pane's edge) ends as "...".
QString ShortenLabelCaption(const QString& caption,
                            const std::function<int(const QString&)>& widthOf, int left,
                            int panelWidth);

// "Lesezeichen_Utf8_" + database name (and the two siblings).
QString BookmarkValueName(DocumentKind kind, const QString& databaseName);
QString FormatBookmark(int64_t offset);
// The stored text as a signed decimal 64-bit number; blanks around it are allowed. Anything
// else (letters, an empty text, a number beyond 64 bits) counts as no bookmark: 0.
int64_t ParseBookmark(const QString& text);

}  // namespace documentpane
