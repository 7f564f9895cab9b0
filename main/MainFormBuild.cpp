// The build driver of the main window: a new database or a re-index, the builder's start and
// watch, the selection and conversion, and the completion.
#include <QLocale>

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "app/SearchWindowServices.h"
#include "common/MachPause.h"
#include "engine/DatabaseFiles.h"
#include "engine/FileSelection.h"
#include "engine/PartJoin.h"
#include "engine/PdfConversion.h"
#include "engine/ReadDatabaseSourcePath.h"
#include "main/BuildDriverLogic.h"
#include "main/BuildModuleState.h"
#include "main/BuildReplacement.h"
#include "main/ConversionReports.h"
#include "main/MainForm.h"
#include "main/NewDatabaseDialogLogic.h"
#include "main/OKBottomDlg.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/GuardedEvents.h"
#include "platform/classlib/MessageBoxes.h"
#include "platform/classlib/MessagePump.h"
#include "platform/classlib/WideStringList.h"
#include "platform/files/FolderClaim.h"
#include "platform/files/NameClaim.h"
#include "platform/files/WinFiles.h"
#include "platform/processes/Security.h"
#include "platform/processes/Shell.h"
#include "platform/text/CodePage.h"
#include "platform/x11/X11Windows.h"

using namespace builddriver;
using namespace fileselection;
using namespace partjoin;
using namespace pdfconversion;

namespace {

// What the conversion tells the main window and asks of it.
class MainWindowConversionHost : public conversionreports::ShownConversionReports {
 public:
  explicit MainWindowConversionHost(TMainForm_QX_PDF& window) : window_(window) {}
  void showProgress(const QString& text) override { window_.setCaption(text); }
  bool abortRequested() override { return mainModuleState().AbortRequested; }
  void clearTitlePositions() override {
    if (mainModuleState().TitlePositionsList) mainModuleState().TitlePositionsList->Clear();
  }
  // The program ends within the build (a quit while pdftotext ran): the runs have been
  // stopped, the build's folder goes with them.
  void endProgram(int exitCode) override {
    buildModuleState().BuildFolder.reset();
    buildModuleState().DatabaseClaim.reset();
    ShownConversionReports::endProgram(exitCode);
  }

 private:
  TMainForm_QX_PDF& window_;
};

// The folder of the build's passing files; where no folder of its own could be made, the build
// works in Temp itself.
QString buildFolderPath(const QString& base) {
  const BuildModuleState& build = buildModuleState();
  return build.BuildFolder && build.BuildFolder->isClaimed() ? build.BuildFolder->windowsPath()
                                                             : databasefiles::tempFolder(base);
}

// The build's conversion files, in the build's own folder (made when first asked for).
ConversionFiles conversionFiles(const QString& base, const QString& name) {
  BuildModuleState& build = buildModuleState();
  if (!build.BuildFolder)
    build.BuildFolder = std::make_unique<platform::ClaimedFolder>(
        databasefiles::tempFolder(base), QString::fromLatin1(kBuildFolderPrefix));
  return buildConversionFiles(base, name, buildFolderPath(base));
}

// The files of a database whose first build failed: none of them is left behind.
void removeFailedNewDatabase(const QString& base, const QString& name) {
  const databasefiles::DatabaseFiles files(base, name);
  for (const QString& file :
       {files.infoFile(), files.documentFile(databasefiles::DocumentKind::Utf8),
        files.titlePositionsFile(databasefiles::DocumentKind::Utf8), files.logFile()})
    platform::DeleteFileW(file);
}

}  // namespace

