#pragma once
// The end of a build's conversion: the new document made whole in the build's own folder, then
// put in the database's place. The database's files are replaced only once the new document
// stands whole, each by one rename, so a build that fails or is killed before that leaves the
// older database exactly as it was.
#include <QList>
#include <QString>
#include <functional>

#include "engine/DatabaseFiles.h"
#include "engine/PdfConversion.h"

namespace builddriver {

// The document file of a build in its folder (Windows path ending in "\"): the flushed rest of
// the conversion and, after the join, the whole new document.
QString buildDocumentFile(const QString& buildFolder, const QString& databaseName);

// When parts were written, the flushed rest joins them as the last part, and the parts are
// joined into the build's document file; nothing outside the build's folder is touched.
// Throws platform::VclError when a part cannot be read or the document cannot be written.
void joinBuildDocument(ConversionState& conversion, const pdfconversion::ConversionFiles& files,
                       const QString& buildFolder,
                       const std::function<void(const QString&)>& showProgress);

// The build's log in its folder (Windows path ending in "\"), written there before the
// database's files are replaced, so that a disk without room for it stops the build while the
// older database stands.
QString buildLogFile(const QString& buildFolder, const QString& databaseName);

// The older database's document and information file as the build set them aside in its own
// folder when its files took their places. They stay there until the build's folder goes.
class OlderDatabaseFiles {
 public:
  // Puts each back in its place, in place of the build's file (a place that held none is left
  // empty; on a file system without links the build's file stays): the older database as it
  // was before the build, for a build that fails after the replacement. Throws
  // platform::VclError as replaceDatabaseFiles does.
  void putBack() const;

 private:
  friend OlderDatabaseFiles replaceDatabaseFiles(const pdfconversion::ConversionFiles& files,
                                                 const databasefiles::DatabaseFiles& database);
  struct SetAside {
    QString place;
    QString aside;  // a second name of the older file; empty when none could be made
    bool heldFile;  // whether the place held a file before the build's took it
  };
  QList<SetAside> files_;
};

// The build's document, then its information file, take the database's place, each by one
// rename, the older file kept under a second name in the build's folder first. Throws
// platform::VclError "Datei %s kann nicht erstellt werden" (the database's file) when one cannot be
// put in place; the database's files are then as they were.
OlderDatabaseFiles replaceDatabaseFiles(const pdfconversion::ConversionFiles& files,
                                        const databasefiles::DatabaseFiles& database);
// The log of the build's folder takes the database's place by one rename, the last step of a
// build; throws as replaceDatabaseFiles does.
void replaceLogFile(const QString& buildLog, const databasefiles::DatabaseFiles& database);

}  // namespace builddriver
