/*
 * Checks and texts of the new-database dialog that need no window. Names and folder texts first
 * pass through the ANSI code page and are then filtered or probed for a drive letter. The OK
 * button's checks collect refusal messages in a fixed order, and the name's length limit is
 * measured in UTF-8 bytes of the longest file the database would create. newDatabaseDialogState
 * returns one state object that lives for the whole run.
 */
#include "main/NewDatabaseDialogLogic.h"

#include <QFile>
#include <algorithm>

#include "common/KoridexOutputs.h"
#include "engine/DatabaseFiles.h"
#include "platform/classlib/ClassLib.h"
#include "platform/text/CodePage.h"

namespace newdatabasedialog {

QString filterDatabaseName(const QString& text, bool* removed) {
  QString result = platform::ansiToWide(platform::wideToAnsi(text));
  static const QString kInvalid = QStringLiteral("/\\*?\"<>|:^");
  // The filter runs after the code-page round trip, so a "?" put in for a missing character is
  // removed as well.
  result.removeIf([](QChar c) { return kInvalid.contains(c); });
  // For example, "ab:c" becomes "abc", which no longer contains the input, so the message is due;
  // text that only lost nothing stays equal and reports false.
  if (removed) *removed = !text.isEmpty() && !result.contains(text);
  return result;
}

QString invalidNameMessage() {
  return QStringLiteral("Sie haben ungültige Zeichen eingegeben!");
}

QChar folderDriveLetter(const QString& folderText) {
  const QString ansi = platform::ansiToWide(platform::wideToAnsi(folderText));
  // "D:\Daten" gives 'D'; "\\server\x" or "Daten" gives a null QChar.
  if (ansi.isEmpty() || ansi.indexOf(QStringLiteral(":\\")) != 1) return QChar();
  return ansi[0];
}

QChar firstCharacter(const QString& folderText) {
  return folderText.isEmpty() ? QChar() : folderText[0];
}

QString notNtfsMessage(QChar letter) {
  return QStringLiteral("Das Laufwerk: \"") + letter +
         QStringLiteral("\" hat kein NTFS-Dateisystem! Varnik kann es deshalb nicht indizieren.");
}

QString adminHintMessage() {
  return QStringLiteral(
             "Wenn Sie auf Laufwerk \"C:\\\" oder speziell in den Ordner \"C:\\Windows\", "
             "\"C:\\Program Files\" etc. \r\n") +
         QStringLiteral(
             "Dateien indizieren möchten, ist es besser wenn Sie Varnik mit "
             "Administratorberechtigung starten.\r\n") +
         QStringLiteral(
             "(Rechte Maustaste auf \"Varnik-pdf.exe\" und im Kontextmenü auf \"Als "
             "Administrator ausführen\" klicken.\r\n") +
         QStringLiteral("\r\n") + QString(39, u' ') +
         QStringLiteral("Sonst werden die Dateien nicht indiziert.");
}

QString listTimeText(const QDateTime& localTime, const QLocale& locale) {
  // The zone field ("t" to "tttt", outside quotes) goes with the blanks before it.
  const QString format = locale.timeFormat(QLocale::LongFormat);
  QString withoutZone;
  bool quoted = false;
  // Each apostrophe flips the quoted state, so a "t" inside quoted text is kept as text; for
  // example, "HH:mm:ss t" becomes "HH:mm:ss".
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == u'\'') quoted = !quoted;
    if (!quoted && c == u't') {
      // Plain, narrow no-break and no-break spaces before the zone field are all dropped with it.
      while (withoutZone.endsWith(u' ') || withoutZone.endsWith(QChar(0x202F)) ||
             withoutZone.endsWith(QChar(0xA0)))
        withoutZone.chop(1);
      continue;
    }
    withoutZone += c;
  }
  return locale.toString(localTime.date(), QLocale::ShortFormat) + u' ' +
         locale.toString(localTime.time(), withoutZone.trimmed());
}

