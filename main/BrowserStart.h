#pragma once
// Opening a result page or a web address in the browser chosen in the settings ("Browser").
#include <QString>

namespace browserstart {

// How one choice starts the browser: a shell open of the target, or a named program with its
// parameter text through ShellExecuteChecked.
struct BrowserStart {
  bool shellOpen = true;
  QString program;     // "firefox.exe", "iexplore.exe", the Edge application, "chrome.exe"
  QString parameters;  // the target, quoted as the program's row asks
};

// The row of the first text the choice contains, tested with regard to case in the order
// "standard", "firefox", "internet explorer", "edge", "chrome"; anything else opens through
// the shell.
BrowserStart browserStartFor(const QString& choice, const QString& target);

}  // namespace browserstart

// Starts the browser of the value "Browser", read at every call; a missing value counts as
// "standard" and is written as such.
void StarteInternetBrowser(const QString& target);

// Starts a program through the shell (default verb); a result of 32 or less first shows the
// warning "Datei: <program> kann nicht geöffnet werden". Returns the shell's result.
int ShellExecuteChecked(const QString& fileName, const QString& parameters,
                        const QString& directory, int showCommand);