void TMainForm_QX_PDF::connectBuild() {
  connect(NeuErstellenBtn, &QPushButton::clicked, this,
          [this] { platform::guarded([&] { NeuErstellenBtnClick(); }); });
  connect(ErneutIndiziereBtn, &QPushButton::clicked, this,
          &TMainForm_QX_PDF::ErneutIndiziereBtnClick);
  connect(Timer1, &platform::TTimer::OnTimer, this, &TMainForm_QX_PDF::Timer1Timer);
  connect(UeberwachTimer, &platform::TTimer::OnTimer, this, &TMainForm_QX_PDF::UeberwachTimerTimer);
  connect(checkDefenderTimer, &platform::TTimer::OnTimer, this,
          &TMainForm_QX_PDF::checkDefenderTimerTimer);
}

void TMainForm_QX_PDF::NeuErstellenBtnClick() {
  MainModuleState& state = mainModuleState();
  BuildModuleState& build = buildModuleState();
  // The viewers let go of their file: the build rewrites the documents they may show.
  SearchModuleState& search = searchModuleState();
  state.ViewerFileClosed = search.ViewerFileHandle.isValid();
  search.ViewerFileHandle.close();
  // Nothing of the last build carries over into this one.
  build.Watch = BuilderWatch();
  LogMemo->clear();
  build.Conversion = ConversionState();
  build.ExtensionMasks = ExtensionMasks{};
  OKBottomDlg->Image1->hide();
  build.DriveFileLines.clear();
  state.AbortRequested = false;
  state.BuildAborted = false;
  OKBottomDlg->Edit2->clear();
  OKBottomDlg->Edit1->clear();
  Label1->clear();
  Label2->clear();
  build.ListFound = false;
  build.NewDatabase = false;
  build.BuildFolder.reset();
  build.DatabaseClaim.reset();
  // A re-index offers the selected database's name, folder and masks in the dialog.
  if (state.ReindexMode) {
    QListWidgetItem* item = ListBox1->currentItem();
    if (item && !item->text().isEmpty()) {
      state.CurrentDatabaseName = item->text();
      const SourcePathParts parts = splitSourcePath(ReadDatabaseSourcePath(
          databasefiles::DatabaseFiles(state.BaseFolder, state.CurrentDatabaseName).infoFile()));
      OKBottomDlg->Edit1->setText(state.CurrentDatabaseName);
      OKBottomDlg->Edit2->setText(parts.folder);
      OKBottomDlg->Edit3->setText(platform::wideUpperCase(parts.extensionText));
    }
  }
  // The dialog; the temp folder is emptied whatever it answers.
  const int result = platform::ShowModal(*OKBottomDlg);
  platform::DeleteFilesByMask(
      platform::wideToAnsi(databasefiles::tempFolderMask(state.BaseFolder)));
  // Cancelled or refused: nothing is built.
  if (result != platform::mrOk) {
    Timer1->setEnabled(false);
    state.ReindexMode = false;
    return;
  }
  build.DatabaseName = OKBottomDlg->Edit1->text();
  build.SourceFolder = OKBottomDlg->Edit2->text();
  build.ExtensionText = OKBottomDlg->Edit3->text();
  // A database is built by one build at a time: another instance's build of the same name
  // would replace this one's files, or this one's its files, without a word.
  build.DatabaseClaim = std::make_unique<platform::NameClaim>(
      databasefiles::databaseFolder(state.BaseFolder), build.DatabaseName);
  if (build.DatabaseClaim->state() == platform::NameClaim::State::ClaimedElsewhere) {
    build.DatabaseClaim.reset();
    Timer1->setEnabled(false);
    state.ReindexMode = false;
    platform::ShowMessage(databaseBuildRunningMessage(build.DatabaseName));
    return;
  }
  // The list was read before another instance's build made the name (the box above asks to
  // start again once it is done): a new database never takes an existing one's place. Asked
  // with the claim held, so no build of the name can end in between.
  if (!state.ReindexMode &&
      newdatabasedialog::databaseNameTaken(build.DatabaseName, databaseNamesInFolder())) {
    build.DatabaseClaim.reset();
    Timer1->setEnabled(false);
    platform::MessageDlg(newdatabasedialog::nameTakenMessage(), platform::DialogKind::Information,
                         platform::mbOK);
    LiesNamenDatenbanken();
    return;
  }
  // The progress line and the patience display run from here on.
  Timer1->setEnabled(true);
  build.SelectedCount = 0;
  build.BuildStartTick = platform::GetTickCount();
  GedultTimer->setEnabled(true);
  GeduldLabel->move(BitBtn2->x() + BitBtn2->width() / 2 - 20, GeduldLabel->y());
  build.Conversion.TotalSize = 0;
  // The extension masks from the dialog's extension text.
  build.ExtensionMasks = extensionMasksFromText(build.ExtensionText);
  // The status line says what is built, and the window knows a build runs.
  Label1->setText(buildStatusText(state.ReindexMode));
  state.BuildRunning = true;
  build.DriveLetter = newdatabasedialog::firstCharacter(build.SourceFolder);
  if (newDatabaseDialogState().RebuildDriveFileList) {
    // The drive file list is made anew: Koridex is started, and the watch goes on once it
    // has written the list.
    build.Watch.WatchTicks = 0;
    build.BuilderStarted = true;
    build.ListWriteTimeAtStart = platform::FileLastWriteTime(driveFileListFileForBuild());
    UeberwachTimer->setEnabled(true);
    startBuilder();
    return;
  }
  // The existing drive file list serves: the selection starts at once.
  build.BuilderStarted = false;
  SuchenBtn->setEnabled(false);
  NeuErstellenBtn->setEnabled(false);
  ErneutIndiziereBtn->setEnabled(false);
  runSelectionAndCompletion();
}

