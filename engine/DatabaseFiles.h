#pragma once
// The names of every file the system keeps under a base folder: the files of one database in
// "Datenbank\", the search-word histories in "Datenbank\Suchwoerterlisten\", the passing files
// in "Datenbank\Temp\", and the few files beside the programs. Windows paths; the base folder
// ends in "\". Pure naming: nothing here touches a file.
#include <QString>
#include <QStringList>

#include "engine/DocumentKinds.h"

namespace databasefiles {

// The search-word histories: one per document kind, and the one of searches made while no
// document was shown in the pane.
enum class HistoryKind { Ansi, Utf8, Unicode, WithoutDocument };

// "Datenbank\", "Datenbank\Suchwoerterlisten\" and "Datenbank\Temp\" under the base folder.
QString databaseFolder(const QString& baseFolder);
QString historyFolder(const QString& baseFolder);
QString tempFolder(const QString& baseFolder);

// The files of one database, all named after it.
class DatabaseFiles {
 public:
  DatabaseFiles(const QString& baseFolder, const QString& databaseName)
      : baseFolder_(baseFolder), name_(databaseName) {}

  QString infoFile() const;                             // name.dat (defines the database)
  QString documentFile(DocumentKind kind) const;        // name_UTF8Dokument.txt ...
  QString titlePositionsFile(DocumentKind kind) const;  // name_Utf8_TitelPositionen.txt ...
  QString logFile() const;                              // name.log
  QString historyFile(HistoryKind kind) const;          // in Suchwoerterlisten
  QString sortedListFile(DocumentKind kind) const;      // name_Phrasen_Woerter_...Liste.txt
  QString documentPartFile(int partNumber) const;       // Temp: name_UTF8Dokument<n>.txt
  // Every file above that lasts beyond a build, in the order in which a deletion removes them.
  QStringList all() const;

 private:
  QString inDatabaseFolder(const char* ending) const;
  QString baseFolder_;
  QString name_;
};

// The names, without their folders, of every file the system makes from a database name: the
// lasting files above and the build's parts up to the largest one the join takes.
QStringList fileNamesOf(const QString& databaseName);

// The endings after the database name.
QString documentEnding(DocumentKind kind);
QString titlePositionsEnding(DocumentKind kind);
QString sortedListEnding(DocumentKind kind);
QString historyEnding(HistoryKind kind);

// The list of all files of one drive: Datenbank\Haupt_Dateinamen_Liste_Laufwerk_<letter>.txt.
QString driveFileListFile(const QString& baseFolder, QChar driveLetter);
// The list a build reads and the new-database dialog asks about: the control folder's in
// control mode, else the base folder's.
QString driveFileListToRead(const QString& baseFolder, const QString& controlFolder,
                            bool controlMode, QChar driveLetter);
// Result page n in Temp: "QX_Ergebnis.htm" for page 1, "QX_Ergebnis<n>.htm" from page 2 on.
QString resultPageFile(const QString& baseFolder, int pageNumber);
// pdftotext's output for the document of the given line of the information file: Temp\<n>.txt.
QString pdfTextFile(const QString& baseFolder, int lineIndex);
// The same passing files in another folder (Windows path ending in "\"): a build's own one.
QString pdfTextFileIn(const QString& folder, int lineIndex);
QString infoFileIn(const QString& folder, const QString& databaseName);
// The information file's ending, by which the database list finds the databases: ".dat".
QString infoFileEnding();
QString documentPartFileIn(const QString& folder, const QString& databaseName, int partNumber);
// A piece of a document cut for the sorted lists: Temp\SplitDokument<nnn>.txt (three digits
// at least).
QString splitPieceFile(const QString& baseFolder, int pieceNumber);
// "*.*" of the temp folder, the mask by which it is emptied.
QString tempFolderMask(const QString& baseFolder);
// Files beside the programs.
QString exclusionFile(const QString& baseFolder);     // AusnahmeIndizierung.txt
QString webAddressesFile(const QString& baseFolder);  // Adressen_Webseiten.txt
QString helpFile(const QString& baseFolder);          // Hilfe_Varnik_PDF.pdf
// The search text a sibling program hands over: Datenbank\Suchtext.txt of the control folder.
QString handOverFile(const QString& controlFolder);

}  // namespace databasefiles
