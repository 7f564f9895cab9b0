#pragma once
// A program killed with SIGKILL while it works: the work runs in a child process of the test,
// which is killed once a state shows it under way; then whether the processes it started are
// gone. Waits look at the state again and again up to a generous bound.
#include <errno.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QThread>
#include <functional>

namespace testing_support {

// Looks at the condition every few milliseconds until it holds or the time is up.
inline bool waitUntil(const std::function<bool()>& condition, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > milliseconds) return false;
    QThread::msleep(10);
  }
  return true;
}

// True once no process runs whose command line names something in the folder (a program of
// the folder, or a file in it as an argument).
inline bool noProcessUses(const QString& folder) {
  const QByteArray name = QFile::encodeName(folder);
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    entry.toInt(&number);
    if (!number) continue;
    QFile cmdline("/proc/" + entry + "/cmdline");
    if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(name)) return false;
  }
  return true;
}

// Whether the process has ended: gone, or ended and waiting for its new parent to reap it.
inline bool processEnded(pid_t pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  const qsizetype end = line.lastIndexOf(')');
  return end < 0 || line.mid(end + 2, 1) == "Z";
}

// Runs `work` in a child process, kills it with SIGKILL once `underWay` holds and reaps it.
// False when `underWay` did not come within the bound (the child is killed all the same).
inline bool killWhileWorking(const std::function<void()>& work,
                             const std::function<bool()>& underWay, int milliseconds) {
  const pid_t program = ::fork();
  if (program == 0) {
    work();
    ::_exit(0);
  }
  if (program < 0) return false;
  const bool seen = waitUntil(underWay, milliseconds);
  ::kill(program, SIGKILL);
  int status = 0;
  while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {
  }
  return seen;
}

// The process ids written one a line into a file.
inline QList<pid_t> processIdsIn(const QString& hostPath) {
  QFile file(hostPath);
  QList<pid_t> ids;
  if (!file.open(QIODevice::ReadOnly)) return ids;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (const pid_t id = pid_t(line.trimmed().toInt()); id > 0) ids.append(id);
  return ids;
}

// Waits for every process to end; the ones still running at the bound are killed (so that a
// failing test leaves nothing behind) and returned.
inline QList<pid_t> processesLeftRunning(const QList<pid_t>& ids, int milliseconds) {
  waitUntil(
      [&] {
        for (const pid_t id : ids)
          if (!processEnded(id)) return false;
        return true;
      },
      milliseconds);
  QList<pid_t> left;
  for (const pid_t id : ids)
    if (!processEnded(id)) {
      left.append(id);
      ::kill(id, SIGKILL);
    }
  return left;
}

}  // namespace testing_support
