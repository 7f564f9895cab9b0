#pragma once
// The end of a build's conversion: the new document made whole in the build's own folder, then
// put in the database's place. The database's files are replaced only once the new document
// stands whole, each by one rename, so a build that fails or is killed before that leaves the
// older database exactly as it was.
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

// The build's document, then its information file, take the database's place, each by one
// rename. Throws platform::VclError "Datei %s kann nicht erstellt werden" (the database's file)
// when one cannot be put in place; the files not yet renamed stay as they were.
void replaceDatabaseFiles(const pdfconversion::ConversionFiles& files,
                          const databasefiles::DatabaseFiles& database);
// The log of the build's folder takes the database's place by one rename, the last step of a
// build; throws as replaceDatabaseFiles does.
void replaceLogFile(const QString& buildLog, const databasefiles::DatabaseFiles& database);

}  // namespace builddriver
