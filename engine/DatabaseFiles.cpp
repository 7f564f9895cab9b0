/*
 * Builds the Windows path of each file the system keeps by joining a base folder, a fixed
 * subfolder, the database name and a fixed ending, without opening or testing anything. The three
 * folder helpers stack on koridexoutputs::databaseFolder. The per-kind endings come from the
 * DocumentKinds table. DatabaseFiles binds a base folder and a name so its members can pair them
 * with those endings. fileNamesOf reuses DatabaseFiles and documentPartFileIn with an empty folder
 * and then cuts the folders off, so it gives the same names as all() and the part files.
 */
#include "engine/DatabaseFiles.h"

#include "common/KoridexOutputs.h"
#include "engine/PartJoin.h"

namespace databasefiles {

QString databaseFolder(const QString& baseFolder) {
  return koridexoutputs::databaseFolder(baseFolder);
}
QString historyFolder(const QString& baseFolder) {
  // The result ends in a backslash, like the database folder it extends, so a name can be appended
  // directly.
  return databaseFolder(baseFolder) + QStringLiteral("Suchwoerterlisten\\");
}
QString tempFolder(const QString& baseFolder) {
  return databaseFolder(baseFolder) + QStringLiteral("Temp\\");
}

QString documentEnding(DocumentKind kind) {
  return QString::fromUtf8(propertiesOf(kind).documentEnding);
}

QString titlePositionsEnding(DocumentKind kind) {
  return QString::fromUtf8(propertiesOf(kind).titlePositionsEnding);
}

QString sortedListEnding(DocumentKind kind) {
  return QString::fromUtf8(propertiesOf(kind).sortedListEnding);
}

QString historyEnding(HistoryKind kind) {
  switch (kind) {
    case HistoryKind::Ansi:
      return QStringLiteral("_Ansi_Suchwoerterliste.txt");
    case HistoryKind::Utf8:
      return QStringLiteral("_Utf8_Suchwoerterliste.txt");
    case HistoryKind::Unicode:
      return QStringLiteral("_Unicode_Suchwoerterliste.txt");
    case HistoryKind::WithoutDocument:
      return QStringLiteral("_Gesamt_OhneDB_Suchwoerterliste.txt");
  }
  // Reached only for a value outside the four enumerators; the empty ending makes historyFile end
  // at the bare name.
  return {};
}

QString DatabaseFiles::inDatabaseFolder(const char* ending) const {
  // Only logFile goes through here, and its ending is taken as Latin-1 text.
  return databaseFolder(baseFolder_) + name_ + QLatin1String(ending);
}

QString DatabaseFiles::infoFile() const {
  return infoFileIn(databaseFolder(baseFolder_), name_);
}
QString DatabaseFiles::logFile() const {
  return inDatabaseFolder(".log");
}
QString DatabaseFiles::documentFile(DocumentKind kind) const {
  return databaseFolder(baseFolder_) + name_ + documentEnding(kind);
}
QString DatabaseFiles::titlePositionsFile(DocumentKind kind) const {
  return databaseFolder(baseFolder_) + name_ + titlePositionsEnding(kind);
}
QString DatabaseFiles::sortedListFile(DocumentKind kind) const {
  return databaseFolder(baseFolder_) + name_ + sortedListEnding(kind);
}
QString DatabaseFiles::historyFile(HistoryKind kind) const {
  // Histories lie one folder deeper, in Suchwoerterlisten, while the other lasting files lie in
  // the database folder itself.
  return historyFolder(baseFolder_) + name_ + historyEnding(kind);
}
QString DatabaseFiles::documentPartFile(int partNumber) const {
  // Parts lie in Temp: with name "X" and part 3 the path ends in "Temp\X_UTF8Dokument3.txt".
  return documentPartFileIn(tempFolder(baseFolder_), name_, partNumber);
}

QStringList DatabaseFiles::all() const {
  using enum DocumentKind;
  // The sorted lists come in the order ANSI, UTF-16, UTF-8, unlike the documents and title files.
  // documentPartFile is not listed.
  return {logFile(),
          infoFile(),
          documentFile(Ansi),
          documentFile(Utf8),
          documentFile(Unicode),
          titlePositionsFile(Ansi),
          titlePositionsFile(Utf8),
          titlePositionsFile(Unicode),
          sortedListFile(Ansi),
          sortedListFile(Unicode),
          sortedListFile(Utf8),
          historyFile(HistoryKind::Ansi),
          historyFile(HistoryKind::Utf8),
          historyFile(HistoryKind::Unicode),
          historyFile(HistoryKind::WithoutDocument)};
}

QStringList fileNamesOf(const QString& databaseName) {
  // The files in the database folder and in the history folder, and one part of each length.
  QStringList names;
  // Everything up to the last backslash is cut whatever folder text remains; a path without one
  // stays whole, since lastIndexOf gives -1 and mid(0) keeps all.
  for (const QString& path : DatabaseFiles(QString(), databaseName).all())
    names.append(path.mid(path.lastIndexOf(u'\\') + 1));
  // With name "X" the first part gives "X_UTF8Dokument1.txt", and the second gives the same with
  // the largest part number the join takes.
  for (int part : {1, partjoin::LargestDocumentPartNumber})
    names.append(documentPartFileIn(QString(), databaseName, part));
  return names;
}

QString driveFileListFile(const QString& baseFolder, QChar driveLetter) {
  return koridexoutputs::driveFileListFile(baseFolder, QString(driveLetter));
}

QString driveFileListToRead(const QString& baseFolder, const QString& controlFolder,
                            bool controlMode, QChar driveLetter) {
  // Picks the folder by mode only; unlike chooseDriveFileList it does not test whether the list
  // exists.
  return driveFileListFile(controlMode ? controlFolder : baseFolder, driveLetter);
}

QString resultPageFile(const QString& baseFolder, int pageNumber) {
  // Page 1, and also 0 or a negative number, gets no number: page 1 gives "QX_Ergebnis.htm", page
  // 3 "QX_Ergebnis3.htm".
  const QString number = pageNumber > 1 ? QString::number(pageNumber) : QString();
  return tempFolder(baseFolder) + QStringLiteral("QX_Ergebnis") + number + QStringLiteral(".htm");
}

QString pdfTextFile(const QString& baseFolder, int lineIndex) {
  return pdfTextFileIn(tempFolder(baseFolder), lineIndex);
}

QString pdfTextFileIn(const QString& folder, int lineIndex) {
  // The folder is expected to end in a backslash: index 12 gives "<folder>12.txt".
  return folder + QString::number(lineIndex) + QStringLiteral(".txt");
}

QString infoFileEnding() {
  return QStringLiteral(".dat");
}

QString infoFileIn(const QString& folder, const QString& databaseName) {
  return folder + databaseName + infoFileEnding();
}

QString documentPartFileIn(const QString& folder, const QString& databaseName, int partNumber) {
  return folder + databaseName + QStringLiteral("_UTF8Dokument") + QString::number(partNumber) +
         QStringLiteral(".txt");
}

QString splitPieceFile(const QString& baseFolder, int pieceNumber) {
  // Zero-padded to three digits, with wider numbers kept whole: piece 7 gives
  // "SplitDokument007.txt", piece 1234 "SplitDokument1234.txt".
  return tempFolder(baseFolder) + QStringLiteral("SplitDokument") +
         QStringLiteral("%1").arg(pieceNumber, 3, 10, QLatin1Char('0')) + QStringLiteral(".txt");
}

QString tempFolderMask(const QString& baseFolder) {
  return tempFolder(baseFolder) + QStringLiteral("*.*");
}

QString exclusionFile(const QString& baseFolder) {
  // These three files lie directly in the base folder, not under the database folder.
  return baseFolder + QStringLiteral("AusnahmeIndizierung.txt");
}
QString webAddressesFile(const QString& baseFolder) {
  return baseFolder + QStringLiteral("Adressen_Webseiten.txt");
}
QString helpFile(const QString& baseFolder) {
  return baseFolder + QStringLiteral("Hilfe_Varnik_PDF.pdf");
}
QString handOverFile(const QString& controlFolder) {
  return databaseFolder(controlFolder) + QStringLiteral("Suchtext.txt");
}

}  // namespace databasefiles
