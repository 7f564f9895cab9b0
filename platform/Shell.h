#pragma once
// Starting programs: CreateProcessW and ShellExecute as the system uses them. Programs always
// start with an argument vector, never through a shell. Windows paths on a command line become
// host paths on the way out; a program "X.exe" in a folder is that folder's X.exe when present,
// else its X.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class QWidget;

namespace platform {

constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5;
constexpr uint32_t STILL_ACTIVE = 259;

// The parts of a command line: blanks separate, a double quote starts or ends a part that may
// hold blanks ("""x""" is x); backslashes are plain characters, as in Windows paths.
QStringList splitCommandLine(const QString& commandLine);

// An argument "X:\..." whose drive is mapped becomes its host path; others stay as they are.
QString hostArgument(const QString& argument);

// The host program for a program name: a Windows or host path, with the "X.exe" rule; a bare
// name is looked up on PATH (as "X.exe", then "X"). Empty when nothing is found.
QString resolveProgram(const QString& program);

// CreateProcessW + GetExitCodeProcess. The program is the first part of the command line.
class ChildProcess {
 public:
  ChildProcess();
  ~ChildProcess();  // leaves a still running child alone (it is reaped by the system later)
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // currentDirectory: Windows or host path, empty for ours. Returns false and sets lastError()
  // (and GetLastError) to the Windows error: 2 missing program, 3 missing folder, 5 not
  // executable, 193 not a program, 267 bad current directory.
  bool start(const QString& commandLine, const QString& currentDirectory = QString());
  // The same with the parts given one by one (the program first): each part reaches the
  // program whole, whatever it holds (blanks, double quotes).
  bool start(const QStringList& arguments, const QString& currentDirectory = QString());
  uint32_t lastError() const { return lastError_; }
  bool running();
  // GetExitCodeProcess: STILL_ACTIVE while running; a child ended by a signal gives 128 + signal.
  uint32_t exitCode();
  // TerminateProcess followed by the wait for its end: the child is stopped now and reaped.
  void terminate();
  // Processes pending messages until the child has ended; returns its exit code.
  uint32_t waitProcessingMessages();
  int64_t processId() const { return pid_; }

 private:
  int64_t pid_ = -1;
  uint32_t lastError_ = 0;
  uint32_t exitCode_ = STILL_ACTIVE;
  bool reaped_ = false;
};

// ShellExecute: verb "open" (files and addresses through xdg-open, programs directly), "RunAs"
// (directly when elevated, else through pkexec), the default verb "" on a browser program
// ("firefox.exe", "chrome.exe", the Edge application, "iexplore.exe"). The started program is
// not waited for. Returns a value above 32 on success, else the Windows error (2 not found).
int ShellExecute(QWidget* owner, const QString& verb, const QString& file,
                 const QString& parameters, const QString& directory, int showCommand);

// The browser program of the family a Windows browser name stands for, found on PATH; empty
// when the family has none ("iexplore.exe") or none is installed. Non-browser names: empty.
QString browserProgramFor(const QString& windowsProgram);
bool isBrowserProgramName(const QString& windowsProgram);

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
