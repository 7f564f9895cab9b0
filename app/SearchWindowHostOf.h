#pragma once
// Makes an opener the search window's host: each handler calls the opener's method of the same
// meaning. The main window hosts the search window so; a test's stand-in for it alike.
#include "app/SearchWindowHost.h"

template <class Opener>
void becomeSearchWindowHost(Opener& opener) {
  SearchWindowHost& host = searchWindowHost();
  host = SearchWindowHost{};
  host.owner = &opener;
  host.showProgressCaption = [&opener](const QString& caption) { opener.setCaption(caption); };
  host.pauseInOpener = [&opener](int milliseconds) { opener.pauseFor(milliseconds); };
  host.databaseSearchStarts = [&opener] { opener.showSearchBusy(); };
  host.databaseSearchEnds = [&opener] { opener.stopPatienceTimer(); };
  host.databaseSearchCancelled = [&opener] { opener.stopPatienceDisplay(); };
  host.resultPageFound = [&opener](const SearchResultPage& page) {
    opener.SchreibHTMLDocNeu(page);
  };
  host.openInBrowser = [&opener](const QString& target) { opener.StarteInternetBrowser(target); };
  host.copySearchTextToClipboard = [&opener] { return opener.searchTextToClipboardChecked(); };
  host.openerColor = [&opener] { return opener.windowColor(); };
  host.showSettings = [&opener] { opener.showSettingsWindow(); };
}
