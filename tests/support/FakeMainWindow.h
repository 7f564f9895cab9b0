#pragma once
// A main window for tests of the search window's reports: every handler does nothing. A test
// overrides what it wants to watch and installs it as the search window's host; a new handler
// of the host gets its do-nothing method here once.
#include "app/SearchWindowHost.h"
#include "app/SearchWindowHostOf.h"

namespace testing_support {

struct FakeMainWindow {
  virtual ~FakeMainWindow() = default;
  virtual QString caption() const { return captionText; }
  virtual void setCaption(const QString& text) { captionText = text; }
  virtual void pauseFor(int) {}
  virtual void showSearchBusy() {}
  virtual void stopPatienceTimer() {}
  virtual void SchreibHTMLDocNeu(const SearchResultPage&) {}
  virtual void StarteInternetBrowser(const QString&) {}
  virtual bool searchTextToClipboardChecked() const { return false; }
  virtual platform::TColor windowColor() const { return platform::clBtnFace; }
  virtual int showSettingsWindow() { return 2; }
  virtual void stopPatienceDisplay() {}

  // Becomes the search window's host (until the host is emptied or replaced).
  void install() { becomeSearchWindowHost(*this); }

  QString captionText;
};

}  // namespace testing_support
