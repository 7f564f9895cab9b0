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
  if (!conversion.SplitHappened) return;
  if (platform::FileExists(files.documentFile)) {
    ++conversion.PartCounter;
    conversion.PartNumberText = QString::number(conversion.PartCounter);
    putInPlace(files.documentFile, files.documentPartFile(conversion.PartCounter));
  }
  JoinSplitDocuments(buildFolder, files.documentFile, showProgress);
}

void replaceDatabaseFiles(const pdfconversion::ConversionFiles& files,
                          const databasefiles::DatabaseFiles& database) {
  putInPlace(files.documentFile, database.documentFile(databasefiles::DocumentKind::Utf8));
  putInPlace(files.databaseInfoFile, database.infoFile());
}

void replaceLogFile(const QString& buildLog, const databasefiles::DatabaseFiles& database) {
  putInPlace(buildLog, database.logFile());
}

}  // namespace builddriver
