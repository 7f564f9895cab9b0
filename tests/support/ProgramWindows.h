#pragma once
// The program's windows in their order of creation, as the start routine makes them, over a
// fresh registry, fresh module states, a base folder of their own and an XDG data folder of
// their own (no browser of the machine counts). For window tests only.
#include <QDir>
#include <QFile>
#include <memory>

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "tests/support/StartWindows.h"
#include "tests/support/TempFolder.h"

namespace testing_support {

class ProgramWindows {
  StartWindows windows_;

 public:
  ProgramWindows()
      : savedDataHome_(qgetenv("XDG_DATA_HOME")), savedDataDirs_(qgetenv("XDG_DATA_DIRS")) {
    QFile::remove(qEnvironmentVariable("VARNIK_REGISTRY"));
    mainModuleState() = MainModuleState();
    searchModuleState() = SearchModuleState();
    environment.currentWindowsDirectory = base.windowsPath();
    environment.programWindowsPath = base.windowsPath("VARNIK_PDF");
    environment.screenWidth = 1280;
    qputenv("XDG_DATA_HOME", data.hostPath("home").toUtf8());
    qputenv("XDG_DATA_DIRS", data.hostPath("system").toUtf8());
  }
  ~ProgramWindows() {
    windows_.destroyWindows();
    qputenv("XDG_DATA_HOME", savedDataHome_);
    qputenv("XDG_DATA_DIRS", savedDataDirs_);
  }
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  // An installed browser: a desktop entry of the category WebBrowser.
  void installBrowser(const QString& id, const QString& displayName) {
    QDir().mkpath(data.hostPath("system/applications"));
    QFile entry(data.hostPath("system/applications/" + id + ".desktop"));
    if (entry.open(QIODevice::WriteOnly))
      entry.write("[Desktop Entry]\nType=Application\nName=" + displayName.toUtf8() +
                  "\nExec=" + id.toUtf8() + " %u\nCategories=Network;WebBrowser;\n");
  }

  void create() { windows_.makeWindows(environment); }
  // Created and the main window's first paint run (stored colours, sizes and switches applied).
  void start() {
    create();
    main->FormPaint();
  }

  TempFolder base;
  TempFolder data;
  StartEnvironment environment;
  // The windows under their short names here.
  std::unique_ptr<TMainForm_QX_PDF>& main = windows_.mainForm;
  std::unique_ptr<TOKBottomDlg>& dialog = windows_.dialog;
  std::unique_ptr<TEinstellform>& settings = windows_.einstellform;
  std::unique_ptr<THinweisForm>& notice = windows_.hinweisForm;
  std::unique_ptr<TSuchForm>& search = windows_.suchForm;

 private:
  QByteArray savedDataHome_, savedDataDirs_;
};

}  // namespace testing_support