QString listQuestionText(QChar letter, const QString& listTimeText) {
  return QStringLiteral("\r\nDie \"") + koridexoutputs::driveFileListFileName(QString(letter)) +
         QStringLiteral("\" ist schon vorhanden.\r\n\r\n\tSie wurde am: ") + listTimeText +
         QStringLiteral(" erstellt.\r\n\r\n\t\tSoll sie neu erstellt werden?\r\n\t\t") +
         QStringLiteral("--------------------------------------\r\n\r\n") +
         QStringLiteral(
             "  Das geht relativ schnell. Für 300.000 Dateien etwa 25 Sekunden.\r\n\r\n") +
         QStringLiteral(
             "             Test-PC:  Prozessor: Intel Core i5-7400 4 x 3.00 GHz\r\n\r\n") +
         QStringLiteral("Die Geschwindigkeit ist abhängig von der Leistungsfähigkeit des PC.");
}

namespace {

// The bytes of the longest file name the name gives on the host: the name passes the ANSI code
// page on its way and reaches the disk as the host's UTF-8.
qsizetype longestFileNameBytes(const QString& name) {
  qsizetype longest = 0;
  // Every file name of the database is measured as it reaches the disk, after the ANSI pass, in
  // UTF-8 bytes, so an umlaut counts two bytes.
  for (const QString& file : databasefiles::fileNamesOf(platform::throughAnsi(name)))
    longest = std::max(longest, QFile::encodeName(file).size());
  return longest;
}

}  // namespace

bool nameFitsItsFiles(const QString& name) {
  return longestFileNameBytes(name) <= LongestHostFileName;
}

int longestNameLength() {
  // An empty name gives the bytes the fixed parts of the longest file take, and the rest of the
  // 255 is left for the name; for example, fixed parts of 20 bytes leave 235.
  return int(LongestHostFileName - longestFileNameBytes(QString()));
}

QString nameTooLongMessage() {
  return QStringLiteral(
             "Dieser Name ist zu lang! Geben Sie einen kürzeren ein (höchstens %1 Zeichen, "
             "Umlaute und Sonderzeichen zählen doppelt oder dreifach)!")
      .arg(longestNameLength());
}

QStringList okButtonRefusals(const NewDatabaseFields& fields,
                             const std::function<bool(const QString&)>& folderExists,
                             const QStringList& existingDatabaseNames) {
  QStringList refusals;
  // The length check runs only for a name that is not empty, so the two name messages never come
  // together.
  if (fields.name.isEmpty())
    refusals.append(QStringLiteral("Sie haben keinen Namen für die Datenbank angegeben"));
  else if (!nameFitsItsFiles(fields.name))
    refusals.append(nameTooLongMessage());
  if (fields.folder.isEmpty()) refusals.append(QStringLiteral("Sie haben keinen Pfad angegeben"));
  // folderExists is called even for an empty field, so an empty folder can give two refusals.
  if (!folderExists(fields.folder))
    refusals.append(QStringLiteral("Der angegebene Ordner existiert nicht"));
  if (fields.extensionText.isEmpty())
    refusals.append(QStringLiteral("Sie haben keine Dateiendung angegeben"));
  // In re-index mode the name of an existing database is allowed.
  if (!fields.reindexMode && databaseNameTaken(fields.name, existingDatabaseNames))
    refusals.append(nameTakenMessage());
  return refusals;
}

bool databaseNameTaken(const QString& name, const QStringList& existingDatabaseNames) {
  // Both sides are lowered the same way, so "Daten" and "DATEN" count as one name.
  const QString wanted = platform::wideLowerCase(name);
  for (const QString& existing : existingDatabaseNames)
    if (platform::wideLowerCase(existing) == wanted) return true;
  return false;
}

QString nameTakenMessage() {
  return QStringLiteral("Dieser Name existiert schon! Geben Sie einen anderen ein!");
}

}  // namespace newdatabasedialog

NewDatabaseDialogState& newDatabaseDialogState() {
  // The function-local static is created on the first call and kept until the program ends, so the
  // flags survive between uses of the dialog.
  static NewDatabaseDialogState state;
  return state;
}
