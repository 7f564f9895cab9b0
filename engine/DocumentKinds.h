#pragma once
// The three kinds of document text a database may hold, and what tells them apart, in one
// table: the endings of their files, the pane's caption for an empty document, the bookmark's
// name, how a text is stored in the kind's file; and the choice among three values that a
// caller keeps per kind.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <array>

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

}  // namespace databasefiles
