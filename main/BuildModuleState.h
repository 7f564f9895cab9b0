#pragma once
// The build's share of the main window's module state: what the build driver, the selection
// and the conversion keep between the steps of one build. Only the main window reads it.
#include <QChar>
#include <QDateTime>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "engine/FileSelection.h"
#include "engine/PdfConversion.h"
#include "main/BuildDriverLogic.h"
#include "platform/files/FolderClaim.h"
#include "platform/files/NameClaim.h"

struct BuildModuleState {
  // The new-database dialog's fields as it was confirmed with OK: the database's name (Edit1),
  // the folder to index (Edit2) and the extension text (Edit3). Read once when the dialog
  // closes; the steps of the build take them from here.
  QString DatabaseName;
  QString SourceFolder;
  QString ExtensionText;
  // First character of the dialog's folder field: the drive list to read, the builder's drive.
  QChar DriveLetter;
  // The masks as the driver makes them (".pdf", "." for none); the selection finishes them.
  fileselection::ExtensionMasks ExtensionMasks;
  // GetTickCount when the build was confirmed; the elapsed time as the progress line shows it.
  uint32_t BuildStartTick = 0;
  QString ElapsedText;
  // Files selected by the walk over the drive file list (0 until then).
  int SelectedCount = 0;
  // The builder watch and the Defender note.
  builddriver::BuilderWatch Watch;
  int DefenderTicks = 0;
  // The list file's last write when the builder was started (invalid when there was none).
  QDateTime ListWriteTimeAtStart;
  // The lines of the drive file list as read.
  QStringList DriveFileLines;
  // The conversion's counters, parts and collected texts.
  ConversionState Conversion;
  // Whether this build started the builder (the close button is re-enabled at the end).
  bool BuilderStarted = false;
  // Whether the selection found a drive file list (otherwise nothing of this database exists).
  bool ListFound = false;
  // The build's passing files (pdftotext's texts, parts, the new information file) live in a
  // folder of its own in Temp, which the emptying of Temp by another instance leaves alone;
  // it goes when the build ends, whatever ends it.
  std::unique_ptr<platform::ClaimedFolder> BuildFolder;
  // The database's name, claimed from the dialog's OK until the build ends, so a second build
  // of it (another instance's) is refused at its start.
  std::unique_ptr<platform::NameClaim> DatabaseClaim;
  // No database of this name existed before the build: one that fails leaves nothing behind.
  bool NewDatabase = false;
};

BuildModuleState& buildModuleState();
