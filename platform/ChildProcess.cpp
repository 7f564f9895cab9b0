/*
 * Starts host programs for callers that speak in Windows terms. It maps drive-letter paths to host
 * paths, looks up bare program names on PATH (also without their ".exe"), and reports every
 * failure as a Windows error code. ChildProcess forks and execs one program and keeps its pid, so
 * running, exitCode, terminate and waitProcessingMessages can poll or reap it. ShellExecute starts
 * programs detached instead: pkexec for "runas", the host browser of the same family for a Windows
 * browser name, xdg-open for addresses and documents, or the program itself. Both paths learn
 * about a failed exec from an errno the child writes into a close-on-exec pipe.
 */
#include "platform/Shell.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <vector>

#include "platform/ClassLib.h"
#include "platform/DriveMap.h"
#include "platform/Security.h"
#include "platform/WinFiles.h"

namespace platform {

namespace {

constexpr uint32_t ERROR_DIRECTORY = 267;
// ShellExecute callers read any result above 32 as success; shellResult hands back this value for
// it.
constexpr int kShellSuccess = 42;

// The innermost live ShellRecorder. While it is set, startDetached records its start request and
// forks nothing.
ShellRecorder* activeRecorder = nullptr;

bool isDrivePath(const QString& text) {
  // An ASCII letter and a colon, then the end or a separator. "C:" and "c:/x" pass; "C:x" and
  // "CC:" do not.
  return text.size() >= 2 && text[1] == u':' && text[0].isLetter() && text[0].unicode() < 128 &&
         (text.size() == 2 || text[2] == u'\\' || text[2] == u'/');
}

bool isRegularFile(const QString& hostPath) {
  struct stat st;
  return ::stat(QFile::encodeName(hostPath).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isFolder(const QString& hostPath) {
  struct stat st;
  return ::stat(QFile::encodeName(hostPath).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isExecutableFile(const QString& hostPath) {
  return isRegularFile(hostPath) && ::access(QFile::encodeName(hostPath).constData(), X_OK) == 0;
}

QString withoutExe(const QString& name) {
  return name.endsWith(u".exe", Qt::CaseInsensitive) ? name.chopped(4) : name;
}

QString fileNamePart(const QString& path) {
  // With no separator, lastIndexOf gives -1 for both, so cut + 1 is 0 and the whole path comes
  // back.
  const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
  return path.mid(cut + 1);
}

QString findOnPath(const QString& name) {
  const QStringList folders =
      qEnvironmentVariable("PATH", "/usr/local/bin:/usr/bin:/bin").split(u':', Qt::SkipEmptyParts);
  for (const QString& folder : folders) {
    // The name as given is tried first, then without ".exe", so "firefox.exe" finds a host
    // "firefox". A name without ".exe" is simply checked twice.
    for (const QString& candidate : {name, withoutExe(name)}) {
      const QString path = folder + u'/' + candidate;
      if (isExecutableFile(path)) return path;
    }
  }
  return {};
}

QString toHost(const QString& path) {
  // Only drive paths are mapped. An unmapped drive gives an empty string, which callers treat as a
  // failure.
  if (isDrivePath(path)) return DriveMap::toHostPath(path);
  return path;
}

// The Windows error of a program that cannot be found: 3 when its folder is missing too.
uint32_t missingProgramError(const QString& program) {
  const QString host = toHost(program);
  // Only a path with a folder part can have a missing folder; a bare name searched on PATH always
  // gets "file not found".
  if (host.contains(u'/')) {
    const QString folder = QFileInfo(host).absolutePath();
    if (!isFolder(folder)) return ERROR_PATH_NOT_FOUND;
  }
  return ERROR_FILE_NOT_FOUND;
}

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
    // The pointers are taken in a second pass, once storage has stopped growing. The trailing null
    // ends the vector, as execv requires.
    for (QByteArray& arg : storage) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
  }
};

// In the child: current folder, stdin from /dev/null, exec; on failure the errno goes into the
// report pipe and the child ends.
[[noreturn]] void execChild(const ArgumentVector& argv, const QByteArray& folder, int report) {
  // An empty folder means the child keeps the parent's current folder.
  if (!folder.isEmpty() && ::chdir(folder.constData()) != 0) {
    const int error = errno;
    (void)!::write(report, &error, sizeof error);
    ::_exit(127);
  }
  const int null = ::open("/dev/null", O_RDONLY);
  if (null >= 0) {
    ::dup2(null, 0);
    // If stdin was closed, open returns 0 itself, and that descriptor must stay open.
    if (null != 0) ::close(null);
  }
  ::signal(SIGPIPE, SIG_DFL);
  ::execv(argv.pointers[0], argv.pointers.data());
  // This point is reached only when execv failed; exit code 127 marks it.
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
  // End of file (the write end closed on a successful exec) and a short read both count as
  // success.
  return n == ssize_t(sizeof error) ? error : 0;
}

// Starts a program that is not waited for. It runs in its own session, and an intermediate
// child ends at once, so nothing is left for us to reap.
uint32_t startDetached(const QStringList& argv, const QString& folder) {
  if (activeRecorder) {
    activeRecorder->record(ShellRecorder::Start{argv, folder});
    // A recorded start reports success without running anything.
    return 0;
  }
  const ArgumentVector args(argv);
  const QByteArray folderBytes = QFile::encodeName(folder);
  int pipe[2];
  // O_CLOEXEC closes the pipe in the program that exec starts, so readReport sees end of file
  // exactly when exec succeeded.
  if (::pipe2(pipe, O_CLOEXEC) != 0) return windowsErrorFromErrno(errno);
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int error = errno;
    ::close(pipe[0]);
    ::close(pipe[1]);
    return windowsErrorFromErrno(error);
  }
  // The intermediate child opens a new session, forks the grandchild that execs, and exits at
  // once. The grandchild is then reparented, so this process never reaps it.
  if (pid == 0) {
    ::close(pipe[0]);
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild == 0) execChild(args, folderBytes, pipe[1]);
    // A failed second fork is reported through the same pipe as an exec failure.
    if (grandchild < 0) {
      const int error = errno;
      (void)!::write(pipe[1], &error, sizeof error);
    }
    ::_exit(0);
  }
  ::close(pipe[1]);
  int status = 0;
  // This reaps the intermediate child, which exits immediately; EINTR is retried.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The parent closed its own write end first; otherwise this read could never see end of file.
  const int error = readReport(pipe[0]);
  // 0 means only that exec ran, not that the program succeeded.
  return error ? execError(error) : 0;
}

int shellResult(uint32_t error) {
  // Errors up to 32 pass through unchanged. Larger ones become ERROR_ACCESS_DENIED, so a caller's
  // "<= 32" test still sees a failure, while the last error keeps the exact code: for example 193
  // returns 5 and sets 193.
  if (error == 0) return kShellSuccess;
  SetLastError(error);
  return int(error <= 32 ? error : ERROR_ACCESS_DENIED);
}

struct BrowserFamily {
  const char* windowsName;  // file name, lower case
  QStringList programs;     // host programs of the family, in order of preference
};

const QList<BrowserFamily>& browserFamilies() {
  // iexplore has no host programs: it still counts as a browser name, but browserProgramFor
  // returns empty and ShellExecute reports "file not found".
  static const QList<BrowserFamily> families = {
      {"firefox.exe", {"firefox", "firefox-esr"}},
      {"chrome.exe", {"chromium", "google-chrome", "chromium-browser", "google-chrome-stable"}},
      {"msedge.exe", {"microsoft-edge", "microsoft-edge-stable"}},
      {"iexplore.exe", {}},
  };
  return families;
}

const BrowserFamily* familyOf(const QString& windowsProgram) {
  // The Edge application is started through its application identifier.
  if (windowsProgram.startsWith(u"shell:AppsFolder\\", Qt::CaseInsensitive) &&
      windowsProgram.contains(u"MicrosoftEdge", Qt::CaseInsensitive))
    return &browserFamilies()[2];
  // Only the file name is compared, case-insensitively, so "C:\Programs\FIREFOX.EXE" selects the
  // firefox family.
  const QString name = fileNamePart(windowsProgram).toLower();
  for (const BrowserFamily& family : browserFamilies())
    if (name == QLatin1StringView(family.windowsName)) return &family;
  return nullptr;
}

bool isAddress(const QString& text) {
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
  return !isDrivePath(text) && scheme.match(text).hasMatch();
}

// The environment an elevated program needs from us: the display and our drive map (root has
// another configuration folder).
QStringList elevatedEnvironment() {
  // Each entry is a NAME=value argument for env, which sets it before the program runs. Unset or
  // empty variables are left out.
  QStringList env;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LC_ALL"}) {
    const QString value = qEnvironmentVariable(name);
    if (!value.isEmpty()) env.append(QString::fromLatin1(name) + u'=' + value);
  }
  QString xauthority = qEnvironmentVariable("XAUTHORITY");
  // When XAUTHORITY is unset, the current user's ~/.Xauthority is passed, if it exists.
  if (xauthority.isEmpty() && QFile::exists(QDir::homePath() + "/.Xauthority"))
    xauthority = QDir::homePath() + "/.Xauthority";
  if (!xauthority.isEmpty()) env.append(QStringLiteral("XAUTHORITY=") + xauthority);
  // The absolute path keeps pointing at our drive map after the program starts elevated.
  env.append(QStringLiteral("VARNIK_DRIVE_MAP=") +
             QFileInfo(DriveMap::mapFilePath()).absoluteFilePath());
  return env;
}

}  // namespace