QString TMainForm_QX_PDF::driveFileListFileForBuild() const {
  const MainModuleState& state = mainModuleState();
  return databasefiles::driveFileListToRead(state.BaseFolder, state.ControlFolder,
                                            state.ControlMode, buildModuleState().DriveLetter);
}

void TMainForm_QX_PDF::startBuilder() {
  const MainModuleState& state = mainModuleState();
  // Koridex is the control folder's only when that folder exists, whereas the list is looked
  // for there whenever control mode is on (driveFileListToRead): a control folder that is
  // missing has no Koridex to start, and the base folder's one writes its own folder's list.
  const QString folder = state.ControlMode && platform::DirectoryExists(state.ControlFolder)
                             ? state.ControlFolder
                             : state.BaseFolder;
  // The watch asks this start for its end: pkexec ending before the builder's window came
  // means the rights were not given.
  platform::ShellExecute(this, QStringLiteral("RunAs"), folder + QStringLiteral("Koridex.exe"),
                         QStringLiteral("open ") + buildModuleState().DriveLetter, QString(),
                         platform::SW_SHOW, &builderStart_);
}

void TMainForm_QX_PDF::ErneutIndiziereBtnClick() {
  platform::guarded([&] {
    mainModuleState().AbortRequested = false;
    aktualisieren1Click();
    BitBtn2->setText(QStringLiteral("Schli&eßen"));
  });
}

void TMainForm_QX_PDF::aktualisieren1Click() {
  MainModuleState& state = mainModuleState();
  state.UpdateRunning = true;
  if (QListWidgetItem* item = ListBox1->currentItem(); item && item->isSelected()) {
    state.CurrentDatabaseName = platform::throughAnsi(item->text());
    state.ReindexMode = true;
    NeuErstellenBtnClick();
  } else {
    platform::MessageDlg(
        ListBox1->count() == 0
            ? QStringLiteral("Es existiert noch keine Datenbank! Betätigen Sie bitte den Schalter "
                             "\"Neue Datenbank erstellen\".")
            : QStringLiteral(
                  "Sie müssen zuerst eine Datenbank auswählen! Mit linker Maustaste anklicken!"),
        platform::DialogKind::Information, platform::mbOK);
  }
  state.UpdateRunning = false;
}

