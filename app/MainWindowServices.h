#pragma once
// What the search window and the settings window ask of the main window. The main window
// implements it; the others reach it through mainWindowServices() and never include it.
#include <QString>
#include <QStringList>

#include "platform/ClassLib.h"

// One result page of a database search as the search run hands it over: the decoded entries of
// the page, and the search text and options it was found with.
struct SearchResultPage {
  QStringList entries;
  QString searchText;
  int hitCount = 0;  // the entries on this page and all pages before it
  bool caseSensitive = false;
  bool wholeWords = false;
};

struct MainWindowServices {
  // The main window's caption (the title scan shows its progress there).
  virtual QString caption() const = 0;
  virtual void setCaption(const QString& text) = 0;
  // The main window's pause component: waits while messages are processed.
  virtual void pauseFor(int milliseconds) = 0;
  // The busy display of a database search: TntRichEdit1 emptied, "Suche läuft...", the
  // patience display started; and the patience timer stopped when the search ends.
  virtual void showSearchBusy() = 0;
  virtual void stopPatienceTimer() = 0;
  // Shows the page's entries in TntRichEdit1 and writes the result page (opening page 1 in the
  // browser).
  virtual void SchreibHTMLDocNeu(const SearchResultPage& page) = 0;
  // Opens a file or a web address in the browser chosen in the settings.
  virtual void StarteInternetBrowser(const QString& target) = 0;
  // Builds the sorted word and phrase list of the kind the document path names from the
  // pieces in the temp folder (ErstelleNachtraeglichSortierteListen).
  virtual void ErstelleNachtraeglichSortierteListen(const QString& documentPath) = 0;
  // The settings window's "Suchtext nach Suche in Zwischenablage kopieren".
  virtual bool searchTextToClipboardChecked() const = 0;
  // The main window's colour (the lists' selection colour is made from it).
  virtual platform::TColor windowColor() const = 0;
  // Shows the settings window modally; returns the modal result.
  virtual int showSettingsWindow() = 0;
  // A cancelled search stops the busy display: GedultTimer off, the status line emptied.
  virtual void stopPatienceDisplay() = 0;
  virtual ~MainWindowServices() = default;
};

// The main window of the running program (null while there is none). A main window registers
// itself when created, unless one is registered already; the program start sets it anyway.
MainWindowServices* mainWindowServices();
void setMainWindowServices(MainWindowServices* services);
