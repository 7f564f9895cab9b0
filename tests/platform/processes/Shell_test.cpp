/*
 * Tests how Windows-style starts run on Linux: splitting quoted command lines, mapping drive paths
 * and ".exe" names to host programs, and Windows error numbers on failed starts. It also covers
 * whether children end with their starter, page sharing after a start, and event processing while
 * waiting. ShellExecute's verbs are checked through a ShellRecorder that captures each started
 * argument vector. Helpers write small sh scripts into temporary folders, and PathScope gives one
 * test a PATH of its own.
 */
#include "platform/processes/Shell.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <ostream>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include "platform/files/WinFiles.h"
#include "tests/support/KilledProgram.h"
#include "tests/support/StateWait.h"
#include "tests/support/TempFolder.h"

using namespace platform;
using testing_support::TempFolder;

namespace {

// Creates the parent folders and writes a sh script with mode 0755 so it can be executed; by
// default it only exits with 0.
void makeScript(const QString& path, const QByteArray& body = "exit 0\n") {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#!/bin/sh\n" + body);
  file.close();
  ::chmod(path.toUtf8().constData(), 0755);
}

// A PATH of our own for one test.
class PathScope {
 public:
  // Saves PATH and sets the given one; the destructor puts the saved value back.
  explicit PathScope(const QString& path) : saved_(qgetenv("PATH")) {
    qputenv("PATH", path.toUtf8());
  }
  ~PathScope() { qputenv("PATH", saved_); }

 private:
  QByteArray saved_;
};

}  // namespace

struct SplitCase {
  const char* line;
  QStringList parts;
};
// Prints the first 24 hex digits of the line, so quotes and backslashes cannot garble gtest's
// output.
void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << QByteArray(c.line).toHex().left(24).constData();
}
class CommandLines : public ::testing::TestWithParam<SplitCase> {};
TEST_P(CommandLines, SplitIntoQuotedParts) {
  EXPECT_EQ(splitCommandLine(GetParam().line), GetParam().parts);
}
// Tripled quotes give one part and an empty pair gives an empty part. A backslash before a closing
// quote stays in the part. Repeated blanks separate just once, and an empty line gives no parts.
// ";" and "$HOME" stay plain text.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLines,
    ::testing::Values(
        SplitCase{"\"C:\\Programme\\pdftotext.exe\" -layout -enc UTF-8 \"C:\\a b.pdf\" "
                  "\"C:\\Temp\\a.txt\"",
                  {"C:\\Programme\\pdftotext.exe", "-layout", "-enc", "UTF-8", "C:\\a b.pdf",
                   "C:\\Temp\\a.txt"}},
        SplitCase{"\"\"\"C:\\x\\qx_ergebnis.htm\"\"\"", {"C:\\x\\qx_ergebnis.htm"}},
        SplitCase{"open  D", {"open", "D"}}, SplitCase{"a \"\" b", {"a", "", "b"}},
        SplitCase{"\"C:\\Ordner\\\" x", {"C:\\Ordner\\", "x"}}, SplitCase{"", {}},
        SplitCase{"a;rm -rf $HOME", {"a;rm", "-rf", "$HOME"}}));

// The script writes its arguments, each followed by "|", to args.txt beside itself and exits with
// 3.
TEST(ChildProcess, ExitCodeAndArgumentsAsGiven) {
  TempFolder temp;
  makeScript(temp.hostPath("prog"),
             "printf '%s|' \"$@\" > \"$(dirname \"$0\")/args.txt\"\nexit 3\n");
  ChildProcess child;
  // "prog.exe" must find the script "prog", and "$(id)" must arrive unexpanded.
  ASSERT_TRUE(child.start("\"" + temp.windowsPath("prog.exe") + "\" -x \"" +
                          temp.windowsPath("a b.pdf") + "\" \"$(id)\""));
  // The wait returns the exit code, and exitCode reports the same 3 afterwards.
  EXPECT_EQ(child.waitProcessingMessages(), 3u);
  EXPECT_EQ(child.exitCode(), 3u);
  QFile args(temp.hostPath("args.txt"));
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  // Drive paths arrive as host paths; nothing passes through a shell.
  EXPECT_EQ(args.readAll(), ("-x|" + temp.hostPath("a b.pdf") + "|$(id)|").toUtf8());
}

