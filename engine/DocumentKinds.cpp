/*
 * Holds the one table of per-kind endings, captions and text encoders, and the helpers that pick
 * among values kept per kind.
 */
#include "engine/DocumentKinds.h"

#include "platform/text/CodePage.h"
#include "platform/text/UnicodeUnit.h"

namespace databasefiles {

namespace {

QByteArray ansiBytes(QStringView text) {
  return platform::wideToAnsi(text);
}

QByteArray utf16LittleEndianBytes(QStringView text) {
  // The UTF-16 units as they lie in memory, two bytes per unit, with no byte-order mark.
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Rows follow the enumerators' order, because propertiesOf picks row 0, 1 or 2 through ofKind.
constexpr DocumentKindProperties kProperties[] = {
    {DocumentKind::Ansi, "_AnsiDokument.txt", "_Ansi_TitelPositionen.txt",
     "_Phrasen_Woerter_AnsiListe.txt", "Lesezeichen_Ansi_",
     "ANSI-Dokument enthält keine Einträge:", "Sortierte ANSI-Liste von ", 1, ansiBytes},
    {DocumentKind::Utf8, "_UTF8Dokument.txt", "_Utf8_TitelPositionen.txt",
     "_Phrasen_Woerter_Utf8Liste.txt", "Lesezeichen_Utf8_",
     "UTF8-Dokument enthält keine Einträge:", "Sortierte UTF8-Liste von ", 1, platform::Utf8Encode},
    {DocumentKind::Unicode, "_UnicodeDokument.txt", "_Unicode_TitelPositionen.txt",
     "_Phrasen_Woerter_UnicodeListe.txt", "Lesezeichen_Unicode_",
     "Unicode-Dokument enthält keine Einträge:", "Sortierte Unicode-Liste von ", 2,
     utf16LittleEndianBytes},
};

}  // namespace

const DocumentKindProperties& propertiesOf(DocumentKind kind) {
  return ofKind(kind, kProperties[0], kProperties[1], kProperties[2]);
}

void setOnlyKind(std::optional<DocumentKind> kind, bool& ansi, bool& utf8, bool& unicode) {
  // An empty optional equals no kind, so all three flags end cleared.
  for (const DocumentKind each : kDocumentKinds) ofKind(each, ansi, utf8, unicode) = each == kind;
}

std::optional<DocumentKind> kindOf(bool ansi, bool utf8, bool unicode,
                                   const std::array<DocumentKind, 3>& order) {
  // With ANSI and UTF-16 both set, the default order returns ANSI, while an order that starts with
  // Unicode returns UTF-16.
  for (const DocumentKind kind : order)
    if (ofKind(kind, ansi, utf8, unicode)) return kind;
  return std::nullopt;
}

}  // namespace databasefiles
