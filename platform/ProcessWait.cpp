#include "platform/ProcessWait.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

namespace platform {

namespace {

// A descriptor that becomes readable when the process ends (-1 where the kernel has none).
int processDescriptor(int64_t pid) {
#ifdef SYS_pidfd_open
  if (pid > 0) return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#endif
  (void)pid;
  return -1;
}

}  // namespace

ChildWaitOutcome waitForChildOrQuit(ChildProcess& child) {
  ChildWaitOutcome outcome;
  if (!child.running()) {
    outcome.ended = true;
    outcome.exitCode = child.exitCode();
    return outcome;
  }
  QEventLoop loop;
  bool childEnded = false;
  const int descriptor = processDescriptor(child.processId());
  std::unique_ptr<QSocketNotifier> notifier;
  std::unique_ptr<QTimer> fallback;
  if (descriptor >= 0) {
    notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, &loop, [&] {
      notifier->setEnabled(false);
      childEnded = true;
      loop.exit(0);
    });
  } else {
    // Without a process descriptor the end is looked for a hundred times a second.
    fallback = std::make_unique<QTimer>();
    fallback->setInterval(10);
    QObject::connect(fallback.get(), &QTimer::timeout, &loop, [&] {
      if (child.running()) return;
      childEnded = true;
      loop.exit(0);
    });
    fallback->start();
  }
  // The child may have ended between the first look and the notifier's start.
  if (child.running()) {
    const int code = loop.exec();
    if (!childEnded && child.running()) {
      outcome.quitRequested = true;
      outcome.quitCode = code;
    }
  }
  notifier.reset();
  if (descriptor >= 0) ::close(descriptor);
  if (!outcome.quitRequested) {
    outcome.ended = true;
    outcome.exitCode = child.exitCode();
  }
  return outcome;
}

}  // namespace platform