// A quote toggles quoting and is not kept, even in the middle of a word. Runs of spaces or tabs
// outside quotes make no empty parts, but "" makes one, because it sets hasPart. There are no
// backslash escapes. Example: a "b c" "" gives [a, b c, ""].
QStringList splitCommandLine(const QString& commandLine) {
  QStringList parts;
  QString current;
  bool inQuotes = false;
  bool hasPart = false;
  for (QChar c : commandLine) {
    if (c == u'"') {
      inQuotes = !inQuotes;
      hasPart = true;
    } else if (!inQuotes && (c == u' ' || c == u'\t')) {
      if (hasPart) parts.append(current);
      current.clear();
      hasPart = false;
    } else {
      current += c;
      hasPart = true;
    }
  }
  if (hasPart) parts.append(current);
  return parts;
}

QString hostArgument(const QString& argument) {
  if (!isDrivePath(argument)) return argument;
  const QString host = DriveMap::toHostPath(argument);
  // An unmapped drive path passes through unchanged, unlike toHost, which would empty it.
  return host.isEmpty() ? argument : host;
}

QString resolveProgram(const QString& program) {
  if (program.isEmpty()) return {};
  const QString host = toHost(program);
  if (host.isEmpty()) return {};
  // A bare name is looked up on PATH. A path must name a regular file, or name one once its ".exe"
  // is dropped. Execute permission is not checked here.
  if (!host.contains(u'/')) return findOnPath(host);
  if (isRegularFile(host)) return host;
  if (host.endsWith(u".exe", Qt::CaseInsensitive) && isRegularFile(host.chopped(4)))
    return host.chopped(4);
  return {};
}

