#pragma once
// TMainForm: the builder's main window. Its first paint with a drive argument scans the
// drive's master file table and writes the drive file list; meanwhile the window bears the
// builder caption, by which the main program follows the work.
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "filelist/DriveRecords.h"
#include "filelist/MftReader.h"

class QLabel;
class QStatusBar;
class TMachPause;
class Tfrm_Progress;
namespace platform {
class TTimer;
}
namespace filelist {
class SortedPathList;
}

// Module state of the builder's main window (set by FormCreate and ScanDrive).
struct MainpModuleState {
  QString BaseFolder;      // Windows path ending in "\": the executable's folder with a drive
  QString DriveRoot;       // the drive argument + ":\", empty without one
  QString DriveArgument;   // the drive argument exactly as passed
  uint32_t StartTick = 0;  // GetTickCount when the scan began
};

// What the builder asks of its surroundings; tests replace what they need.
struct KoridexSurroundings {
  QStringList arguments;     // the command line without the program (default: the process's)
  QString executableFolder;  // host folder of the program (default: the process's)
  std::function<bool()> isUserAdmin;       // default: the process can have the drive's rights
  filelist::VolumeApi* volumes = nullptr;  // default: the system's volumes
  std::function<void()> terminate;         // default: the application quits
  static KoridexSurroundings ofProcess();
};

class TMainForm : public QWidget {
  Q_OBJECT
 public:
  explicit TMainForm(KoridexSurroundings surroundings = KoridexSurroundings::ofProcess(),
                     QWidget* parent = nullptr);
  ~TMainForm() override;

  // True when FormCreate found no administrator rights: the window is never shown.
  bool refused() const { return refused_; }
  // The program's exit code after a refusal: pkexec's answer when the question was declined
  // (126) or refused (127), else 0.
  int exitCode() const { return exitCode_; }
  const MainpModuleState& moduleState() const { return state_; }
  // How many progress steps the last list building made (about 56).
  int progressSteps() const { return progressSteps_; }

  QLabel* Label1;
  QStatusBar* sb;
  platform::TTimer* tm;
  TMachPause* MachPause1;
  Tfrm_Progress* frm_Progress;

  void ScanDrive();
  void BuildAndWriteFileList();

 public slots:
  void tmTimer();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void FormCreate();
  void showStatus(int64_t count, bool finished);
  void writeListFile(const filelist::SortedPathList& list);
  filelist::VolumeApi& volumes() const;

  KoridexSurroundings surroundings_;
  MainpModuleState state_;
  bool firstPaintPending_ = true;
  bool refused_ = false;
  int exitCode_ = 0;
  int progressSteps_ = 0;
  std::unique_ptr<filelist::TNTFSVolume> volume_;
  std::unique_ptr<filelist::DriveRecords> records_;
};
