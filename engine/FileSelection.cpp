/*
 * Turns a folder field and extension text into the list of selected files. The extension text
 * becomes five masks. A drive's file list is filtered by extension and folder, and the selection
 * is written as the information file. In the drive list a line beginning with a quote and a space
 * names a file in the previous line's folder, so selectListedFiles carries the folder from line to
 * line.
 */
#include "engine/FileSelection.h"

#include <QRegularExpression>
#include <algorithm>

#include "common/ProgramMeeting.h"
#include "common/Utf8ByteText.h"
#include "common/WriteToStream.h"
#include "platform/classlib/ControlLists.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"

namespace fileselection {

namespace {

const QString kHeaderKey = QStringLiteral("PFAD_UND_ENDUNGEN= ");

// Where the folder part of a path ends: after the last "\" or ":" (0 when there is none).
qsizetype nameStart(QStringView path) {
  // Each lastIndexOf gives -1 when its character is absent, so a bare name yields 0.
  return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u':')) + 1;
}

bool isSameFolderLine(QStringView line) {
  return line.size() >= 2 && line[0] == u'"' && line[1] == u' ';
}

bool isDrivePath(QStringView path) {
  return path.size() >= 2 && path[1] == u':';
}

// The folder field's text occurs in the list's folder. Drive letters compare without regard
// to case: "e:\Akten" also takes what a list holds under "E:\Akten\".
bool folderHolds(QStringView listFolder, QStringView folderField) {
  // The substring test is case-sensitive; only the drive letter gets the looser second test.
  if (listFolder.contains(folderField)) return true;
  return isDrivePath(folderField) && isDrivePath(listFolder) &&
         programmeeting::driveFileLetter(listFolder[0]) ==
             programmeeting::driveFileLetter(folderField[0]) &&
         listFolder.mid(1).startsWith(folderField.mid(1));
}

}  // namespace

ExtensionMasks extensionMasksFromText(const QString& extensionText) {
  ExtensionMasks masks;
  // Splitting on both "*" and "." drops those signs: "*.PDF *.txt" gives the words "PDF " and
  // "txt".
  const QStringList words =
      platform::wideTrim(extensionText)
          .split(QRegularExpression(QStringLiteral("[*.]")), Qt::SkipEmptyParts);
  for (int k = 0; k < 5; ++k) {
    const QString word = k < words.size() ? words[k] : QString();
    // Each word becomes a dot plus the word, trimmed and lower-cased, and a missing word gives a
    // dot alone: the example yields ".pdf", ".txt" and three lone dots.
    masks[k] =
        word.contains(u'.') ? word : platform::wideLowerCase(platform::wideTrim(u'.' + word));
  }
  return masks;
}

ExtensionMasks finishExtensionMasks(const ExtensionMasks& masks) {
  ExtensionMasks finished;
  for (size_t k = 0; k < masks.size(); ++k)
    finished[k] = masks[k].size() == 1 ? QString() : u'*' + masks[k];
  return finished;
}

QStringList readIndexExclusionFile(const QString& fileName) {
  QStringList prefixes;
  // A missing file gives no prefixes; blank lines are dropped and the others trimmed.
  if (!platform::FileExists(fileName)) return prefixes;
  for (const QString& line : platform::LoadControlLines(fileName)) {
    const QString trimmed = platform::wideTrim(line);
    if (!trimmed.isEmpty()) prefixes.append(trimmed);
  }
  return prefixes;
}

QString databaseHeaderLine(const QString& folderField, const ExtensionMasks& finishedMasks) {
  QString line = kHeaderKey + makeUtf8ByteText(folderField) + u' ';
  for (size_t k = 0; k < finishedMasks.size(); ++k) {
    // Empty masks still get their separating space, so "*.pdf", "*.txt" and three empty slots end
    // the line in "*.pdf *.txt" and three spaces.
    if (k > 0) line += u' ';
    line += finishedMasks[k];
  }
  return line;
}

DriveFileListChoice chooseDriveFileList(const QString& baseListPath, const QString& controlListPath,
                                        bool controlMode) {
  DriveFileListChoice choice;
  const bool inBase = platform::FileExists(baseListPath);
  const bool inControl = !controlListPath.isEmpty() && platform::FileExists(controlListPath);
  // found reports a list in either folder, but path is taken only from the current mode's folder,
  // so found can be true with an empty path.
  choice.found = inBase || inControl;
  if (inBase && !controlMode) choice.path = baseListPath;
  if (inControl && controlMode) choice.path = controlListPath;
  return choice;
}

QString extensionKey(QStringView line) {
  const qsizetype dot = line.lastIndexOf(u'.');
  // No dot, or a dot inside the folder part, gives "*": "E:\a.b\Akte" yields "*", while
  // "E:\x\Bericht.PDF" yields "*.pdf".
  if (dot < nameStart(line)) return QStringLiteral("*");
  return u'*' + platform::wideLowerCase(line.mid(dot));
}

QStringList selectListedFiles(const QStringList& driveFileLines, const QString& folderField,
                              const ExtensionMasks& finishedMasks,
                              const std::function<void()>& pump) {
  QStringList entries;
  QString folder;    // decoded text
  QString fileName;  // Utf8ByteText
  for (const QString& line : driveFileLines) {
    const bool sameFolder = isSameFolderLine(line);
    if (!sameFolder) {
      // Only a line with its own folder resets the folder; same-folder lines reuse the last one.
      const qsizetype cut = nameStart(line);
      folder = decodeUtf8ByteText(line.left(cut));
      fileName = line.mid(cut);
    }
    const QString key = extensionKey(line);
    bool matches = false;
    // Empty masks never match, so unused slots select nothing.
    for (const QString& mask : finishedMasks) matches = matches || (!mask.isEmpty() && key == mask);
    // A same-folder line gives its text after the two-character quote marker as the file name.
    if (matches && folderHolds(folder, folderField)) {
      // The folder goes back through the decoding once more, as the entry is built from the
      // decoded folder.
      entries.append(makeUtf8ByteText(folder) + (sameFolder ? line.mid(2) : fileName));
    }
    // The pump runs after every line, whether it matched or not.
    if (pump) pump();
  }
  return entries;
}

void writeDatabaseInfoFile(const QString& fileName, const QStringList& selectedFiles) {
  // 65001 is the UTF-8 code page; the lines are joined with CR LF.
  WriteToStream(platform::linesWithCrLf(selectedFiles), fileName, 65001);
}

}  // namespace fileselection
