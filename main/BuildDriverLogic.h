#pragma once
// The build driver's rules that need no window: texts, the progress line, the builder watch.
#include <QDateTime>
#include <QString>
#include <cstdint>

#include "engine/PdfConversion.h"

// "h:m:s" without leading zeros (3725 seconds: "1:2:5").
QString SecondsToTimeText(int64_t seconds);
namespace builddriver {

// The files of one build's conversion, all of them passing ones in the build's folder (Windows
// path ending in "\"): pdftotext's texts, the parts, and the document and the information file
// until the document is complete and they take the database's place.
pdfconversion::ConversionFiles buildConversionFiles(const QString& baseFolder,
                                                    const QString& databaseName,
                                                    const QString& buildFolder);
// The name the build's folder in Temp begins with (the process number follows).
inline const char* const kBuildFolderPrefix = "Indizierung_";

// "Anzahl Dateien:     <count>     Zeit: <elapsed>" (count with the user's thousands separator).
QString progressLineText(int selectedCount, const QString& elapsedText);
// The title the builder's window carries while it works, without ":\".
QString builderWindowTitle(QChar driveLetter);

// The re-index road fills the dialog from the source text of the information file: split at
// the first "*.", the extension text from there on, the folder before it, trimmed.
struct SourcePathParts {
  QString folder;
  QString extensionText;
};
SourcePathParts splitSourcePath(const QString& sourceText);

// One poll of the builder watch, every 500 ms. The builder also counts as seen and gone once
// its list has been written since the start while its window is not found: a builder faster
// than the watch would otherwise never be seen.
struct BuilderWatch {
  int WatchTicks = 0;  // polls without the window; -1 after the time limit
  bool BuilderSeen = false;
  bool BuilderGone = false;
};
enum class WatchStep {
  WindowSeen,   // the window is there: caption emptied, nothing else
  Waiting,      // not there yet: the waiting caption
  BuilderDone,  // seen and gone: the selection and conversion follow
  TimeLimit,    // 120 polls without a window
  NoRights,     // the start with rights ended before the window came: nothing more will come
};
// What became of the builder's start with rights, from its process: still running (or never
// started as ours), or ended with pkexec's codes, 126 when the question was declined, 127 when
// no one could ask or the rights were refused.
enum class RightsAnswer { Pending, Declined, NotGranted };
RightsAnswer rightsAnswerOf(bool ended, uint32_t exitCode);
WatchStep pollBuilderWatch(BuilderWatch& watch, bool windowFound, bool listWrittenSinceStart,
                           RightsAnswer rights = RightsAnswer::Pending);

// Whether the list file has been written since the start: it exists now and its last write is
// not the one it had when the builder was started.
bool listWrittenSince(const QDateTime& lastWriteAtStart, const QDateTime& lastWriteNow);

// The time-limit texts.
QString timeLimitStatusText();
QString timeLimitMessage();
// The texts when the builder got no rights: the status, and the box for the answer.
QString noRightsStatusText();
QString noRightsMessage(RightsAnswer rights);
// Another build of the same database runs (in another instance of the program).
QString databaseBuildRunningMessage(const QString& databaseName);
// The box of a build stopped by a full disk: its text and its caption.
QString diskFullMessage();
QString diskFullCaption();

// The status when no drive file list was found: "Keine Hauptdatei-Liste von Laufwerk E:
// gefunden. Es wurde nichts indiziert.", the letter as the list's name carries it.
QString noDriveListStatusText(QChar driveLetter);

// "Fertig mit der Indizierung." or, after an abort or a write error, "Fertig mit der
// abgebrochenen Indizierung.".
QString finishedStatusText(bool aborted);

// "Datenbank wird neu erstellt." or, in re-index mode, "Datenbank wird aktualisiert.".
QString buildStatusText(bool reindexMode);

// One second of the Defender note: the main window's caption and status line before, and what
// they become; stopTimer when the note ends.
struct DefenderNoteView {
  QString caption;
  QString status;  // Label1
  bool stopTimer = false;
};
DefenderNoteView defenderNoteStep(int& defenderTicks, bool engineRunning, DefenderNoteView view,
                                  bool reindexMode);

}  // namespace builddriver
