/*
 * Names a build's document and log files in its folder and moves finished files into the
 * database's place. Every move goes through putInPlace, which throws when it fails.
 * replaceDatabaseFiles returns an OlderDatabaseFiles record of the places it replaced. putBack
 * uses that record to restore the earlier files or delete the new ones.
 */
#include "main/BuildReplacement.h"

#include "engine/PartJoin.h"
#include "platform/classlib/ClassLib.h"
#include "platform/files/WinFiles.h"

namespace builddriver {

namespace {

void putInPlace(const QString& from, const QString& to) {
  if (!platform::MoveFileReplacing(from, to))
    throw platform::VclError(QStringLiteral("Datei %1 kann nicht erstellt werden").arg(to));
}

}  // namespace

QString buildDocumentFile(const QString& buildFolder, const QString& databaseName) {
  return buildFolder + databaseName +
         databasefiles::documentEnding(databasefiles::DocumentKind::Utf8);
}

QString buildLogFile(const QString& buildFolder, const QString& databaseName) {
  return buildFolder + databaseName + QStringLiteral(".log");
}

void joinBuildDocument(ConversionState& conversion, const pdfconversion::ConversionFiles& files,
                       const QString& buildFolder,
                       const std::function<void(const QString&)>& showProgress) {
  // Without a split there are no parts to join. Otherwise an existing whole document becomes the
  // next part before the join: counter 3 makes it part 4.
  if (!conversion.SplitHappened) return;
  if (platform::FileExists(files.documentFile)) {
    ++conversion.PartCounter;
    conversion.PartNumberText = QString::number(conversion.PartCounter);
    putInPlace(files.documentFile, files.documentPartFile(conversion.PartCounter));
  }
  JoinSplitDocuments(buildFolder, files.documentFile, showProgress);
}

OlderDatabaseFiles replaceDatabaseFiles(const pdfconversion::ConversionFiles& files,
                                        const databasefiles::DatabaseFiles& database) {
  // The build's document lies in its folder, which takes the older files beside it.
  const QString buildFolder = files.documentFile.left(files.documentFile.lastIndexOf(u'\\') + 1);
  OlderDatabaseFiles older;
  const std::pair<QString, QString> moves[] = {
      {files.documentFile, database.documentFile(databasefiles::DocumentKind::Utf8)},
      {files.databaseInfoFile, database.infoFile()}};
  try {
    for (const auto& [from, to] : moves) {
      // The older file keeps a second name in the build's folder, so that its own name changes
      // once, by the rename of the new file over it; a file system without links keeps none.
      OlderDatabaseFiles::SetAside entry{to, QString(), platform::FileExists(to)};
      if (entry.heldFile) {
        const QString aside =
            buildFolder + QStringLiteral("vorher.") + to.mid(to.lastIndexOf(u'\\') + 1);
        if (platform::CreateHardLinkW(aside, to)) entry.aside = aside;
      }
      putInPlace(from, to);
      // An entry is recorded only after its move succeeds, so putBack touches only places already
      // replaced.
      older.files_.append(entry);
    }
  } catch (...) {
    // The moves done so far are undone before the error is passed on.
    older.putBack();
    throw;
  }
  return older;
}

void OlderDatabaseFiles::putBack() const {
  for (const SetAside& entry : files_) {
    // An entry with an aside name gets the older file back. A place that held no file before has
    // the new one deleted. A held file without an aside keeps the new file.
    if (!entry.aside.isEmpty())
      putInPlace(entry.aside, entry.place);
    else if (!entry.heldFile)
      platform::DeleteFileW(entry.place);
  }
}

void replaceLogFile(const QString& buildLog, const databasefiles::DatabaseFiles& database) {
  putInPlace(buildLog, database.logFile());
}

}  // namespace builddriver
