/*
 * Checks the new-database dialog's rules without a window: how a typed name loses characters it
 * may not contain, how the folder field's drive letter shapes file names and message texts, how
 * the list question writes its time, and which refusals the OK button collects and in what order.
 * The long-name cases tie the name limit to the real file set from databasefiles. A name the
 * dialog accepts must therefore leave every one of its files within the host's 255 bytes.
 */
#include "main/NewDatabaseDialogLogic.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/DatabaseFiles.h"
#include "main/BuildDriverLogic.h"

using namespace newdatabasedialog;

// A row: its name (also the test's suffix), the typed text, the text after filtering, and whether
// the removal flag must be raised.
struct NameCase {
  const char* name;
  QString typed;
  QString result;
  bool message;
};
class NameFilter : public ::testing::TestWithParam<NameCase> {};
TEST_P(NameFilter, RemovesTheInvalidCharacters) {
  bool removed = false;
  EXPECT_EQ(filterDatabaseName(GetParam().typed, &removed), GetParam().result);
  EXPECT_EQ(removed, GetParam().message);
}
INSTANTIATE_TEST_SUITE_P(
    Table, NameFilter,
    ::testing::Values(NameCase{"Colon", "a:b", "ab", true},
                      NameCase{"Plain", u"Müller"_qs, u"Müller"_qs, false},
                      NameCase{"Empty", "", "", false},
                      NameCase{"OutsideTheCodePage", u"Akte\u03A9"_qs, "Akte", true},
                      NameCase{"EveryInvalidCharacter", "/\\*?\"<>|:^x", "x", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A letter counts only when it opens the text and a colon follows it, and it keeps its case. A
// network path, an empty field, or a letter later in the text gives a null character.
TEST(FolderField, DriveLetterAndTexts) {
  EXPECT_EQ(folderDriveLetter("D:\\Archiv"), u'D');
  EXPECT_EQ(folderDriveLetter("d:\\"), u'd');
  EXPECT_TRUE(folderDriveLetter("\\\\server\\x").isNull());
  EXPECT_TRUE(folderDriveLetter("").isNull());
  EXPECT_TRUE(folderDriveLetter("Archiv C:\\").isNull());
  EXPECT_EQ(notNtfsMessage(u'D'),
            "Das Laufwerk: \"D\" hat kein NTFS-Dateisystem! Varnik kann es deshalb nicht "
            "indizieren.");
  EXPECT_TRUE(adminHintMessage().endsWith(
      "\r\n\r\n                                       Sonst werden die Dateien nicht indiziert."));
  // The question names the drive's list file and inserts the time text exactly as it was passed
  // in.
  const QString question = listQuestionText(u'E', "15.12.2026 10:00:00");
  EXPECT_TRUE(question.startsWith(
      "\r\nDie \"Haupt_Dateinamen_Liste_Laufwerk_E.txt\" ist schon vorhanden.\r\n\r\n\tSie wurde "
      "am: 15.12.2026 10:00:00 erstellt.\r\n\r\n\t\tSoll sie neu erstellt werden?\r\n\t\t---"));
  EXPECT_TRUE(question.endsWith(u"abhängig von der Leistungsfähigkeit des PC."_qs));
}

// Every file named after a drive carries one form of the letter, whatever case the folder
// field holds it in; so do the texts that name such a file. The builder is still asked for
// the drive as typed.
struct DriveLetterCase {
  const char* name;
  QString folderField;
  QChar listLetter;
};
class DriveLetterForms : public ::testing::TestWithParam<DriveLetterCase> {};
// The list file, its question and the status text all use listLetter, the upper-case form. The
// builder's window title keeps the letter as it was typed.
TEST_P(DriveLetterForms, OneLetterForTheListAndItsTexts) {
  const QChar typed = GetParam().folderField[0];
  const QString listName = QStringLiteral("Haupt_Dateinamen_Liste_Laufwerk_") +
                           GetParam().listLetter + QStringLiteral(".txt");
  EXPECT_EQ(databasefiles::driveFileListFile("C:\\Varnik\\", typed),
            "C:\\Varnik\\Datenbank\\" + listName);
  EXPECT_TRUE(listQuestionText(typed, "1.1.2026 10:00:00")
                  .startsWith("\r\nDie \"" + listName + "\" ist schon vorhanden."));
  EXPECT_EQ(builddriver::noDriveListStatusText(typed),
            QStringLiteral("Keine Hauptdatei-Liste von Laufwerk ") + GetParam().listLetter +
                ": gefunden. Es wurde nichts indiziert.");
  EXPECT_EQ(builddriver::builderWindowTitle(typed),
            QStringLiteral("Koridex - von Laufwerk ") + typed);
}
// Lower-case "d", "e" and "z" become upper case. A network path's backslash is no letter and stays
// as it is.
INSTANTIATE_TEST_SUITE_P(Table, DriveLetterForms,
                         ::testing::Values(DriveLetterCase{"LowerD", "d:\\daten", u'D'},
                                           DriveLetterCase{"UpperE", "E:\\Akten", u'E'},
                                           DriveLetterCase{"LowerRoot", "e:\\", u'E'},
                                           DriveLetterCase{"LowerZ", "z:\\Archiv\\2024", u'Z'},
                                           DriveLetterCase{"UpperC", "C:\\", u'C'},
                                           // Not a letter: the name keeps the character.
                                           DriveLetterCase{"NoLetter", "\\\\server\\x", u'\\'}),
                         [](const auto& info) { return std::string(info.param.name); });

// The time of the list question: short date, blank, long time, and no time-zone name.
TEST(ListQuestion, TimeTextHasNoZoneName) {
  // 14:05:03 lies in the afternoon, so the German locale shows it as 14:05:03 and the American one
  // as 2:05:03 followed by PM. Both start with the locale's short date.
  const QDateTime written(QDate(2026, 3, 4), QTime(14, 5, 3));
  const QLocale german(QLocale::German, QLocale::Germany);
  EXPECT_EQ(listTimeText(written, german),
            german.toString(written.date(), QLocale::ShortFormat) + " 14:05:03");
  const QLocale american(QLocale::English, QLocale::UnitedStates);
  const QString text = listTimeText(written, american);
  EXPECT_TRUE(text.startsWith(american.toString(written.date(), QLocale::ShortFormat) + " 2:05:03"))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith("PM")) << text.toStdString();
}

// fields holds name, folder, file pattern and the reindex switch, in the order the rows fill them.
// folderExists is the answer of the folder check, and refusals are the expected messages in order.
struct OkCase {
  const char* name;
  NewDatabaseFields fields;
  bool folderExists;
  QStringList refusals;
};
class OkButton : public ::testing::TestWithParam<OkCase> {};
TEST_P(OkButton, ChecksInOrder) {
  // The folder check ignores the path it is given and returns the row's answer. The existing
  // databases are Akten and Bücher.
  EXPECT_EQ(
      okButtonRefusals(GetParam().fields, [&](const QString&) { return GetParam().folderExists; },
                       {"Akten", u"Bücher"_qs}),
      GetParam().refusals);
}
// An empty folder gives both the missing-path and the missing-folder refusal. A clash with an
// existing name is found in any case, so "BÜCHER" matches "Bücher". With the reindex switch set,
// an existing name passes.
INSTANTIATE_TEST_SUITE_P(
    Table, OkButton,
    ::testing::Values(
        OkCase{"Accepted", {"Neu", "E:\\", "*.pdf", false}, true, {}},
        OkCase{"EmptyFolderGivesTwo",
               {"Neu", "", "*.pdf", false},
               false,
               {"Sie haben keinen Pfad angegeben", "Der angegebene Ordner existiert nicht"}},
        OkCase{"Everything",
               {"", "", "", false},
               false,
               {u"Sie haben keinen Namen für die Datenbank angegeben"_qs,
                "Sie haben keinen Pfad angegeben", "Der angegebene Ordner existiert nicht",
                "Sie haben keine Dateiendung angegeben"}},
        OkCase{"ExistingNameInOtherCase",
               {u"BÜCHER"_qs, "E:\\", "*.pdf", false},
               true,
               {"Dieser Name existiert schon! Geben Sie einen anderen ein!"}},
        OkCase{"ExistingNameWhenReindexing", {"Akten", "E:\\", "*.pdf", true}, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Names at and around the longest the files allow, typed into the field: the field's filter
// first (a character outside the code page is removed), then the OK button's checks. The
// longest file, the history of searches without a document, adds 35 bytes; the host takes 255.
struct LongNameCase {
  const char* name;
  QString typed;
  bool reindexMode;
  bool refused;
};
// Prints only the case name, so a failing row is named.
std::ostream& operator<<(std::ostream& out, const LongNameCase& c) {
  return out << c.name;
}
class LongName : public ::testing::TestWithParam<LongNameCase> {};
TEST_P(LongName, IsRefusedWhenItsLongestFilePassesTheHostsLimit) {
  // Only the filtered name is needed here, so no removal flag is passed.
  const QString name = filterDatabaseName(GetParam().typed, nullptr);
  const QStringList refusals = okButtonRefusals({name, "E:\\", "*.pdf", GetParam().reindexMode},
                                                [](const QString&) { return true; }, {"Akten"});
  EXPECT_EQ(refusals, GetParam().refused ? QStringList{nameTooLongMessage()} : QStringList{});
  // What the dialog accepts fits on the disk, file by file.
  if (GetParam().refused) return;
  // Each file's name must stay within 255 bytes in UTF-8.
  for (const QString& file : databasefiles::fileNamesOf(name))
    EXPECT_LE(file.toUtf8().size(), 255) << file.toStdString();
}
// Bytes count, not letters. 220 ASCII letters are the limit, 110 umlauts of two bytes fill it, and
// 217 letters plus a three-byte euro sign reach 220. U+0081 takes two bytes, so 218 letters plus
// it also reach 220. Ω and 中 are filtered out first, which leaves 220 letters. Reindexing does not
// lift the limit.
INSTANTIATE_TEST_SUITE_P(
    Table, LongName,
    ::testing::Values(LongNameCase{"AsciiAtTheLimit", QString(220, u'a'), false, false},
                      LongNameCase{"AsciiOneOver", QString(221, u'a'), false, true},
                      LongNameCase{"TheDocumentFileNoLongerFits", QString(240, u'a'), false, true},
                      LongNameCase{"TheHistoryNoLongerFits", QString(225, u'a'), false, true},
                      LongNameCase{"UmlautsAtTheLimit", QString(110, u'ä'), false, false},
                      LongNameCase{"UmlautsOneOver", QString(110, u'ä') + u'a', false, true},
                      LongNameCase{"EuroSignAtTheLimit", QString(217, u'a') + u'€', false, false},
                      LongNameCase{"EuroSignOneOver", QString(218, u'a') + u'€', false, true},
                      LongNameCase{"UndefinedByteAtTheLimit", QString(218, u'a') + QChar(0x81),
                                   false, false},
                      LongNameCase{"OutsideTheCodePageIsRemovedFirst",
                                   QString(220, u'a') + u"Ω中"_qs, false, false},
                      LongNameCase{"ReindexingToo", QString(221, u'a'), true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LongName, TheMessageNamesTheLettersTheLongestFileLeaves) {
  // 220 is the host's 255 bytes less the 35 that the longest file adds to the name.
  EXPECT_EQ(longestNameLength(), 220);
  EXPECT_EQ(nameTooLongMessage(),
            u"Dieser Name ist zu lang! Geben Sie einen kürzeren ein (höchstens 220 Zeichen, "
            u"Umlaute und Sonderzeichen zählen doppelt oder dreifach)!"_qs);
  // Takes the longest UTF-8 file name the set gives for a 220-letter name, which must be exactly
  // 255 bytes.
  qsizetype longest = 0;
  for (const QString& file : databasefiles::fileNamesOf(QString(220, u'a')))
    longest = std::max(longest, file.toUtf8().size());
  EXPECT_EQ(longest, 255);
}
