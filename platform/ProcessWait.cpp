#include "platform/ProcessWait.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <limits>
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

// Whether the application has been told to quit: an event loop started after that ends at
// once with -1 (the code is not kept; the program's own quit uses 0), one told to quit
// meanwhile with the quit's code.
bool quitPending(int* code) {
  constexpr int kNoQuit = std::numeric_limits<int>::min() + 7;
  QEventLoop loop;
  QTimer::singleShot(0, &loop, [&loop] { loop.exit(kNoQuit); });
  const int result = loop.exec();
  if (result == kNoQuit) return false;
  *code = result == -1 ? 0 : result;
  return true;
}

}  // namespace

ChildWaitOutcome waitForChildOrQuit(ChildProcess& child) {
  ChildWaitOutcome outcome;
  // A quit that came before (while the caller processed messages) counts as well, also when
  // the child has ended already.
  if (quitPending(&outcome.quitCode)) {
    outcome.quitRequested = true;
    return outcome;
  }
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
