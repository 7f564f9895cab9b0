#include "platform/processes/ProcessWait.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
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

ChildWaitOutcome waitForAnyChildOrQuit(const std::vector<ChildProcess*>& children,
                                       const StopCondition& stop) {
  ChildWaitOutcome outcome;
  // A quit that came before (while the caller processed messages) counts as well, also when
  // a child has ended already.
  if (quitPending(&outcome.quitCode)) {
    outcome.quitRequested = true;
    return outcome;
  }
  auto anyEnded = [&] {
    for (ChildProcess* child : children)
      if (!child->running()) return true;
    return false;
  };
  if (children.empty() || anyEnded()) {
    outcome.ended = true;
    return outcome;
  }
  if (stop && stop()) {
    outcome.stopped = true;
    return outcome;
  }
  QEventLoop loop;
  bool childEnded = false;
  // The stop condition can only change while messages are handled: it is asked each time the
  // loop has handled them and is about to sleep.
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  QMetaObject::Connection stopWatch;
  if (stop && dispatcher)
    stopWatch = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
      if (outcome.stopped || !stop()) return;
      outcome.stopped = true;
      loop.exit(0);
    });
  std::vector<int> descriptors;
  std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
  std::unique_ptr<QTimer> fallback;
  for (ChildProcess* child : children) {
    const int descriptor = processDescriptor(child->processId());
    if (descriptor < 0) {
      fallback = std::make_unique<QTimer>();
      break;
    }
    descriptors.push_back(descriptor);
    auto notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    QSocketNotifier* raw = notifier.get();
    QObject::connect(raw, &QSocketNotifier::activated, &loop, [&, raw] {
      raw->setEnabled(false);
      childEnded = true;
      loop.exit(0);
    });
    notifiers.push_back(std::move(notifier));
  }
  if (fallback) {
    // Without process descriptors the ends are looked for a hundred times a second.
    notifiers.clear();
    fallback->setInterval(10);
    QObject::connect(fallback.get(), &QTimer::timeout, &loop, [&] {
      if (!anyEnded()) return;
      childEnded = true;
      loop.exit(0);
    });
    fallback->start();
  }
  // A child may have ended between the first look and the notifiers' start.
  if (!anyEnded()) {
    const int code = loop.exec();
    if (!childEnded && !outcome.stopped && !anyEnded()) {
      outcome.quitRequested = true;
      outcome.quitCode = code;
    }
  }
  QObject::disconnect(stopWatch);
  notifiers.clear();
  for (const int descriptor : descriptors) ::close(descriptor);
  if (!outcome.quitRequested && !outcome.stopped) outcome.ended = true;
  return outcome;
}

ChildWaitOutcome waitForChildOrQuit(ChildProcess& child) {
  ChildWaitOutcome outcome = waitForAnyChildOrQuit({&child});
  if (outcome.ended) outcome.exitCode = child.exitCode();
  return outcome;
}

}  // namespace platform
