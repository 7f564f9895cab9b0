#pragma once
// Programs started with an argument vector: CreateProcessW with GetExitCodeProcess, and the
// start of a program that is not waited for.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace platform {

constexpr uint32_t STILL_ACTIVE = 259;

// CreateProcessW + GetExitCodeProcess. The program is the first part of the command line.
class ChildProcess {
 public:
  ChildProcess();
  ~ChildProcess();  // leaves a still running child alone (it is reaped by the system later)
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // currentDirectory: Windows or host path, empty for ours. Returns false and sets lastError()
  // (and GetLastError) to the Windows error: 2 missing program, 3 missing folder, 5 not
  // executable, 193 not a program, 267 bad current directory. No copy of the program is made:
  // a start costs the same however large the program has grown.
  bool start(const QString& commandLine, const QString& currentDirectory = QString());
  // The same with the parts given one by one (the program first): each part reaches the
  // program whole, whatever it holds (blanks, double quotes).
  bool start(const QStringList& arguments, const QString& currentDirectory = QString());
  // Children started after this end with the program (they are killed when it ends, however
  // it ends). The kernel watches the thread that starts them: start them on one that lives as
  // long as the program (the user-interface thread).
  void setEndsWithProgram(bool ends) { endsWithProgram_ = ends; }
  uint32_t lastError() const { return lastError_; }
  bool running();
  // GetExitCodeProcess: STILL_ACTIVE while running; a child ended by a signal gives 128 + signal.
  uint32_t exitCode();
  // TerminateProcess followed by the wait for its end: the child is stopped now and reaped.
  void terminate();
  // Processes pending messages until the child has ended; returns its exit code.
  uint32_t waitProcessingMessages();
  int64_t processId() const { return pid_; }
  // Takes on a child of ours started another way, to ask for its end as for our own starts.
  void adopt(int64_t pid);

 private:
  int64_t pid_ = -1;
  uint32_t lastError_ = 0;
  uint32_t exitCode_ = STILL_ACTIVE;
  bool reaped_ = false;
  bool endsWithProgram_ = false;
};

// ShellExecute: verb "open" (files and addresses through xdg-open, programs directly), "RunAs"

// Starts the host program argv[0] with argv in the host folder (empty: ours) in a session of
// its own, not waited for; 0 when it started, else the Windows error.
uint32_t startDetachedProcess(const QStringList& argv, const QString& folder);

}  // namespace platform
