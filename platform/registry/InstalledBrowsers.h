#pragma once
// The web browsers installed on this machine, from their desktop entries.
#include <QList>
#include <QString>

namespace platform {

// One installed web browser as the StartMenuInternet list gives it.
struct InstalledBrowser {
  QString keyName;      // the subkey: the desktop entry's id without ".desktop"
  QString displayName;  // the entry's Name
  QString exec;         // the program the entry starts (first word of Exec), may be empty
};
// Desktop entries (applications/*.desktop in $XDG_DATA_HOME and $XDG_DATA_DIRS) whose
// Categories contain WebBrowser; hidden entries are left out; the first entry of an id wins.
QList<InstalledBrowser> installedBrowsers();

}  // namespace platform
