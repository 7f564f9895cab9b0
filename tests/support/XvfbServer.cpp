/*
 * Forks Xvfb, which reports its display number through a pipe; the parent reads that number, stops
 * the child on destruction, and builds a child environment with DISPLAY set to it and Qt on xcb.
 */
#include "tests/support/XvfbServer.h"
#include "tests/support/StateWait.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <string>

namespace testing_support {

XvfbServer::XvfbServer() {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_t pid = fork();
  // Child: stdio goes to /dev/null, -displayfd names the pipe's write end, and _exit(127) runs
  // only if exec fails.
  if (pid == 0) {
    close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
           "1280x1024x24", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return;
  }
  pid_ = pid;
  // Xvfb writes its display number once it accepts connections.
  std::string number;
  QDeadlineTimer deadline(kStateWaitMs);
  // Non-blocking reads with 10 ms sleeps keep the deadline in force; a newline, end of file or the
  // deadline stops reading.
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  while (!deadline.hasExpired()) {
    char c;
    ssize_t n = read(fds[0], &c, 1);
    if (n == 1) {
      if (c == '\n') break;
      number += c;
    } else if (n == 0) {
      break;
    } else {
      usleep(10000);
    }
  }
  close(fds[0]);
  if (!number.empty()) display_ = ":" + QString::fromStdString(number);
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    // Up to 200 polls of 10 ms, about 2 s, after SIGTERM; then SIGKILL and a blocking wait.
    for (int i = 0; i < 200 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(10000);
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
}

QProcessEnvironment XvfbServer::environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display_);
  env.insert("QT_QPA_PLATFORM", "xcb");
  return env;
}

}  // namespace testing_support