// ---------------------------------------------------------------------------------------------

ChildProcess::ChildProcess() = default;

ChildProcess::~ChildProcess() {
  // Polls once, so a child that has already ended is reaped; a running one is left running.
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
  // A child that is still running must end, or be terminated, before another start.
  if (pid_ > 0 && !reaped_) return failWith(ERROR_INVALID_PARAMETER);
  // State is reset before any check can fail, so a failed start leaves no child behind.
  pid_ = -1;
  reaped_ = false;
  exitCode_ = STILL_ACTIVE;
  QStringList argv = arguments;
  if (argv.isEmpty()) return failWith(ERROR_FILE_NOT_FOUND);
  const QString program = resolveProgram(argv[0]);
  if (program.isEmpty()) return failWith(missingProgramError(argv[0]));
  // resolveProgram checked only for a regular file; the execute permission is checked here.
  if (!isExecutableFile(program)) return failWith(ERROR_ACCESS_DENIED);
  argv[0] = program;
  for (qsizetype i = 1; i < argv.size(); ++i) argv[i] = hostArgument(argv[i]);
  QString folder;
  if (!currentDirectory.isEmpty()) {
    folder = toHost(currentDirectory);
    // ERROR_DIRECTORY (267) for a working folder that is missing or is not a folder.
    if (folder.isEmpty() || !isFolder(folder)) return failWith(ERROR_DIRECTORY);
  }
  const ArgumentVector args(argv);
  const QByteArray folderBytes = QFile::encodeName(folder);
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return failWith(windowsErrorFromErrno(errno));
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int error = errno;
    ::close(pipe[0]);
    ::close(pipe[1]);
    return failWith(windowsErrorFromErrno(error));
  }
  if (pid == 0) {
    ::close(pipe[0]);
    execChild(args, folderBytes, pipe[1]);
  }
  ::close(pipe[1]);
  pid_ = pid;
  // Blocks until the exec either succeeds or fails.
  const int error = readReport(pipe[0]);
  // The failed child has already exited with 127; it is reaped here, and the pid cleared, so it
  // does not linger.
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