// Given one by one, each argument arrives whole: blanks and double quotes stay inside it.
TEST(ChildProcess, ArgumentVectorArrivesWhole) {
  TempFolder temp;
  makeScript(temp.hostPath("prog"), "printf '%s|' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
  ChildProcess child;
  // The list is passed without quoting, so a bare double quote and a blank stay inside their
  // arguments.
  ASSERT_TRUE(child.start(QStringList{temp.windowsPath("prog.exe"), "-x",
                                      temp.windowsPath("Akte \"M\" 2.pdf"), "\"", "a b"}));
  EXPECT_EQ(child.waitProcessingMessages(), 0u);
  QFile args(temp.hostPath("args.txt"));
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  EXPECT_EQ(args.readAll(), ("-x|" + temp.hostPath("Akte \"M\" 2.pdf") + "|\"|a b|").toUtf8());
}

struct StartError {
  const char* what;
  uint32_t error;
};
void PrintTo(const StartError& c, std::ostream* os) {
  *os << c.what;
}
class ChildProcessErrors : public ::testing::TestWithParam<StartError> {};
TEST_P(ChildProcessErrors, GiveWindowsErrorNumbers) {
  TempFolder temp;
  QFile plain(temp.hostPath("plain.exe"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  const QString what = GetParam().what;
  QString line;
  // The cases are a missing file (2), a missing folder (3), an empty file without execute
  // permission (5), and a bare name found nowhere on PATH (2).
  if (what == "missing") line = "\"" + temp.windowsPath("fehlt.exe") + "\"";
  if (what == "nofolder") line = "\"" + temp.windowsPath("kein\\fehlt.exe") + "\"";
  if (what == "notexecutable") line = "\"" + temp.windowsPath("plain.exe") + "\"";
  if (what == "bare") line = "gibt-es-nicht-varnik.exe";
  ChildProcess child;
  EXPECT_FALSE(child.start(line));
  EXPECT_EQ(child.lastError(), GetParam().error);
  // The error is also left for GetLastError.
  EXPECT_EQ(GetLastError(), GetParam().error);
}
INSTANTIATE_TEST_SUITE_P(Errors, ChildProcessErrors,
                         ::testing::Values(StartError{"missing", 2}, StartError{"nofolder", 3},
                                           StartError{"notexecutable", 5}, StartError{"bare", 2}));

// Whether a child outlives the program that started it is the starter's choice: asked to end
// with the program, it is gone soon after the program is killed; otherwise it goes on.
class ChildOfAKilledProgram : public ::testing::TestWithParam<bool> {};
TEST_P(ChildOfAKilledProgram, EndsWithItWhenAsked) {
  const bool endsWithProgram = GetParam();
  TempFolder temp;
  const QString pidFile = temp.hostPath("kind.pid");
  // The script writes its own pid to a ".part" file and renames it, so the pid file is whole once
  // it exists; exec keeps that pid for the sleep.
  makeScript(temp.hostPath("kind"),
             "echo $$ > \"$1.part\"\nmv \"$1.part\" \"$1\"\n"
             "exec sleep 120\n");
  // The starting program pauses forever after the start, so it still holds the child when it is
  // killed once the pid file appears.
  ASSERT_TRUE(testing_support::killWhileWorking(
      [&] {
        ChildProcess child;
        child.setEndsWithProgram(endsWithProgram);
        if (child.start(QStringList{temp.hostPath("kind"), pidFile}))
          for (;;) ::pause();
      },
      [&] { return QFile::exists(pidFile); }, 60000));
  const QList<pid_t> started = testing_support::processIdsIn(pidFile);
  ASSERT_EQ(started.size(), 1);
  if (endsWithProgram) {
    // When asked to end with the program, the child must be gone within 30000 ms.
    EXPECT_EQ(testing_support::processesLeftRunning(started, 30000), QList<pid_t>());
  } else {
    // Otherwise the child must still be running right after the kill.
    EXPECT_FALSE(testing_support::processEnded(started[0]));
    EXPECT_EQ(testing_support::processesLeftRunning(started, 0), started);
  }
}
INSTANTIATE_TEST_SUITE_P(Choice, ChildOfAKilledProgram, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "EndsWithIt" : "GoesOn");
});

// A start does not copy the program: our pages stay ours alone, so writing to them again after
// the start costs no page faults (a start through a copy of the program write-protects every
// page, and each one faults once more).
TEST(ChildProcess, StartLeavesTheProgramsPagesUnshared) {
  // 8192 pages give a clear margin: the limit below is kPages / 8, which is 1024 faults.
  constexpr size_t kPages = 8192;
  const size_t page = size_t(::sysconf(_SC_PAGESIZE));
  void* memory =
      ::mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  ::madvise(memory, kPages * page, MADV_NOHUGEPAGE);  // a fault per page, not per huge page
  auto touch = [&] {
    for (size_t i = 0; i < kPages; ++i) static_cast<volatile char*>(memory)[i * page] = char(i);
  };
  // RUSAGE_THREAD counts only this thread's faults.
  auto minorFaults = [] {
    struct rusage usage = {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
  };
  // The first pass makes every page present and private, so later faults can come only from the
  // start.
  touch();
  ChildProcess child;
  ASSERT_TRUE(child.start(QStringList{"/bin/true"}));
  const long before = minorFaults();
  touch();
  const long faults = minorFaults() - before;
  EXPECT_EQ(child.waitProcessingMessages(), 0u);
  ::munmap(memory, kPages * page);
  EXPECT_LT(faults, long(kPages / 8));
}

TEST(ChildProcess, WaitingKeepsProcessingMessages) {
  ChildProcess child;
  ASSERT_TRUE(child.start("/bin/sleep 0.3"));
  // While the child sleeps, exitCode reports STILL_ACTIVE.
  EXPECT_EQ(child.exitCode(), STILL_ACTIVE);
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(20);
  EXPECT_EQ(child.waitProcessingMessages(), 0u);
  // With a 20 ms timer over a sleep of about 300 ms, five ticks show that timer events kept
  // running during the wait.
  EXPECT_GE(ticks, 5);
}

// A ".exe" name finds the file without the extension, but an existing "both.exe" is preferred over
// "both". A missing program gives an empty path, and a bare name is searched on PATH.
TEST(Programs, ExeNameFindsTheFolderFileWithOrWithoutExtension) {
  TempFolder temp;
  makeScript(temp.hostPath("Koridex"));
  makeScript(temp.hostPath("both.exe"));
  makeScript(temp.hostPath("both"));
  EXPECT_EQ(resolveProgram(temp.windowsPath("Koridex.exe")), temp.hostPath("Koridex"));
  EXPECT_EQ(resolveProgram(temp.windowsPath("both.exe")), temp.hostPath("both.exe"));
  EXPECT_EQ(resolveProgram(temp.windowsPath("none.exe")), "");
  PathScope path(temp.hostPath());
  EXPECT_EQ(resolveProgram("Koridex.exe"), temp.hostPath("Koridex"));
}

struct BrowserCase {
  const char* windowsProgram;
  const char* installed;  // the one fake program on PATH
  const char* started;    // empty: the start fails with 2
};
void PrintTo(const BrowserCase& c, std::ostream* os) {
  *os << c.windowsProgram << " with " << c.installed;
}
class BrowserStarts : public ::testing::TestWithParam<BrowserCase> {};
// Results above 32 mean success, as in the Win32 ShellExecute; a failed start gives 2 and records
// nothing.
TEST_P(BrowserStarts, DefaultVerbStartsTheBrowserOfTheFamily) {
  TempFolder temp;
  makeScript(temp.hostPath(QString("bin/") + GetParam().installed));
  PathScope path(temp.hostPath("bin"));
  ShellRecorder recorder;
  const int result = ShellExecute(nullptr, "", GetParam().windowsProgram,
                                  "\"" + temp.windowsPath("qx_ergebnis.htm") + "\"", "", SW_SHOW);
  if (QString(GetParam().started).isEmpty()) {
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(recorder.starts().isEmpty());
    return;
  }
  EXPECT_GT(result, 32);
  ASSERT_EQ(recorder.starts().size(), 1);
  EXPECT_EQ(recorder.starts()[0].argv,
            QStringList({temp.hostPath(QString("bin/") + GetParam().started),
                         temp.hostPath("qx_ergebnis.htm")}));
}
// Each Windows browser name is served only by a program of its own family on PATH. The
// shell:AppsFolder entry maps the same way. A browser with no Linux family, or a program of
// another family, gives 2.
INSTANTIATE_TEST_SUITE_P(
    Browsers, BrowserStarts,
    ::testing::Values(BrowserCase{"firefox.exe", "firefox", "firefox"},
                      BrowserCase{"firefox.exe", "firefox-esr", "firefox-esr"},
                      BrowserCase{"chrome.exe", "google-chrome", "google-chrome"},
                      BrowserCase{"chrome.exe", "chromium", "chromium"},
                      BrowserCase{
                          "shell:AppsFolder\\Microsoft.MicrosoftEdge_8wekyb3d8bbwe!MicrosoftEdge",
                          "microsoft-edge", "microsoft-edge"},
                      BrowserCase{"iexplore.exe", "iexplore", ""},
                      BrowserCase{"firefox.exe", "chromium", ""}));

// Both a file and a URL with a blank go to xdg-open as one argument. A missing file fails with 2
// before any start, so only two starts are recorded.
TEST(ShellExecute, OpenGoesThroughXdgOpen) {
  TempFolder temp;
  makeScript(temp.hostPath("bin/xdg-open"));
  QFile pdf(temp.hostPath("Hilfe_Varnik_PDF.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
  pdf.close();
  PathScope path(temp.hostPath("bin"));
  ShellRecorder recorder;
  EXPECT_GT(ShellExecute(nullptr, "open", temp.windowsPath("Hilfe_Varnik_PDF.pdf"), "", "",
                         SW_SHOWNORMAL),
            32);
  EXPECT_GT(ShellExecute(nullptr, "open", "https://example.invalid/?q=a b", "", "", SW_SHOW), 32);
  EXPECT_EQ(ShellExecute(nullptr, "open", temp.windowsPath("fehlt.pdf"), "", "", SW_SHOW), 2);
  ASSERT_EQ(recorder.starts().size(), 2);
  EXPECT_EQ(recorder.starts()[0].argv,
            QStringList({temp.hostPath("bin/xdg-open"), temp.hostPath("Hilfe_Varnik_PDF.pdf")}));
  EXPECT_EQ(recorder.starts()[1].argv,
            QStringList({temp.hostPath("bin/xdg-open"), "https://example.invalid/?q=a b"}));
}

// No start hands a program root: the program asks for the rights it needs itself, so pkexec
// (or env, through which any program could be run as root) is never named here.
TEST(ShellExecute, RunAsStartsTheProgramItselfWithTheUsersRights) {
  TempFolder temp;
  makeScript(temp.hostPath("Koridex"));
  makeScript(temp.hostPath("bin/pkexec"));
  makeScript(temp.hostPath("bin/env"));
  PathScope path(temp.hostPath("bin"));
  ShellRecorder recorder;
  // RunAs runs the program itself with the split parameters; the pkexec and env scripts on PATH
  // are never started.
  EXPECT_GT(ShellExecute(nullptr, "RunAs", temp.windowsPath("Koridex.exe"), "open D", "", SW_SHOW),
            32);
  EXPECT_EQ(ShellExecute(nullptr, "RunAs", temp.windowsPath("fehlt.exe"), "", "", SW_SHOW), 2);
  ASSERT_EQ(recorder.starts().size(), 1);
  EXPECT_EQ(recorder.starts()[0].argv, QStringList({temp.hostPath("Koridex"), "open", "D"}));
}

// pkexec works only for a process whose parent still lives: a start with rights stays our
// child until it ends, and its end and exit code (pkexec's answer, passed on) can be asked for.
TEST(ShellExecute, RunAsStaysOurChildUntilItEnds) {
  TempFolder temp;
  // The script writes its parent's pid, then waits for a ".go" file and exits with 7.
  makeScript(temp.hostPath("Koridex"),
             "echo $PPID > \"$0.part\"\nmv \"$0.part\" \"$0.parent\"\n"
             "while [ ! -e \"$0.go\" ]; do sleep 0.01; done\nexit 7\n");
  ShellProcess process;
  EXPECT_EQ(process.exitCode(), STILL_ACTIVE);
  ASSERT_GT(ShellExecute(nullptr, "RunAs", temp.windowsPath("Koridex.exe"), "open D", "", SW_SHOW,
                         &process),
            32);
  ASSERT_TRUE(process.started());
  // The script writes its parent's number beside and renames it, so the file is whole once seen.
  ASSERT_TRUE(
      testing_support::waitUntil([&] { return QFile::exists(temp.hostPath("Koridex.parent")); },
                                 testing_support::kStateWaitMs));
  QFile parent(temp.hostPath("Koridex.parent"));
  ASSERT_TRUE(parent.open(QIODevice::ReadOnly));
  // The parent is this test process, so nothing stands between it and the started program.
  EXPECT_EQ(parent.readAll().trimmed().toLongLong(), qint64(::getpid()));
  EXPECT_TRUE(process.running());
  EXPECT_EQ(process.exitCode(), STILL_ACTIVE);
  // Creating the ".go" file lets the script end.
  ASSERT_TRUE(QFile(temp.hostPath("Koridex.go")).open(QIODevice::WriteOnly));
  EXPECT_TRUE(testing_support::waitUntil([&] { return !process.running(); },
                                         testing_support::kStateWaitMs));
  EXPECT_EQ(process.exitCode(), 7u);
}

// No recorder is set up here, so the script really runs and creates the "done" file.
TEST(ShellExecute, DetachedStartReallyRuns) {
  TempFolder temp;
  makeScript(temp.hostPath("touch-it"), "touch \"$1\"\n");
  EXPECT_GT(ShellExecute(nullptr, "open", temp.windowsPath("touch-it"),
                         "\"" + temp.windowsPath("done") + "\"", "", SW_SHOW),
            32);
  EXPECT_TRUE(testing_support::waitUntil([&] { return QFile::exists(temp.hostPath("done")); },
                                         testing_support::kStateWaitMs));
}
