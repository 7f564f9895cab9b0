#include "common/MachPause.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "platform/classlib/ClassLib.h"
#include "platform/classlib/GuardedEvents.h"

TMachPause::TMachPause(QObject* owner) : QObject(owner), timer_(new platform::TTimer(this)) {
  timer_->setEnabled(false);
  connect(timer_, &platform::TTimer::OnTimer, this, &TMachPause::PauseTimerFired);
}

// The timer is a child of the component and goes with it.
TMachPause::~TMachPause() = default;

int TMachPause::Interval() const {
  return timer_ ? timer_->interval() : 0;
}

void TMachPause::setInterval(int milliseconds) {
  if (timer_) timer_->setInterval(std::max(0, milliseconds));
}

void TMachPause::PauseTimerFired() {
  done_ = true;
}

void TMachPause::Pause() {
  if (!timer_) return;
  if (timer_->interval() <= 0) {
    // A message timer of 0 ms would never fire; waiting no time is what the caller asked.
    platform::ProcessMessages();
    return;
  }
  done_ = false;
  timer_->setEnabled(true);  // a wait already running keeps its timer counting
  // The loop wakes at least every millisecond instead of spinning; any message that arrives
  // meanwhile wakes it at once.
  QTimer wake;
  wake.setTimerType(Qt::PreciseTimer);
  wake.setInterval(1);
  wake.start();
  const QPointer<TMachPause> self(this);
  for (;;) {
    platform::ProcessMessages();
    if (!self) return;  // a handler destroyed the component while it waited
    if (done_) break;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!self) return;
    if (done_) break;
  }
  if (timer_) timer_->setEnabled(false);
}

void TMachPause::PauseFor(int milliseconds) {
  if (!timer_) return;
  const int wanted = std::max(0, milliseconds);
  if (!(milliseconds >= 0 && milliseconds == timer_->interval())) timer_->setInterval(wanted);
  Pause();
}
