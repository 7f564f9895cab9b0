#pragma once
// State the main window's module shares with the dialog, the settings window, the search
// window and the build. One instance for the program (mainModuleState()); each field says who
// writes and who reads it.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <array>
#include <memory>

class PhraseBucketSet;
namespace platform {
class TWideStringList;
}

struct MainModuleState {
  MainModuleState();
  ~MainModuleState();
  MainModuleState(MainModuleState&&) noexcept;
  MainModuleState& operator=(MainModuleState&&) noexcept;  // a fresh state for tests

  // Folder every program file is reached from, ending in "\". Written by the main window's
  // FormCreate; read everywhere.
  QString BaseFolder;
  // The registry value "Varnik_Control" and whether it occurs in BaseFolder (control mode).
  // Written by FormCreate; read by the build, the dialog, the search launch, the search window.
  QString ControlFolder;
  bool ControlMode = false;
  // 900, or the screen width on screens at most 1024 pixels wide. Written by FormCreate; read
  // by FormCreate and the settings window's restore.
  int DefaultWindowWidth = 900;
  // Window sizes from "Hoehe"/"Weite"/"SHoehe"/"SWeite". Written by FormCreate and the settings
  // window's restore; read by the first paints of the main and the search window.
  int MainWindowHeight = 506;
  int MainWindowWidth = 900;
  int SearchWindowHeight = 500;
  int SearchWindowWidth = 900;
  // Window and hint-text colour as colour text. Written by the first paint, FormClose and the
  // settings window; read by the settings window.
  QString WindowColorText;
  QString HintColorText;
  // Set when a window colour was chosen in the settings window; never cleared. Written and
  // read by the settings window.
  bool WindowColorChosen = false;
  // "Browser": written by the first paint and the settings window; read by the browser start.
  QString BrowserChoice;
  // Written by the first paint (IsUserAdmin); read by the dialog's folder choice.
  bool RunningAsAdmin = false;
  // True until the main window's first paint has run its set-up; read by the settings window.
  bool MainFirstPaintPending = true;
  // The entry selected in the database list: written by ListBox1Click, the first paint and the
  // dialog's OK; read by the search launch and the history files.
  QString SelectedDatabaseName;
  int SelectedDatabaseIndex = 0;
  // SelectedDatabaseIndex when the search window was last opened (search launch).
  int SearchedDatabaseIndex = 0;
  // The database being built, searched, shown or deleted. Written by the build, the search
  // launch and the deletion; read by the search window and the settings window.
  QString CurrentDatabaseName;
  // Search text handed over by a sibling program: emptied by FormCreate, filled by the search
  // window, read by the search launch.
  QString HandoffSearchText;
  // BaseFolder + "Adressen_Webseiten.txt" as ANSI text (at most 255 characters). Written by
  // FormCreate; read by the internet search.
  QByteArray WebAddressesIniPath;
  // Abort request of builds, updates and sorted-list runs: set by BitBtn2Click and the
  // sorted-list panel's abort; cleared by a build start, a search end and the settings window.
  bool AbortRequested = false;
  // A build / an update of the selected database / a search launch is running; set by their
  // starters, cleared by them and by BitBtn2Click; read by BitBtn2Click.
  bool BuildRunning = false;
  bool UpdateRunning = false;
  bool SearchPending = false;
  // Makes the build's final status read "Fertig mit der abgebrochenen Indizierung."; set by
  // BitBtn2Click (its last step), cleared when a build starts.
  bool BuildAborted = false;
  // Set by the build driver for a re-index; read by LiesNamenDatenbanken and the dialog.
  bool ReindexMode = false;
  // Set by the list builder while it works; read by the search window's paint and panel.
  bool SortedListsRunning = false;
  // A build or a sorted-list run closed the viewers' file; read by the search launch.
  bool ViewerFileClosed = false;
  // Step of the patience animation (GedultTimerTimer).
  int PatienceStep = 0;
  // The row picture of every database entry: created (empty) by FormCreate, filled on the
  // first paint from Image2, released by FormClose; read by ListBox1DrawItem.
  std::unique_ptr<QImage> DatabaseRowBitmap;

  // Lines of the current title-positions file: written by the build and the title scan, read
  // by the search window.
  std::unique_ptr<platform::TWideStringList> TitlePositionsList;
  // The list builder's six sorted lists without duplicates (buckets 1 to 5 by initial letter,
  // 6 the document paths); created by FormCreate, emptied by the sorted-list panel.
  std::unique_ptr<PhraseBucketSet> PhraseBuckets;
};

MainModuleState& mainModuleState();

// Creates the title-positions list and the phrase buckets, and frees them again.
void ListenCreat();
void CreatePhraseBuckets();
void ListenFree();
