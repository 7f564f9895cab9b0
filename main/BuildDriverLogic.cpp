/*
 * Holds the build driver's window-free pieces: the German status and message texts, the progress
 * line, the conversion's file names in the build folder, and the split of a source path. It also
 * holds two per-tick steps. pollBuilderWatch advances a BuilderWatch that the caller keeps between
 * polls and says what follows. defenderNoteStep advances a tick counter and a caption and status
 * pair once per second. Both need the same state object handed in on every call, in order.
 */
#include "main/BuildDriverLogic.h"

#include "common/KoridexOutputs.h"
#include "engine/DatabaseFiles.h"
#include "main/BuildReplacement.h"
#include "platform/classlib/ClassLib.h"
#include "platform/text/CodePage.h"

QString SecondsToTimeText(int64_t seconds) {
  const int64_t hours = seconds / 3600;
  // Nothing is padded, so 3605 seconds reads "1:0:5".
  const int64_t minutes = (seconds - 3600 * hours) / 60;
  const int64_t rest = seconds - 3600 * hours - 60 * minutes;
  return QString::number(hours) + u':' + QString::number(minutes) + u':' + QString::number(rest);
}

namespace builddriver {

pdfconversion::ConversionFiles buildConversionFiles(const QString& baseFolder,
                                                    const QString& databaseName,
                                                    const QString& buildFolder) {
  pdfconversion::ConversionFiles conversion;
  conversion.pdftotextProgram = baseFolder + QStringLiteral("pdftotext.exe");
  conversion.databaseInfoFile = databasefiles::infoFileIn(buildFolder, databaseName);
  // The document is made in the build's folder; it takes the database's place once whole.
  conversion.documentFile = buildDocumentFile(buildFolder, databaseName);
  // The lambdas capture folder and name by value, so the returned files outlive the arguments;
  // each call supplies the part or text number.
  conversion.documentPartFile = [buildFolder, databaseName](int n) {
    return databasefiles::documentPartFileIn(buildFolder, databaseName, n);
  };
  conversion.pdfTextFile = [buildFolder](int n) {
    return databasefiles::pdfTextFileIn(buildFolder, n);
  };
  return conversion;
}

QString progressLineText(int selectedCount, const QString& elapsedText) {
  return QStringLiteral("Anzahl Dateien:     ") + platform::formatThousands(selectedCount) +
         QStringLiteral("     Zeit: ") + elapsedText;
}

QString builderWindowTitle(QChar driveLetter) {
  return koridexoutputs::BuilderCaptionPrefix + driveLetter;
}

QString noDriveListStatusText(QChar driveLetter) {
  return QStringLiteral("Keine Hauptdatei-Liste von Laufwerk ") +
         koridexoutputs::driveFileLetter(driveLetter) +
         QStringLiteral(": gefunden. Es wurde nichts indiziert.");
}

QString finishedStatusText(bool aborted) {
  return aborted ? QStringLiteral("Fertig mit der abgebrochenen Indizierung.")
                 : QStringLiteral("Fertig mit der Indizierung.");
}

SourcePathParts splitSourcePath(const QString& sourceText) {
  SourcePathParts parts;
  // Only the first "*." splits: "C:\Docs *.pdf *.txt" gives the folder "C:\Docs" and the extension
  // text "*.pdf *.txt". Without "*." the whole text is the folder.
  const qsizetype at = sourceText.indexOf(QStringLiteral("*."));
  if (at < 0) {
    parts.folder = platform::wideTrim(sourceText);
    return parts;
  }
  parts.extensionText = sourceText.mid(at);
  parts.folder = platform::wideTrim(sourceText.left(at));
  return parts;
}

RightsAnswer rightsAnswerOf(bool ended, uint32_t exitCode) {
  // A running process is Pending whatever exitCode holds; any code other than 126 and 127 is
  // Pending too.
  if (!ended) return RightsAnswer::Pending;
  if (exitCode == 126) return RightsAnswer::Declined;
  if (exitCode == 127) return RightsAnswer::NotGranted;
  return RightsAnswer::Pending;  // the builder's own end: the watch decides
}

WatchStep pollBuilderWatch(BuilderWatch& watch, bool windowFound, bool listWrittenSinceStart,
                           RightsAnswer rights) {
  // A window seen before the list is written marks the builder seen. After the list is written, a
  // window still there only reports WindowSeen. The first poll without it returns BuilderDone.
  if (windowFound && !listWrittenSinceStart) {
    watch.BuilderSeen = true;
    return WatchStep::WindowSeen;
  }
  if (windowFound) return WatchStep::WindowSeen;  // list written, window still closing
  // A list written while no window was ever found counts as seen, so this same poll returns
  // BuilderDone.
  if (listWrittenSinceStart) watch.BuilderSeen = true;
  if (watch.BuilderSeen) {
    watch.BuilderGone = true;
    watch.WatchTicks = 0;
    return WatchStep::BuilderDone;
  }
  // Ticks count only polls with neither window nor new list. Rights are checked before the limit,
  // so an ended rights start wins on the same poll.
  ++watch.WatchTicks;
  if (rights != RightsAnswer::Pending) {
    watch.WatchTicks = -1;
    return WatchStep::NoRights;
  }
  // At one poll per 500 ms, 120 ticks is about 60 seconds. A tick count of -1 marks a watch that
  // ended without the builder.
  if (watch.WatchTicks >= 120) {
    watch.WatchTicks = -1;
    return WatchStep::TimeLimit;
  }
  return WatchStep::Waiting;
}

bool listWrittenSince(const QDateTime& lastWriteAtStart, const QDateTime& lastWriteNow) {
  // A missing list is never written. A list absent at the start counts once it exists, and any
  // differing time counts, even an earlier one.
  if (!lastWriteNow.isValid()) return false;
  return !lastWriteAtStart.isValid() || lastWriteNow != lastWriteAtStart;
}

QString timeLimitStatusText() {
  return QStringLiteral(
      "\"Koridex.exe\" wurde abgebrochen, Vorgabezeit überschritten oder noch nicht mit \"JA\" "
      "bestätigt!");
}

QString timeLimitMessage() {
  return QStringLiteral(
      "Die Vorgabezeit ist überschritten! Sie hätten in der Taskleiste von Windows auf das "
      "blinkende Symbol mit dem Namen \"Koridex.exe\" klicken müssen. Wenn noch nicht "
      "geschehen, dann klicken Sie nun darauf und wählen Sie \"Nein\" aus, denn das aktuelle "
      "Indizieren ist leider gescheitert!");
}

QString noRightsStatusText() {
  return QStringLiteral(
      "\"Koridex.exe\" hat keine Adminrechte erhalten und wurde nicht gestartet!");
}

QString noRightsMessage(RightsAnswer rights) {
  if (rights == RightsAnswer::Declined)
    return QStringLiteral(
        "Die Abfrage der Adminrechte für \"Koridex.exe\" wurde abgelehnt. Das aktuelle "
        "Indizieren ist gescheitert!");
  return QStringLiteral(
      "\"Koridex.exe\" hat keine Adminrechte erhalten: Kein Programm konnte nach dem Passwort "
      "fragen, oder die Rechte wurden verweigert. Das aktuelle Indizieren ist gescheitert!");
}

QString databaseBuildRunningMessage(const QString& databaseName) {
  return QStringLiteral("Die Datenbank \"") + databaseName +
         QStringLiteral(
             "\" wird gerade von einem anderen Fenster von Varnik-PDF erstellt oder "
             "aktualisiert. Warten Sie, bis diese Indizierung fertig ist, und starten "
             "Sie dann erneut.");
}

QString diskFullMessage() {
  return QStringLiteral(
      "Auf dem Datenträger der Datenbank ist kein Platz mehr frei! Das aktuelle Indizieren ist "
      "gescheitert, die Datenbank bleibt, wie sie vorher war. Schaffen Sie Platz auf dem "
      "Datenträger und starten Sie das Indizieren dann erneut.");
}

QString diskFullCaption() {
  return QStringLiteral("Datenträger voll");
}

QString buildStatusText(bool reindexMode) {
  return reindexMode ? QStringLiteral("Datenbank wird aktualisiert.")
                     : QStringLiteral("Datenbank wird neu erstellt.");
}

DefenderNoteView defenderNoteStep(int& defenderTicks, bool engineRunning, DefenderNoteView view,
                                  bool reindexMode) {
  // stopTimer is cleared first, so it is true only in the call that ends the note.
  view.stopTimer = false;
  // While the engine is not running, the caption shows "-" and the counter does not move.
  if (!engineRunning) {
    view.caption = QStringLiteral("-");
    return view;
  }
  ++defenderTicks;
  // The note ends on the fifth tick or when the status holds the plain finished text. The counter
  // returns to 0, the caption empties, and the status becomes the build text unless it is the
  // finished text.
  if (defenderTicks >= 5 || view.status.contains(QStringLiteral("Fertig mit der Indizierung."))) {
    view.stopTimer = true;
    defenderTicks = 0;
    view.caption.clear();
    if (!view.status.contains(QStringLiteral("Fertig mit der Indizierung")))
      view.status = buildStatusText(reindexMode);
  }
  // On ticks 2 to 4, a non-empty caption without "-Datei:" is replaced by the patience note. When
  // the note ends, the emptied caption and the zeroed counter keep it from being set again.
  if (defenderTicks >= 2 && !view.caption.isEmpty() &&
      !view.caption.contains(QStringLiteral("-Datei:"))) {
    view.caption = QStringLiteral("Bitte Geduld! Windows Defender überprüft gerade Varnik.");
    view.status = buildStatusText(reindexMode) +
                  QStringLiteral(" Bitte Geduld! Windows Defender überprüft gerade Varnik.");
  }
  return view;
}

}  // namespace builddriver