void TMainForm_QX_PDF::Timer1Timer() {
  BuildModuleState& build = buildModuleState();
  build.ElapsedText = SecondsToTimeText(int64_t(platform::GetTickCount() / 1000) -
                                        int64_t(build.BuildStartTick / 1000));
  Label2->setText(progressLineText(build.SelectedCount, build.ElapsedText));
}

uint32_t TMainForm_QX_PDF::findfenster(const QString& text) {
  platform::X11Display display;
  const QString wanted = platform::throughAnsi(text).toUpper();
  for (const platform::TopLevelWindow& window : display.topLevelWindows()) {
    // GetWindowTextA: at most 255 characters of the title, through the ANSI code page.
    if (!platform::throughAnsi(window.title.left(255)).toUpper().contains(wanted)) continue;
    display.bringToFront(window.id);
    return window.id;
  }
  return 0;
}

void TMainForm_QX_PDF::UeberwachTimerTimer() {
  platform::guarded([&] {
    BuildModuleState& build = buildModuleState();
    const bool found = findfenster(builderWindowTitle(build.DriveLetter)) != 0;
    const bool written = listWrittenSince(build.ListWriteTimeAtStart,
                                          platform::FileLastWriteTime(driveFileListFileForBuild()));
    const RightsAnswer rights = rightsAnswerOf(builderStart_.started() && !builderStart_.running(),
                                               builderStart_.exitCode());
    const WatchStep step = pollBuilderWatch(build.Watch, found, written, rights);
    if (step == WatchStep::WindowSeen) {
      setCaption(QString());
      return;
    }
    for (QPushButton* button : {SuchenBtn, NeuErstellenBtn, ErneutIndiziereBtn, BitBtn2})
      button->setEnabled(false);
    setCaption(QStringLiteral("Varnik-PDF wartet auf Erstellung der Hauptdatei-Liste! ") +
               build.ElapsedText);
    if (step == WatchStep::TimeLimit) {
      endBuilderWatch(timeLimitStatusText(), timeLimitMessage());
      return;
    }
    if (step == WatchStep::NoRights) {
      endBuilderWatch(noRightsStatusText(), noRightsMessage(rights));
      return;
    }
    if (step != WatchStep::BuilderDone) return;
    BitBtn2->setEnabled(true);
    // The builder has gone: the selection and the conversion follow.
    setCaption(QString());
    UeberwachTimer->setEnabled(false);
    runSelectionAndCompletion();
  });
}

void TMainForm_QX_PDF::endBuilderWatch(const QString& status, const QString& message) {
  MainModuleState& state = mainModuleState();
  Timer1->setEnabled(false);
  UeberwachTimer->setEnabled(false);
  setCaption(QString());
  GeduldLabel->clear();
  GedultTimer->setEnabled(false);
  state.BuildRunning = false;
  state.UpdateRunning = false;
  state.ReindexMode = false;
  buildModuleState().DatabaseClaim.reset();
  GeduldLabel->move(BitBtn2->x() + BitBtn2->width() - 10, GeduldLabel->y());
  Label1->setText(status);
  platform::ShowMessage(message);
  for (QPushButton* button : {SuchenBtn, NeuErstellenBtn, ErneutIndiziereBtn, BitBtn2})
    button->setEnabled(true);
}

void TMainForm_QX_PDF::checkDefenderTimerTimer() {
  BuildModuleState& build = buildModuleState();
  DefenderNoteView view{caption(), Label1->text(), false};
  view = defenderNoteStep(build.DefenderTicks, platform::isProcessRunning("MSMPENG.exe"), view,
                          mainModuleState().ReindexMode);
  if (view.caption != caption()) setCaption(view.caption);
  if (view.status != Label1->text()) Label1->setText(view.status);
  if (view.stopTimer) checkDefenderTimer->setEnabled(false);
}

