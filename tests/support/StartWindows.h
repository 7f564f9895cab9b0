#pragma once
// The program's five windows, made in the order the start routine makes them and destroyed in
// the reverse order. For window tests that drive the main window with the search window.
#include <memory>

#include "main/Einstellform.h"
#include "main/HinweisForm.h"
#include "main/MainForm.h"
#include "main/OKBottomDlg.h"
#include "search/SuchForm.h"

namespace testing_support {

class StartWindows {
 public:
  StartWindows() = default;
  ~StartWindows() { destroyWindows(); }
  StartWindows(const StartWindows&) = delete;
  StartWindows& operator=(const StartWindows&) = delete;

  void makeWindows(const StartEnvironment& environment) {
    mainForm = std::make_unique<TMainForm_QX_PDF>(environment);
    dialog = std::make_unique<TOKBottomDlg>();
    einstellform = std::make_unique<TEinstellform>();
    hinweisForm = std::make_unique<THinweisForm>();
    suchForm = std::make_unique<TSuchForm>();
  }
  void destroyWindows() {
    suchForm.reset();
    hinweisForm.reset();
    einstellform.reset();
    dialog.reset();
    mainForm.reset();
  }

  std::unique_ptr<TMainForm_QX_PDF> mainForm;
  std::unique_ptr<TOKBottomDlg> dialog;
  std::unique_ptr<TEinstellform> einstellform;
  std::unique_ptr<THinweisForm> hinweisForm;
  std::unique_ptr<TSuchForm> suchForm;
};

}  // namespace testing_support
