#pragma once
// A main window for tests of the windows that ask it for something: every request does nothing.
// A test overrides what it wants to watch; a new request of the interface is added here once.
#include "app/MainWindowServices.h"

namespace testing_support {

struct FakeMainWindow : MainWindowServices {
  QString caption() const override { return captionText; }
  void setCaption(const QString& text) override { captionText = text; }
  void pauseFor(int) override {}
  void showSearchBusy() override {}
  void stopPatienceTimer() override {}
  void SchreibHTMLDocNeu(const SearchResultPage&) override {}
  void StarteInternetBrowser(const QString&) override {}
  void ErstelleNachtraeglichSortierteListen(const QString&) override {}
  bool searchTextToClipboardChecked() const override { return false; }
  platform::TColor windowColor() const override { return platform::clBtnFace; }
  int showSettingsWindow() override { return 2; }
  void stopPatienceDisplay() override {}
  QString captionText;
};

}  // namespace testing_support
