#pragma once
// The rules of the new-database dialog and its notice window that need no window: the name
// filter, the drive test of the folder field, the texts, and the checks of the OK button.
#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>

namespace newdatabasedialog {

// The name field after a change: through the ANSI code page ("?" for what it lacks), without
// / \ * ? " < > | : ^. `removed` tells whether the message "Sie haben ungültige Zeichen
// eingegeben!" is due (the text was not empty and the result no longer contains it).
QString filterDatabaseName(const QString& text, bool* removed);
QString invalidNameMessage();

// The drive letter of a folder text whose first ":\" stands at the second place (in ANSI),
// else a null QChar.
QChar folderDriveLetter(const QString& folderText);
// The first character of the folder field, the drive letter the build and the list question
// take whatever follows it; a null QChar for an empty field.
QChar firstCharacter(const QString& folderText);
// "Das Laufwerk: "X" hat kein NTFS-Dateisystem! Varnik kann es deshalb nicht indizieren."
QString notNtfsMessage(QChar letter);
// The hint shown once per run when a folder on C: is chosen without administrator rights.
QString adminHintMessage();
// The list file's last write as the question shows it: the locale's short date, a blank and
// its long time without a time-zone name (a long time of the class library has none).
QString listTimeText(const QDateTime& localTime, const QLocale& locale);
// The question of the notice window whether the drive's existing list is built again.
QString listQuestionText(QChar letter, const QString& listTimeText);

// The longest name of one file that the host's file systems take, in bytes of UTF-8.
inline constexpr int LongestHostFileName = 255;
// Whether every file named after the database fits that limit, counted as the name reaches
// the disk; and the message of the OK button for a name that does not, with the number of
// plain letters the longest file leaves for the name.
bool nameFitsItsFiles(const QString& name);
int longestNameLength();
QString nameTooLongMessage();

// The checks of the OK button in their order; the messages of every refusal (empty when the
// dialog may close with OK). The check of an existing name (outside re-index mode) ends the
// checks.
struct NewDatabaseFields {
  QString name;
  QString folder;
  QString extensionText;
  bool reindexMode = false;
};
QStringList okButtonRefusals(const NewDatabaseFields& fields,
                             const std::function<bool(const QString&)>& folderExists,
                             const QStringList& existingDatabaseNames);
// Whether a database of the name exists among the names (without regard to case), and the box
// that refuses a new database of it.
bool databaseNameTaken(const QString& name, const QStringList& existingDatabaseNames);
QString nameTakenMessage();

}  // namespace newdatabasedialog

// The module-level state of the dialog's unit (ReindexMode, RunningAsAdmin and
// SelectedDatabaseName live in the main window's module state).
struct NewDatabaseDialogState {
  // Start the builder for this build: set by every completed folder choice and by OK in
  // re-index mode, cleared when the user keeps the existing list; kept between uses.
  bool RebuildDriveFileList = false;
  // The folder browser's root: "desktop" when empty; the pasted text after a paste.
  QString LastBrowseFolder;
  // The list file's last write shown in the question; kept when it cannot be read.
  QString ListTimeText;
  // The hint about administrator rights was shown (once per run).
  bool AdminHintShown = false;
};
NewDatabaseDialogState& newDatabaseDialogState();
