#pragma once
// Choosing the files of a build from the drive file list, and the database information file
// that records the choice. No window: the build driver passes paths, texts and a message pump.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace fileselection {

// The five extension masks of a build.
using ExtensionMasks = std::array<QString, 5>;

// The words of the dialog's extension text (split at "*" and "."), at most five, each made "."
// plus the word, trimmed and lower-cased where it holds no "."; a mask not given is ".".
ExtensionMasks extensionMasksFromText(const QString& extensionText);
// The final form: a lone "." becomes empty, every other mask gets "*" in front ("*.pdf").
ExtensionMasks finishExtensionMasks(const ExtensionMasks& masks);

// The trimmed, non-empty lines of an IndexExclusionFile (any byte-order mark, else 1252);
// empty when no such file exists.
QStringList readIndexExclusionFile(const QString& fileName);

// "PFAD_UND_ENDUNGEN= " + the folder as Utf8ByteText + " " + the five final masks joined by
// blanks.
QString databaseHeaderLine(const QString& folderField, const ExtensionMasks& finishedMasks);

// Which drive file list the build reads: the base folder's outside control mode, the control
// folder's in it. `found` is false when neither file exists (the build then selects nothing and
// writes nothing); `path` is empty when only the list of the other mode exists.
struct DriveFileListChoice {
  bool found = false;
  QString path;
};
DriveFileListChoice chooseDriveFileList(const QString& baseListPath, const QString& controlListPath,
                                        bool controlMode);

// The walk over the lines of a drive file list (Utf8ByteText, full paths and same-folder lines):
// the entries (Utf8ByteText full paths) of the files whose extension matches a non-empty
// finished mask and whose folder contains the folder field's text (a drive letter in either
// case). `pump` is called after every line.
QStringList selectListedFiles(const QStringList& driveFileLines, const QString& folderField,
                              const ExtensionMasks& finishedMasks,
                              const std::function<void()>& pump = {});

// The extension key of a line: "*" and the lower-cased extension after the last "\" or ":"
// (dot included), "*" alone when there is none.
QString extensionKey(QStringView line);

// Writes the header line and the entries as the DatabaseInfoFile (65001, CR LF after every
// line). Throws platform::VclError when the file cannot be written; an older file then stays.
void writeDatabaseInfoFile(const QString& fileName, const QStringList& selectedFiles);

}  // namespace fileselection
