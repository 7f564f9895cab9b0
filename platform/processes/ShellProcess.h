#pragma once
// A program the shell started as our own child, whose end can be asked for without waiting
// for it (ShellExecuteEx with SEE_MASK_NOCLOSEPROCESS). pkexec refuses to work for a process
// whose parent has gone, so a start with rights keeps us as its parent until it ends.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "platform/processes/ChildProcess.h"

namespace platform {

class ShellProcess {
 public:
  ShellProcess() = default;
  // A child still running is left to run; it is reaped by a later start or by the system.
  ~ShellProcess();
  ShellProcess(const ShellProcess&) = delete;
  ShellProcess& operator=(const ShellProcess&) = delete;

  // Starts the host program argv[0] in the host folder (empty: ours) with stdin from
  // /dev/null; 0 when it started, else the Windows error. A child held before is given up.
  uint32_t start(const QStringList& argv, const QString& folder);
  bool started() const { return child_ != nullptr; }
  bool running() { return child_ && child_->running(); }
  // The exit code once it has ended (128 + signal for a signal), STILL_ACTIVE before, also
  // when nothing was started.
  uint32_t exitCode() { return child_ ? child_->exitCode() : STILL_ACTIVE; }
  int64_t processId() const { return child_ ? child_->processId() : -1; }

 private:
  void giveUp();

  std::unique_ptr<ChildProcess> child_;
};

}  // namespace platform
