#pragma once
// State the search window's module shares with the main window, the viewers and the stream
// search. One instance for the program (searchModuleState()); each field says who writes it.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "engine/SharedViewerFile.h"

struct SearchModuleState {
  // Set while a database search or the title scan runs: the viewers then draw without feeding
  // the overlay memo, and the search window's stream search takes its text from
  // StreamSearchText.
  bool SearchModeActive = false;
  // What the search window's stream search seeks at its next step while SearchModeActive is
  // set (the runs hand their texts to the search themselves).
  QString StreamSearchText;
  // "#", the drive letter of the indexed folder and ":\": how every search finds document starts.
  QString DocumentMarkerPrefix;
  // The drive letter that replaces a document path's letter when that path does not exist.
  QString FallbackDriveLetter;
  // The one file handle every viewer instance shares (invalid: none, INVALID_HANDLE_VALUE),
  // handed to both viewers by the search window. Opening a file in one viewer closes the file
  // the other viewer held; the main window and the sorted-list panel close it (close()) before
  // they rewrite document files.
  SharedViewerFile ViewerFileHandle;
  // File offset of the page a viewer drew last, and whether the document pane's viewer has
  // drawn a line since the last load.
  int64_t ViewerPageOffset = 0;
  bool ViewerPageDrawn = false;
  // The document kind being searched or shown; the viewer decodes each drawn line by it.
  bool CurrentKindAnsi = false;
  bool CurrentKindUtf8 = false;
  bool CurrentKindUnicode = false;
  // The database search is running.
  bool SearchRunning = false;
  // The search window was last sized as maximized: written by its resize handling, read by
  // the main window's FormClose (which then keeps "SHoehe" and "SWeite").
  bool SearchWindowMaximized = false;
  // True until the search window's first paint has run its set-up.
  bool SearchFirstPaintPending = true;
  // The bookmark read by the document pane's load; the main window's list click zeroes it.
  int64_t BookmarkPosition = 0;
  // Which document kind the pane shows: set by the load, cleared by the main window's list
  // click when another database is selected; read by the search launch and the search end.
  bool AnsiDocumentShown = false;
  bool Utf8DocumentShown = false;
  bool UnicodeDocumentShown = false;
  // The last database search found nothing: written by the search, handed back with the
  // search window's closing for the history files.
  bool NoSearchResult = false;
  // What the last database search copied to the clipboard.
  QString ClipboardSearchText;
  // The sorted-list panel: ticks of its timer Timer1 since the program start (never reset).
  int SortTimerTicks = 0;
  // The page the pane shows belongs to a sorted list: set by "Sortierte Textliste laden",
  // cleared by the document load.
  bool SortedListShown = false;
  // The kind the pane loaded last: set by the loads, read by "Sortierte Textliste laden".
  bool LastLoadedKindAnsi = false;
  bool LastLoadedKindUtf8 = false;
  bool LastLoadedKindUnicode = false;
  // The caption's first words for what the pane shows ("Sortierte UTF8-Liste von " ...).
  QString DocumentKindPrefix;
};

SearchModuleState& searchModuleState();
