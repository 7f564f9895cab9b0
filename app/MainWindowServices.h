#pragma once
// What the search window and the settings window ask of the main window. The main window
// implements it; the others reach it through mainWindowServices() and never include it.
#include <QString>

struct MainWindowServices {
  // The main window's caption (the title scan shows its progress there).
  virtual QString caption() const = 0;
  virtual void setCaption(const QString& text) = 0;
  // The main window's pause component: waits while messages are processed.
  virtual void pauseFor(int milliseconds) = 0;
  virtual ~MainWindowServices() = default;
};

// The main window of the running program (null while there is none). A main window registers
// itself when created, unless one is registered already; the program start sets it anyway.
MainWindowServices* mainWindowServices();
void setMainWindowServices(MainWindowServices* services);
