#pragma once
// What the search window tells the window that opened it, and the two settings it reads from
// there. The program start (and a main window created without one) fills it in with the main
// window's handlers, so the search window never sees the main window itself.
#include <QString>
#include <QStringList>
#include <functional>

#include "engine/ResultPages.h"
#include "platform/classlib/ClassLib.h"

// One result page of a database search as the search run hands it over: what the page writer
// needs of the search (the decoded entries, the text and options they were found with, the
// database, where the page stands among the pages, whether a file was opened instead), and the
// question the writer asks of the search while it writes. The opener adds its own folder and
// drive map.
struct SearchResultPage : resultpages::ResultPageInput {
  // Whether the search window's cancel button has been pressed since the search began.
  std::function<bool()> searchCancelled;
};

struct SearchWindowHost {
  // Who filled the handlers in; while null the search window is on its own and every handler
  // is empty.
  const void* owner = nullptr;
  explicit operator bool() const { return owner != nullptr; }

  // The title scan shows its progress in the opener's caption.
  std::function<void(const QString& caption)> showProgressCaption;
  // Waits in the opener's pause component while messages are processed.
  std::function<void(int milliseconds)> pauseInOpener;
  // A database search: the busy display started ("Suche läuft...", the patience display), the
  // patience timer stopped at its end, and the busy display stopped when it is cancelled.
  std::function<void()> databaseSearchStarts;
  std::function<void()> databaseSearchEnds;
  std::function<void()> databaseSearchCancelled;
  // A result page to show and write (page 1 opens in the browser).
  std::function<void(const SearchResultPage& page)> resultPageFound;
  // A file or a web address to open in the browser chosen in the settings.
  std::function<void(const QString& target)> openInBrowser;
  // The settings window's "Suchtext nach Suche in Zwischenablage kopieren".
  std::function<bool()> copySearchTextToClipboard;
  // The opener's colour (the lists' selection colour is made from it).
  std::function<platform::TColor()> openerColor;
  // The settings window, shown modally.
  std::function<void()> showSettings;
};

// The handlers of the running program's search window.
SearchWindowHost& searchWindowHost();
