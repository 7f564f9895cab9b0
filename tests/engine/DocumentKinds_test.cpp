// The table of the three document kinds: one row per kind with every property, and the choice
// of a kind's value among three.
#include "engine/DocumentKinds.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "tests/support/QtPrinters.h"

using namespace databasefiles;

namespace {

// One expected row per kind; every string is compared with EXPECT_STREQ, so the text counts, not
// the pointer.
struct KindCase {
  DocumentKind kind;
  const char* documentEnding;
  const char* titlePositionsEnding;
  const char* sortedListEnding;
  const char* bookmarkValuePrefix;
  const char* emptyDocumentCaption;
  const char* sortedListCaption;
  int unitBytes;
  QByteArray bytesOfText;  // the bytes of u"Aä€"
  // Index the kind must have in kDocumentKinds, and the one of ofKind's three arguments the row
  // expects back.
  int position;            // in kDocumentKinds
};
// gtest prints this for a failing row; the document ending alone is enough, as it differs from
// kind to kind.
void PrintTo(const KindCase& c, std::ostream* os) {
  *os << c.documentEnding;
}

class DocumentKindTable : public ::testing::TestWithParam<KindCase> {};

TEST_P(DocumentKindTable, PropertiesOfTheKind) {
  const KindCase& c = GetParam();
  const DocumentKindProperties& properties = propertiesOf(c.kind);
  EXPECT_EQ(properties.kind, c.kind);
  EXPECT_STREQ(properties.documentEnding, c.documentEnding);
  EXPECT_STREQ(properties.titlePositionsEnding, c.titlePositionsEnding);
  EXPECT_STREQ(properties.sortedListEnding, c.sortedListEnding);
  EXPECT_STREQ(properties.bookmarkValuePrefix, c.bookmarkValuePrefix);
  EXPECT_STREQ(properties.emptyDocumentCaption, c.emptyDocumentCaption);
  EXPECT_STREQ(properties.sortedListCaption, c.sortedListCaption);
  EXPECT_EQ(properties.unitBytes, c.unitBytes);
  // textBytes gives unitBytes bytes per character for the two-byte kind, six for these three
  // characters.
  EXPECT_EQ(properties.textBytes(u"Aä€"), c.bytesOfText);
  // Fixes the table order: position 0 is ANSI, 1 UTF-8, 2 Unicode.
  EXPECT_EQ(kDocumentKinds[size_t(c.position)], c.kind);
  int ansi = 0, utf8 = 1, unicode = 2;
  // Compared by address: ofKind must return a reference to the caller's own variable, not just a
  // value equal to it.
  EXPECT_EQ(&ofKind(c.kind, ansi, utf8, unicode), c.position == 0   ? &ansi
                                                  : c.position == 1 ? &utf8
                                                                    : &unicode);
}

// The Unicode row's bytes contain zero bytes, so its QByteArray is built with an explicit length
// of six; without it the literal would end at the first zero.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DocumentKindTable,
    ::testing::Values(KindCase{DocumentKind::Ansi, "_AnsiDokument.txt", "_Ansi_TitelPositionen.txt",
                               "_Phrasen_Woerter_AnsiListe.txt", "Lesezeichen_Ansi_",
                               "ANSI-Dokument enthält keine Einträge:", "Sortierte ANSI-Liste von ",
                               1, QByteArray("A\xE4\x80"), 0},
                      KindCase{DocumentKind::Utf8, "_UTF8Dokument.txt", "_Utf8_TitelPositionen.txt",
                               "_Phrasen_Woerter_Utf8Liste.txt", "Lesezeichen_Utf8_",
                               "UTF8-Dokument enthält keine Einträge:", "Sortierte UTF8-Liste von ",
                               1, QByteArray("A\xC3\xA4\xE2\x82\xAC"), 1},
                      KindCase{DocumentKind::Unicode, "_UnicodeDokument.txt",
                               "_Unicode_TitelPositionen.txt", "_Phrasen_Woerter_UnicodeListe.txt",
                               "Lesezeichen_Unicode_", "Unicode-Dokument enthält keine Einträge:",
                               "Sortierte Unicode-Liste von ", 2,
                               QByteArray("A\0\xE4\0\xAC\x20", 6), 2}));

// Three flags kept per kind: the kind a caller has, by its order, and the flags of one kind.
struct FlagsCase {
  bool ansi, utf8, unicode;
  std::optional<DocumentKind> inOrder;    // ANSI, UTF-8, UTF-16
  std::optional<DocumentKind> utf8First;  // UTF-8, ANSI, UTF-16
};
// bool streams as 0 or 1, so a row prints as three digits such as 110.
void PrintTo(const FlagsCase& c, std::ostream* os) {
  *os << c.ansi << c.utf8 << c.unicode;
}
class KindFlags : public ::testing::TestWithParam<FlagsCase> {};
TEST_P(KindFlags, TheKindByTheCallersOrder) {
  const FlagsCase& c = GetParam();
  // The rows expect the first kind in the order whose flag is set, and no kind when none is.
  EXPECT_EQ(kindOf(c.ansi, c.utf8, c.unicode), c.inOrder);
  EXPECT_EQ(kindOf(c.ansi, c.utf8, c.unicode,
                   {DocumentKind::Utf8, DocumentKind::Ansi, DocumentKind::Unicode}),
            c.utf8First);
}
// The two-flag rows are where the order decides: ANSI with UTF-8 gives ANSI by default but UTF-8
// when it comes first, while UTF-8 with Unicode gives UTF-8 in both orders.
INSTANTIATE_TEST_SUITE_P(
    Flags, KindFlags,
    ::testing::Values(FlagsCase{false, false, false, std::nullopt, std::nullopt},
                      FlagsCase{true, false, false, DocumentKind::Ansi, DocumentKind::Ansi},
                      FlagsCase{false, false, true, DocumentKind::Unicode, DocumentKind::Unicode},
                      FlagsCase{true, true, false, DocumentKind::Ansi, DocumentKind::Utf8},
                      FlagsCase{false, true, true, DocumentKind::Utf8, DocumentKind::Utf8}));

TEST(KindFlags, OnlyTheKindIsSet) {
  for (const std::optional<DocumentKind> kind :
       {std::optional<DocumentKind>(), std::optional(DocumentKind::Ansi),
        std::optional(DocumentKind::Utf8), std::optional(DocumentKind::Unicode)}) {
    // All flags start true, so setOnlyKind must clear the other two and not only set one.
    bool ansi = true, utf8 = true, unicode = true;
    setOnlyKind(kind, ansi, utf8, unicode);
    EXPECT_EQ(kindOf(ansi, utf8, unicode), kind);
    // No kind leaves all three false; a kind leaves exactly one true.
    EXPECT_EQ(int(ansi) + int(utf8) + int(unicode), kind ? 1 : 0);
  }
}

}  // namespace
