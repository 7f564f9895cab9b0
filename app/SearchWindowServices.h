#pragma once
// What the main window and the settings window ask of the search window. The search window
// implements it; the others reach it through searchWindowServices() and never include it.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "engine/SearchWordHistory.h"
#include "platform/classlib/ClassLib.h"

class QWidget;

// What the main window hands the search window for one search.
struct SearchOpening {
  QString searchText;  // the search field's text: the handed-over text, or empty
  bool clearInDocumentSearchText = false;  // another database than the one searched last
  std::optional<QString> documentCaption;  // the caption above the document pane, if it changes
  // The database's history without a document ("" when it has none): shown in grey, unless the
  // list holds the history of a document kind.
  QString historyFileWithoutDocument;
};

// What the search window hands back when it closes: with the text, what the last search left
// for the history files (the kinds the pane shows, where it found nothing).
struct SearchClosing {
  int modalResult = 0;
  QString searchText;
  searchhistory::SearchOutcome outcome;
};

struct SearchWindowServices {
  // The window itself, for its size and what the main window stores of it.
  virtual QWidget* searchWindow() = 0;
  // Prepares the window for a search, shows it modally and hands back how it closed (the
  // history list hidden until the field asks for it).
  virtual SearchClosing openForSearch(const SearchOpening& opening) = 0;
  // Puts a searched text on top of the history list (once, at most the list's length) and
  // returns the list, as it is to be saved.
  virtual QStringList putOnTopOfHistory(const QString& text) = 0;
  // Writes the current database's title-positions file (the button "Button4"); what fails
  // reaches the caller (platform::VclError), so that a build can keep its older database.
  virtual void runTitleScan() = 0;
  // Empties the document pane: no file in the viewer, the overlay memo cleared.
  virtual void closeDocument() = 0;
  // Clears the pane's document and page labels and disables sorting the shown lines.
  virtual void resetDocumentStatus() = 0;
  // The search-word history list: emptied, or filled with lines shown in grey.
  virtual void clearHistoryList() = 0;
  virtual void showHistoryList(const QStringList& lines) = 0;
  // Point size of the viewer's and the overlay memo's font.
  virtual void setViewerFontSize(int pointSize) = 0;
  virtual int viewerFontSize() const = 0;
  // Adds points to the viewer's and to the memo's font, each from its own size (a Ctrl+wheel
  // zoom of the viewer leaves the two sizes apart).
  virtual void changeViewerFontSizes(int points) = 0;
  // The short hint at the mouse cursor over the overlay memo.
  virtual void setViewerMemoHintsShown(bool shown) = 0;
  // The window colour, and the colour of its tool bar and panes when a colour is stored.
  virtual void setWindowColor(platform::TColor color) = 0;
  virtual void setPanelColor(platform::TColor color) = 0;
  // The controls whose font takes the hint-text colour.
  virtual QList<QWidget*> hintColorControls() const = 0;
  // The viewer's ScrollLinesDown and ScrollLinesUp (the settings window redraws it so).
  virtual void scrollViewerLinesDown(int lines) = 0;
  virtual void scrollViewerLinesUp(int lines) = 0;
  // Shows the sorted-list panel's nine controls in the place of the internet search (Panel2).
  virtual void showSortedListPanel() = 0;
  virtual ~SearchWindowServices() = default;
};

// The search window of the running program (null while there is none). A search window
// registers itself when created, unless one is registered already; the program start sets it.
SearchWindowServices* searchWindowServices();
void setSearchWindowServices(SearchWindowServices* services);
