#include "platform/processes/ShellProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <QFile>
#include <mutex>
#include <vector>

#include "platform/files/WinErrors.h"

namespace platform {

namespace {

// Children whose holders are gone: reaped when they have ended, at the next start.
std::mutex leftoverLock;
std::vector<std::unique_ptr<ChildProcess>> leftovers;

void reapLeftovers() {
  std::lock_guard<std::mutex> guard(leftoverLock);
  std::erase_if(leftovers,
                [](const std::unique_ptr<ChildProcess>& child) { return !child->running(); });
}

uint32_t spawnError(int error) {
  return error == ENOEXEC ? 193u : windowsErrorFromErrno(error);  // ERROR_BAD_EXE_FORMAT
}

}  // namespace

ShellProcess::~ShellProcess() {
  giveUp();
}

void ShellProcess::giveUp() {
  if (!running()) {
    child_.reset();
    return;
  }
  std::lock_guard<std::mutex> guard(leftoverLock);
  leftovers.push_back(std::move(child_));
}

// Spawned here rather than by ChildProcess::start: the child stays in our session (pkexec asks
// in our terminal when no desktop agent does) and the builder may outlive the program.
uint32_t ShellProcess::start(const QStringList& argv, const QString& folder) {
  giveUp();
  reapLeftovers();
  if (argv.isEmpty()) return ERROR_FILE_NOT_FOUND;
  std::vector<QByteArray> storage;
  for (const QString& arg : argv) storage.push_back(QFile::encodeName(arg));
  std::vector<char*> pointers;
  for (QByteArray& arg : storage) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  const QByteArray folderBytes = QFile::encodeName(folder);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!folderBytes.isEmpty())
    posix_spawn_file_actions_addchdir_np(&actions, folderBytes.constData());
  // The child starts with no signal blocked and SIGPIPE at its default.
  sigset_t none, pipe;
  sigemptyset(&none);
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &pipe);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int error =
      ::posix_spawn(&pid, pointers[0], &actions, &attributes, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return spawnError(error);
  child_ = std::make_unique<ChildProcess>();
  child_->adopt(pid);
  return 0;
}

}  // namespace platform