bool ChildProcess::running() {
  if (pid_ <= 0 || reaped_) return false;
  int status = 0;
  pid_t done;
  do {
    // WNOHANG makes this a poll. A signal death maps to 128 plus the signal number, as shells
    // report it: SIGTERM gives 143.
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
  // A killed child normally ends up with 128 + 9 = 137.
  exitCode_ = done > 0 && WIFEXITED(status) ? uint32_t(WEXITSTATUS(status)) : 128u + SIGKILL;
}

uint32_t ChildProcess::exitCode() {
  // exitCode_ stays STILL_ACTIVE until the child has been reaped.
  running();
  return exitCode_;
}

uint32_t ChildProcess::waitProcessingMessages() {
  // Polls every 2 ms and calls ProcessMessages between polls until the child has been reaped.
  while (running()) {
    ProcessMessages();
    ::usleep(2000);
  }
  return exitCode_;
}

// ---------------------------------------------------------------------------------------------

bool isBrowserProgramName(const QString& windowsProgram) {
  return familyOf(windowsProgram) != nullptr;
}

QString browserProgramFor(const QString& windowsProgram) {
  const BrowserFamily* family = familyOf(windowsProgram);
  if (!family) return {};
  for (const QString& program : family->programs) {
    const QString path = findOnPath(program);
    if (!path.isEmpty()) return path;
  }
  return {};
}

int ShellExecute(QWidget* owner, const QString& verb, const QString& file,
                 const QString& parameters, const QString& directory, int showCommand) {
  // The checks run in order: runas, then a Windows browser name, then an address, then a file or
  // program.
  Q_UNUSED(owner);
  Q_UNUSED(showCommand);
  QStringList arguments = splitCommandLine(parameters);
  for (QString& argument : arguments) argument = hostArgument(argument);
  QString folder;
  if (!directory.isEmpty()) {
    folder = toHost(directory);
    // A directory argument that does not resolve to a folder fails with 3, returned as is.
    if (folder.isEmpty() || !isFolder(folder)) return shellResult(ERROR_PATH_NOT_FOUND);
  }

  if (verb.compare(u"runas", Qt::CaseInsensitive) == 0) {
    const QString program = resolveProgram(file);
    if (program.isEmpty()) return shellResult(missingProgramError(file));
    QStringList argv = QStringList{program} + arguments;
    // A process that is already elevated starts the program directly.
    if (!isProcessElevated()) {
      // pkexec asks for the password; a declined question means the program never starts.
      const QString pkexec = findOnPath(QStringLiteral("pkexec"));
      if (pkexec.isEmpty()) return shellResult(ERROR_FILE_NOT_FOUND);
      const QString env = findOnPath(QStringLiteral("env"));
      // The command becomes: pkexec env NAME=value... program args. /usr/bin/env is the fallback
      // when env is not on PATH.
      argv = QStringList{pkexec, env.isEmpty() ? QStringLiteral("/usr/bin/env") : env} +
             elevatedEnvironment() + argv;
    }
    return shellResult(startDetached(argv, folder));
  }

  // A browser program of Windows: the installed browser of the same family.
  if (familyOf(file)) {
    const QString browser = browserProgramFor(file);
    if (browser.isEmpty()) return shellResult(ERROR_FILE_NOT_FOUND);
    return shellResult(startDetached(QStringList{browser} + arguments, folder));
  }

  const QString opener = findOnPath(QStringLiteral("xdg-open"));
  if (isAddress(file)) {
    if (opener.isEmpty()) return shellResult(31);  // SE_ERR_NOASSOC
    return shellResult(startDetached({opener, file}, folder));
  }

  QString host = toHost(file);
  if (host.isEmpty()) return shellResult(ERROR_PATH_NOT_FOUND);
  // A relative path is resolved against the directory argument, or else our current folder.
  if (!host.startsWith(u'/'))
    host = QDir(folder.isEmpty() ? QDir::currentPath() : folder).absoluteFilePath(host);
  // A program is started itself: named "X.exe", or an executable without extension.
  const QString program = resolveProgram(host);
  // "tool.exe" runs a host "tool". An executable "script.sh" has a dot and no ".exe", so it is
  // opened through xdg-open like a document.
  if (!program.isEmpty() && isExecutableFile(program) &&
      (file.endsWith(u".exe", Qt::CaseInsensitive) || !fileNamePart(program).contains(u'.')))
    return shellResult(startDetached(QStringList{program} + arguments, folder));
  if (!QFileInfo::exists(host)) return shellResult(missingProgramError(host));
  if (opener.isEmpty()) return shellResult(31);
  return shellResult(startDetached({opener, host}, folder));
}

// ---------------------------------------------------------------------------------------------

ShellRecorder::ShellRecorder() : previous_(activeRecorder) {
  // Recorders nest. Each one remembers the one before it, and its destructor restores that one
  // while it is still the innermost.
  activeRecorder = this;
}

ShellRecorder::~ShellRecorder() {
  if (activeRecorder == this) activeRecorder = previous_;
}

}  // namespace platform
