#include "platform/processes/ChildProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <vector>

#include "platform/classlib/ClassLib.h"
#include "platform/files/WinErrors.h"
#include "platform/processes/CommandLine.h"
#include "platform/processes/ShellParts.h"

namespace platform {

namespace {

constexpr uint32_t ERROR_DIRECTORY = 267;

uint32_t execError(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOEXEC:
      return 193;  // ERROR_BAD_EXE_FORMAT
    default:
      return windowsErrorFromErrno(error);
  }
}

// The C strings of an argument vector, prepared before fork (the child may not allocate).
struct ArgumentVector {
  std::vector<QByteArray> storage;
  std::vector<char*> pointers;
  explicit ArgumentVector(const QStringList& argv) {
    for (const QString& arg : argv) storage.push_back(QFile::encodeName(arg));
    for (QByteArray& arg : storage) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
  }
};

// In the child, when asked: the kernel kills it once the program that started it is gone.
// A parent that ended before the request took hold shows as a changed parent id.
void endWithParent(pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);
}

// In the child: current folder, stdin from /dev/null, exec; on failure the errno goes into the
// report pipe and the child ends.
[[noreturn]] void execChild(const ArgumentVector& argv, const QByteArray& folder, int report) {
  if (!folder.isEmpty() && ::chdir(folder.constData()) != 0) {
    const int error = errno;
    (void)!::write(report, &error, sizeof error);
    ::_exit(127);
  }
  const int null = ::open("/dev/null", O_RDONLY);
  if (null >= 0) {
    ::dup2(null, 0);
    if (null != 0) ::close(null);
  }
  ::signal(SIGPIPE, SIG_DFL);
  ::execv(argv.pointers[0], argv.pointers.data());
  const int error = errno;
  (void)!::write(report, &error, sizeof error);
  ::_exit(127);
}

// errno reported by the child, 0 when the exec succeeded (the pipe closed on exec).
int readReport(int report) {
  int error = 0;
  ssize_t n;
  do {
    n = ::read(report, &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  ::close(report);
  return n == ssize_t(sizeof error) ? error : 0;
}

}  // namespace

// Starts a program that is not waited for. It runs in its own session, and an intermediate
// child ends at once, so nothing is left for us to reap.
uint32_t startDetachedProcess(const QStringList& argv, const QString& folder) {
  const ArgumentVector args(argv);
  const QByteArray folderBytes = QFile::encodeName(folder);
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return windowsErrorFromErrno(errno);
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int error = errno;
    ::close(pipe[0]);
    ::close(pipe[1]);
    return windowsErrorFromErrno(error);
  }
  if (pid == 0) {
    ::close(pipe[0]);
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild == 0) execChild(args, folderBytes, pipe[1]);
    if (grandchild < 0) {
      const int error = errno;
      (void)!::write(pipe[1], &error, sizeof error);
    }
    ::_exit(0);
  }
  ::close(pipe[1]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  const int error = readReport(pipe[0]);
  return error ? execError(error) : 0;
}

ChildProcess::ChildProcess() = default;

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) running();
}

bool ChildProcess::start(const QString& commandLine, const QString& currentDirectory) {
  return start(splitCommandLine(commandLine), currentDirectory);
}

bool ChildProcess::start(const QStringList& arguments, const QString& currentDirectory) {
  auto failWith = [this](uint32_t error) {
    lastError_ = error;
    SetLastError(error);
    return false;
  };
  if (pid_ > 0 && !reaped_) return failWith(ERROR_INVALID_PARAMETER);
  pid_ = -1;
  reaped_ = false;
  exitCode_ = STILL_ACTIVE;
  QStringList argv = arguments;
  if (argv.isEmpty()) return failWith(ERROR_FILE_NOT_FOUND);
  const QString program = resolveProgram(argv[0]);
  if (program.isEmpty()) return failWith(missingProgramError(argv[0]));
  if (!isExecutableFile(program)) return failWith(ERROR_ACCESS_DENIED);
  argv[0] = program;
  for (qsizetype i = 1; i < argv.size(); ++i) argv[i] = hostArgument(argv[i]);
  QString folder;
  if (!currentDirectory.isEmpty()) {
    folder = toHost(currentDirectory);
    if (folder.isEmpty() || !isFolder(folder)) return failWith(ERROR_DIRECTORY);
  }
  const ArgumentVector args(argv);
  const QByteArray folderBytes = QFile::encodeName(folder);
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return failWith(windowsErrorFromErrno(errno));
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int error = errno;
    ::close(pipe[0]);
    ::close(pipe[1]);
    return failWith(windowsErrorFromErrno(error));
  }
  if (pid == 0) {
    ::close(pipe[0]);
    if (endsWithProgram_) endWithParent(parent);
    execChild(args, folderBytes, pipe[1]);
  }
  ::close(pipe[1]);
  pid_ = pid;
  const int error = readReport(pipe[0]);
  if (error) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    pid_ = -1;
    return failWith(execError(error));
  }
  lastError_ = 0;
  return true;
}

void ChildProcess::adopt(int64_t pid) {
  pid_ = pid;
  reaped_ = false;
  exitCode_ = STILL_ACTIVE;
  lastError_ = 0;
}

bool ChildProcess::running() {
  if (pid_ <= 0 || reaped_) return false;
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(pid_t(pid_), &status, WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done == 0) return true;
  reaped_ = true;
  if (done < 0)
    exitCode_ = 0;  // reaped elsewhere: nothing more to learn
  else if (WIFEXITED(status))
    exitCode_ = uint32_t(WEXITSTATUS(status));
  else if (WIFSIGNALED(status))
    exitCode_ = 128u + uint32_t(WTERMSIG(status));
  return false;
}

void ChildProcess::terminate() {
  if (pid_ <= 0 || reaped_) return;
  ::kill(pid_t(pid_), SIGKILL);
  int status = 0;
  pid_t done;
  do {
    done = ::waitpid(pid_t(pid_), &status, 0);
  } while (done < 0 && errno == EINTR);
  reaped_ = true;
  exitCode_ = done > 0 && WIFEXITED(status) ? uint32_t(WEXITSTATUS(status)) : 128u + SIGKILL;
}

uint32_t ChildProcess::exitCode() {
  running();
  return exitCode_;
}

uint32_t ChildProcess::waitProcessingMessages() {
  while (running()) {
    ProcessMessages();
    ::usleep(2000);
  }
  return exitCode_;
}

}  // namespace platform
