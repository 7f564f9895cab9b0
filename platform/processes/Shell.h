#pragma once
// Starting programs: CreateProcessW and ShellExecute as the system uses them. Programs always
// start with an argument vector, never through a shell. Windows paths on a command line become
// host paths on the way out; a program "X.exe" in a folder is that folder's X.exe when present,
// else its X.
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/processes/BrowserPrograms.h"
#include "platform/processes/ChildProcess.h"
#include "platform/processes/CommandLine.h"
#include "platform/processes/ShellProcess.h"

class QWidget;

namespace platform {

constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5;

// ShellExecute: verb "open" (files and addresses through xdg-open, programs directly), "RunAs"
// (directly when elevated, else through pkexec), the default verb "" on a browser program
// ("firefox.exe", "chrome.exe", the Edge application, "iexplore.exe"). The started program is
// not waited for. Returns a value above 32 on success, else the Windows error (2 not found).
// "RunAs" starts the program (or pkexec) as our child and hands it to `process` when given,
// so its end can be asked for.
int ShellExecute(QWidget* owner, const QString& verb, const QString& file,
                 const QString& parameters, const QString& directory, int showCommand,
                 ShellProcess* process = nullptr);

// Test hook: while installed, ShellExecute records the argument vector it would start and
// returns success without starting anything.
class ShellRecorder {
 public:
  struct Start {
    QStringList argv;
    QString directory;  // host folder, empty for ours
  };
  ShellRecorder();
  ~ShellRecorder();
  ShellRecorder(const ShellRecorder&) = delete;
  ShellRecorder& operator=(const ShellRecorder&) = delete;
  const QList<Start>& starts() const { return starts_; }
  void record(const Start& start) { starts_.append(start); }

 private:
  QList<Start> starts_;
  ShellRecorder* previous_ = nullptr;
};

}  // namespace platform
