#include "platform/processes/ChildProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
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

// The C strings of an argument vector, prepared before the start (the child may not
// allocate).
struct ArgumentVector {
  std::vector<QByteArray> storage;
  std::vector<char*> pointers;
  explicit ArgumentVector(const QStringList& argv) {
    for (const QString& arg : argv) storage.push_back(QFile::encodeName(arg));
    for (QByteArray& arg : storage) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
  }
};

// In the child: current folder, stdin from /dev/null, SIGPIPE at its default, exec; the errno
// of the step that failed, the child's to report.
int execSteps(const ArgumentVector& argv, const QByteArray& folder) {
  if (!folder.isEmpty() && ::chdir(folder.constData()) != 0) return errno;
  const int null = ::open("/dev/null", O_RDONLY);
  if (null >= 0) {
    ::dup2(null, 0);
    if (null != 0) ::close(null);
  }
  ::signal(SIGPIPE, SIG_DFL);
  ::execv(argv.pointers[0], argv.pointers.data());
  return errno;
}

// In the forked child: on failure the errno goes into the report pipe and the child ends.
[[noreturn]] void execChild(const ArgumentVector& argv, const QByteArray& folder, int report) {
  const int error = execSteps(argv, folder);
  (void)!::write(report, &error, sizeof error);
  ::_exit(127);
}

// What a child started without a copy of our memory needs: it runs on our memory until its
// exec, so everything is prepared before and it only makes system calls.
struct SharedStart {
  const ArgumentVector* argv;
  const QByteArray* folder;
  pid_t parent;
  bool endWithParent;
  sigset_t mask;  // the starting thread's, the child's own once our handlers are gone
  int error;      // set by the child when it could not exec
};

// The child of a start that shares our memory. Our signal handlers must not run in it (they
// would act on our memory), so each one is set back to the default while every signal is still
// blocked. When asked, the kernel kills it once the thread that started it is gone; a parent that
// ended before the request took hold shows as a changed parent id.
__attribute__((no_sanitize_address)) int sharedChild(void* data) {
  SharedStart& start = *static_cast<SharedStart*>(data);
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction action;
    if (::sigaction(sig, nullptr, &action) != 0) continue;
    if (action.sa_handler == SIG_DFL || action.sa_handler == SIG_IGN) continue;
    action.sa_handler = SIG_DFL;
    action.sa_flags = 0;
    ::sigaction(sig, &action, nullptr);
  }
  if (start.endWithParent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != start.parent) ::_exit(127);
  }
  ::pthread_sigmask(SIG_SETMASK, &start.mask, nullptr);
  start.error = execSteps(*start.argv, *start.folder);
  ::_exit(127);
}

// The stack for the children a thread starts on our memory. The thread does not run while a
// child of it uses the stack, so one serves all its starts; it is kept, because unmapping it
// after every start would make each core that runs one of our threads flush its mappings.
class ChildStack {
 public:
  static constexpr size_t kSize = size_t(256) << 10;
  ChildStack() = default;
  ChildStack(const ChildStack&) = delete;
  ChildStack& operator=(const ChildStack&) = delete;
  ~ChildStack() {
    if (base_) ::munmap(base_, kSize);
  }
  // The top of the stack (it grows downwards), nullptr with errno set when there is none.
  char* top() {
    if (!base_) {
      void* base = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
      if (base == MAP_FAILED) return nullptr;
      base_ = base;
    }
    return static_cast<char*>(base_) + kSize;
  }

 private:
  void* base_ = nullptr;
};

thread_local ChildStack childStack;

// Starts the child on our memory, this thread halted until its exec (or its end): nothing of
// the program is copied, so a start costs the same however large the program has grown. The
// pid, or -1 with errno set; *execError is the child's errno when it could not exec.
pid_t startSharingMemory(const ArgumentVector& argv, const QByteArray& folder, bool endWithParent,
                         int* execError) {
  char* const stack = childStack.top();
  if (!stack) return -1;
  SharedStart start{&argv, &folder, ::getpid(), endWithParent, {}, 0};
  sigset_t all;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &start.mask);
  const pid_t pid = ::clone(sharedChild, stack, CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
  const int error = errno;
  ::pthread_sigmask(SIG_SETMASK, &start.mask, nullptr);
  *execError = start.error;
  errno = error;
  return pid;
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
  int error = 0;
  const pid_t pid = startSharingMemory(args, folderBytes, endsWithProgram_, &error);
  if (pid < 0) return failWith(windowsErrorFromErrno(errno));
  pid_ = pid;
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