void TMainForm_QX_PDF::LiesDieListeEin() {
  MainModuleState& state = mainModuleState();
  BuildModuleState& build = buildModuleState();
  // Not while Koridex is being watched: the watch starts the selection once it is done.
  if (UeberwachTimer->enabled()) return;
  // The note about the virus scanner's delay runs from here on.
  checkDefenderTimer->setEnabled(true);
  build.DefenderTicks = 0;
  // The folders the user excluded from indexing.
  build.Conversion.ExclusionPrefixes =
      readIndexExclusionFile(databasefiles::exclusionFile(state.BaseFolder));
  // The close button aborts from here on.
  BitBtn2->setText(QStringLiteral("&Abbruch"));
  // The masks in their final form, and the information file's first line naming the folder
  // and the masks.
  const ExtensionMasks masks = finishExtensionMasks(build.ExtensionMasks);
  const QString& folder = build.SourceFolder;
  QStringList selected{databaseHeaderLine(folder, masks)};
  // The drive file list the mode reads (the control folder's in control mode); without one
  // nothing is selected.
  const DriveFileListChoice choice = chooseDriveFileList(
      databasefiles::driveFileListFile(state.BaseFolder, build.DriveLetter),
      state.ControlFolder.isEmpty()
          ? QString()
          : databasefiles::driveFileListFile(state.ControlFolder, build.DriveLetter),
      state.ControlMode);
  build.ListFound = choice.found;
  if (!choice.found) return;
  if (!choice.path.isEmpty()) {
    platform::TWideStringList list;
    list.LoadFromFile(choice.path);
    build.DriveFileLines = list.lines();
  }
  // The files of the list that lie in the folder and fit the masks.
  selected += selectListedFiles(build.DriveFileLines, folder, masks,
                                [] { platform::ProcessMessagesNowAndThen(); });
  // The count reaches the progress line, which gets a moment to show it.
  build.SelectedCount = int(selected.size() - 1);
  Timer1->setEnabled(true);
  pauseFor(300);
  // The information file: whether the database is new decides what a failure removes.
  state.CurrentDatabaseName = build.DatabaseName;
  build.NewDatabase = !platform::FileExists(
      databasefiles::DatabaseFiles(state.BaseFolder, state.CurrentDatabaseName).infoFile());
  // Written in the build's folder; it takes the database's place once the document is complete.
  const ConversionFiles files = conversionFiles(state.BaseFolder, state.CurrentDatabaseName);
  writeDatabaseInfoFile(files.databaseInfoFile, selected);
  // The conversion of every selected file.
  MainWindowConversionHost host(*this);
  ErstelleDiePDFtextDokumente(build.Conversion, files, host);
  // The build has run: the running flag, the status line and the close button say so.
  state.BuildRunning = false;
  if (build.Watch.WatchTicks == 0) Label1->setText(finishedStatusText(state.BuildAborted));
  setCaption(QString());
  GeduldLabel->move(BitBtn2->x() + BitBtn2->width() / 2 - 20, GeduldLabel->y());
  BitBtn2->setEnabled(true);
  BitBtn2->setText(QStringLiteral("Schli&eßen"));
  build.Watch.WatchTicks = 0;
}

void TMainForm_QX_PDF::runSelectionAndCompletion() {
  try {
    LiesDieListeEin();
    completeBuild();
  } catch (const platform::DiskFullError&) {
    // A write of the build, or a pdftotext text cut short, on a disk without room: the box says
    // what the user can do about it rather than which file failed.
    endFailedBuild();
    platform::MessageBoxW(nullptr, diskFullMessage(), diskFullCaption(),
                          platform::MB_OK | platform::MB_ICONERROR);
  } catch (...) {
    // Any other file that cannot be written ends the build with the standard error box.
    endFailedBuild();
    throw;
  }
}

