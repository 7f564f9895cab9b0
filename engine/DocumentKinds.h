#pragma once
// The three kinds of document text a database may hold, and what tells them apart, in one
// table: the endings of their files, the pane's caption for an empty document, the bookmark's
// name, how a text is stored in the kind's file; and the choice among three values that a
// caller keeps per kind, with the flags that say which kind a caller has.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace databasefiles {

enum class DocumentKind { Ansi, Utf8, Unicode };

// The kinds in the order in which the search and the sorted lists take them.
inline constexpr std::array<DocumentKind, 3> kDocumentKinds = {
    DocumentKind::Ansi, DocumentKind::Utf8, DocumentKind::Unicode};

struct DocumentKindProperties {
  DocumentKind kind;
  const char* documentEnding;        // after the database name: "_AnsiDokument.txt"
  const char* titlePositionsEnding;  // "_Ansi_TitelPositionen.txt"
  const char* sortedListEnding;      // "_Phrasen_Woerter_AnsiListe.txt"
  const char* bookmarkValuePrefix;   // "Lesezeichen_Ansi_", followed by the database name
  const char* emptyDocumentCaption;  // the pane's caption for a document without entries
  const char* sortedListCaption;     // the pane's kind caption of the sorted list, then the name
  int unitBytes;                     // bytes of one UTF-16 unit of text in the file (UTF-8: 1)
  QByteArray (*textBytes)(QStringView text);  // the bytes the kind's file holds for a text
};
const DocumentKindProperties& propertiesOf(DocumentKind kind);

// Of three values kept per kind (ANSI, UTF-8, UTF-16, in that order), the kind's.
template <class T>
T& ofKind(DocumentKind kind, T& ansi, T& utf8, T& unicode) {
  if (kind == DocumentKind::Ansi) return ansi;
  if (kind == DocumentKind::Utf8) return utf8;
  return unicode;
}

// Of three flags kept per kind: the kind's set and the other two cleared; no kind clears all.
void setOnlyKind(std::optional<DocumentKind> kind, bool& ansi, bool& utf8, bool& unicode);

// Of three flags kept per kind: the first kind in `order` whose flag is set, none when no flag
// is (a caller that may meet several set names the order it prefers them in).
std::optional<DocumentKind> kindOf(bool ansi, bool utf8, bool unicode,
                                   const std::array<DocumentKind, 3>& order = kDocumentKinds);

}  // namespace databasefiles
