// The names of the database files, each row one file as the system writes and reads it.
#include "engine/DatabaseFiles.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <ostream>

using namespace databasefiles;

namespace {

// The base folder ends in a backslash; the expected names below append their folder and file
// directly to it.
const QString kBase = QStringLiteral("D:\\Programme\\Varnik\\");
// A database name with a space, which must appear unchanged in every file name.
const DatabaseFiles kAkten(kBase, QStringLiteral("Akten 2024"));

struct NameCase {
  const char* what;
  // A std::function, so each name is computed when its test runs and not when the parameter list
  // is built.
  std::function<QString()> name;
  QString expected;
};
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.what;
}

class DatabaseFileName : public ::testing::TestWithParam<NameCase> {};

// QString comparison is exact, so a wrong separator or a letter in the wrong case fails the row.
TEST_P(DatabaseFileName, IsTheNameTheSystemUses) {
  EXPECT_EQ(GetParam().name(), GetParam().expected);
}

// Three folders below the base: the database folder, its Temp folder and the search-word history
// folder.
const QString kFolder = kBase + "Datenbank\\";
const QString kTemp = kBase + "Datenbank\\Temp\\";
const QString kHistory = kBase + "Datenbank\\Suchwoerterlisten\\";

// The kind is spelled differently per file: "UTF8Dokument" but "Utf8_TitelPositionen". Parts go to
// Temp under the UTF-8 document name with their number appended. Result page 1 has no number,
// while 2 and 11 carry theirs. Split pieces are padded to three digits, so 1 gives 001 and 1234
// keeps all four. handOverFile builds on the folder it is given, not on the base.
INSTANTIATE_TEST_SUITE_P(
    Files, DatabaseFileName,
    ::testing::Values(
        NameCase{"info", [] { return kAkten.infoFile(); }, kFolder + "Akten 2024.dat"},
        NameCase{"log", [] { return kAkten.logFile(); }, kFolder + "Akten 2024.log"},
        NameCase{"utf8 document", [] { return kAkten.documentFile(DocumentKind::Utf8); },
                 kFolder + "Akten 2024_UTF8Dokument.txt"},
        NameCase{"ansi document", [] { return kAkten.documentFile(DocumentKind::Ansi); },
                 kFolder + "Akten 2024_AnsiDokument.txt"},
        NameCase{"unicode document", [] { return kAkten.documentFile(DocumentKind::Unicode); },
                 kFolder + "Akten 2024_UnicodeDokument.txt"},
        NameCase{"utf8 titles", [] { return kAkten.titlePositionsFile(DocumentKind::Utf8); },
                 kFolder + "Akten 2024_Utf8_TitelPositionen.txt"},
        NameCase{"ansi titles", [] { return kAkten.titlePositionsFile(DocumentKind::Ansi); },
                 kFolder + "Akten 2024_Ansi_TitelPositionen.txt"},
        NameCase{"unicode titles", [] { return kAkten.titlePositionsFile(DocumentKind::Unicode); },
                 kFolder + "Akten 2024_Unicode_TitelPositionen.txt"},
        NameCase{"utf8 sorted list", [] { return kAkten.sortedListFile(DocumentKind::Utf8); },
                 kFolder + "Akten 2024_Phrasen_Woerter_Utf8Liste.txt"},
        NameCase{"ansi sorted list", [] { return kAkten.sortedListFile(DocumentKind::Ansi); },
                 kFolder + "Akten 2024_Phrasen_Woerter_AnsiListe.txt"},
        NameCase{"unicode sorted list", [] { return kAkten.sortedListFile(DocumentKind::Unicode); },
                 kFolder + "Akten 2024_Phrasen_Woerter_UnicodeListe.txt"},
        NameCase{"history ansi", [] { return kAkten.historyFile(HistoryKind::Ansi); },
                 kHistory + "Akten 2024_Ansi_Suchwoerterliste.txt"},
        NameCase{"history utf8", [] { return kAkten.historyFile(HistoryKind::Utf8); },
                 kHistory + "Akten 2024_Utf8_Suchwoerterliste.txt"},
        NameCase{"history unicode", [] { return kAkten.historyFile(HistoryKind::Unicode); },
                 kHistory + "Akten 2024_Unicode_Suchwoerterliste.txt"},
        NameCase{"history without document",
                 [] { return kAkten.historyFile(HistoryKind::WithoutDocument); },
                 kHistory + "Akten 2024_Gesamt_OhneDB_Suchwoerterliste.txt"},
        NameCase{"part 1", [] { return kAkten.documentPartFile(1); },
                 kTemp + "Akten 2024_UTF8Dokument1.txt"},
        NameCase{"part 12", [] { return kAkten.documentPartFile(12); },
                 kTemp + "Akten 2024_UTF8Dokument12.txt"},
        NameCase{"drive list", [] { return driveFileListFile(kBase, QChar('E')); },
                 kFolder + "Haupt_Dateinamen_Liste_Laufwerk_E.txt"},
        NameCase{"first page has no number", [] { return resultPageFile(kBase, 1); },
                 kTemp + "QX_Ergebnis.htm"},
        NameCase{"second page", [] { return resultPageFile(kBase, 2); },
                 kTemp + "QX_Ergebnis2.htm"},
        NameCase{"page 11", [] { return resultPageFile(kBase, 11); }, kTemp + "QX_Ergebnis11.htm"},
        NameCase{"pdftotext output", [] { return pdfTextFile(kBase, 7); }, kTemp + "7.txt"},
        NameCase{"piece 1 has three digits", [] { return splitPieceFile(kBase, 1); },
                 kTemp + "SplitDokument001.txt"},
        NameCase{"piece 1234 keeps all digits", [] { return splitPieceFile(kBase, 1234); },
                 kTemp + "SplitDokument1234.txt"},
        NameCase{"temp mask", [] { return tempFolderMask(kBase); }, kTemp + "*.*"},
        NameCase{"exclusions", [] { return exclusionFile(kBase); },
                 kBase + "AusnahmeIndizierung.txt"},
        NameCase{"web addresses", [] { return webAddressesFile(kBase); },
                 kBase + "Adressen_Webseiten.txt"},
        NameCase{"help", [] { return helpFile(kBase); }, kBase + "Hilfe_Varnik_PDF.pdf"},
        NameCase{"hand-over in the control folder",
                 [] { return handOverFile(QStringLiteral("E:\\Kontrolle\\")); },
                 QStringLiteral("E:\\Kontrolle\\Datenbank\\Suchtext.txt")}));

// The 15 are the info and log files, three document files, three title files, three sorted lists
// and four history files; document parts are not among them.
TEST(DatabaseFiles, AllAreTheFifteenInDeletionOrder) {
  const QStringList all = kAkten.all();
  ASSERT_EQ(all.size(), 15);
  // The log comes first and the info file second; index 10 is the UTF-8 sorted list, and the last
  // is the history without document.
  EXPECT_EQ(all.first(), kFolder + "Akten 2024.log");
  EXPECT_EQ(all.at(1), kFolder + "Akten 2024.dat");
  EXPECT_EQ(all.at(10), kFolder + "Akten 2024_Phrasen_Woerter_Utf8Liste.txt");
  EXPECT_EQ(all.last(), kHistory + "Akten 2024_Gesamt_OhneDB_Suchwoerterliste.txt");
  // A set drops duplicates, so a size of 15 means every name is distinct.
  EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 15);  // no file named twice
}

}  // namespace