void TMainForm_QX_PDF::endFailedBuild() {
  // The window goes back to idle instead of staying with its buttons disabled, the build's
  // passing files go at once, and a new database leaves no half database behind.
  MainModuleState& state = mainModuleState();
  BuildModuleState& build = buildModuleState();
  build.BuildFolder.reset();
  if (build.NewDatabase) removeFailedNewDatabase(state.BaseFolder, state.CurrentDatabaseName);
  build.DatabaseClaim.reset();
  state.BuildAborted = true;
  Label1->setText(finishedStatusText(true));
  state.BuildRunning = false;
  state.UpdateRunning = false;
  state.ReindexMode = false;
  for (platform::TTimer* timer : {Timer1, UeberwachTimer, checkDefenderTimer, GedultTimer})
    timer->setEnabled(false);
  setCaption(QString());
  GeduldLabel->clear();
  for (QPushButton* button : {SuchenBtn, NeuErstellenBtn, ErneutIndiziereBtn, BitBtn2})
    button->setEnabled(true);
  BitBtn2->setText(QStringLiteral("Schli&eßen"));
}

void TMainForm_QX_PDF::completeBuild() {
  MainModuleState& state = mainModuleState();
  BuildModuleState& build = buildModuleState();
  ConversionState& conversion = build.Conversion;
  const databasefiles::DatabaseFiles database(state.BaseFolder, state.CurrentDatabaseName);
  const IndexLogTotals totals{build.SelectedCount, conversion.DocumentCount, build.ElapsedText,
                              conversion.TotalSize};
  const QString buildLog =
      buildLogFile(buildFolderPath(state.BaseFolder), state.CurrentDatabaseName);
  if (build.ListFound) {
    const ConversionFiles files = conversionFiles(state.BaseFolder, state.CurrentDatabaseName);
    // The parts joined into the build's document; the database's files are untouched so far.
    joinBuildDocument(conversion, files, buildFolderPath(state.BaseFolder),
                      [this](const QString& text) { setCaption(text); });
    // The log is written beside the new document before anything of the database is replaced:
    // a disk without room for it stops the build while the older database stands.
    WriteIndexLog(buildLog, totals);
    // The new document stands whole: it and the new information file take the database's
    // place, each by one rename, right before the title positions, which read them.
    const OlderDatabaseFiles older = replaceDatabaseFiles(files, database);
    // The title positions, through the search window, which owns the title scan.
    Label1->setText(QStringLiteral("TitelPositionen werden erstellt"));
    pauseFor(100);
    try {
      if (SearchWindowServices* search = searchWindowServices()) search->runTitleScan();
    } catch (...) {
      // Title positions that cannot be written (a full disk) leave the build unfinished: the
      // older document and information file go back to their places.
      older.putBack();
      throw;
    }
    // The status line says the indexing is done, aborted or not.
    Label1->setText(finishedStatusText(state.BuildAborted));
  } else {
    // Without a drive file list nothing of this database was written: neither the title
    // positions nor the log of another database are touched.
    Label1->setText(noDriveListStatusText(build.DriveLetter));
    state.BuildRunning = false;
    // The selection had already made the close button the abort button; nothing runs now.
    BitBtn2->setEnabled(true);
    BitBtn2->setText(QStringLiteral("Schli&eßen"));
  }
  setCaption(QString());
  GeduldLabel->clear();
  GedultTimer->setEnabled(false);
  // The build log in the window, and in the database's place.
  if (build.ListFound) {
    LogMemo->clear();
    for (const QString& line : indexLogLines(totals)) LogMemo->appendPlainText(line);
    replaceLogFile(buildLog, database);
  }
  // The database list again, with a new database in it.
  LiesNamenDatenbanken();
  // The buttons, the progress line and the mode go back to idle.
  for (QPushButton* button : {SuchenBtn, NeuErstellenBtn, ErneutIndiziereBtn})
    button->setEnabled(true);
  if (build.BuilderStarted) BitBtn2->setEnabled(true);
  Timer1->setEnabled(false);
  state.ReindexMode = false;
  build.BuildFolder.reset();
  build.DatabaseClaim.reset();
}
