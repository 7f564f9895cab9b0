// TMachPause waits while messages keep flowing, and nested waits end together.
#include "common/MachPause.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "platform/classlib/GuardedEvents.h"

TEST(MachPause, PauseForSetsTheIntervalAndWaitsThatLong) {
  TMachPause pause;
  pause.setInterval(60000);
  QElapsedTimer clock;
  clock.start();
  pause.PauseFor(100);
  const qint64 waited = clock.elapsed();
  EXPECT_EQ(pause.Interval(), 100);
  EXPECT_GE(waited, 90);
  EXPECT_LT(waited, 30000);  // not the interval it had before
}

// Three ticks of another timer need three passes of the wait's loop, however late a loaded
// machine lets each come; the third ends the wait by destroying the component.
TEST(MachPause, MessagesAreHandledDuringTheWait) {
  auto* pause = new TMachPause;
  pause->setInterval(60000);
  int ticks = 0;
  QTimer other;
  other.setInterval(20);
  QObject::connect(&other, &QTimer::timeout, [&] {
    if (++ticks == 3) delete pause;
  });
  other.start();
  QElapsedTimer clock;
  clock.start();
  pause->Pause();
  EXPECT_EQ(ticks, 3);
  EXPECT_LT(clock.elapsed(), 30000);  // not the wait's own interval
}

// A handler that runs during a wait and waits itself: both waits end at the next timer event.
// A loaded machine fires every timer late, so the test tells a restart apart by the order of
// two timers, which lateness keeps: overdue timers fire in the order of their deadlines.
TEST(MachPause, NestedWaitEndsBothAtTheNextTimerEvent) {
  TMachPause pause;
  pause.setInterval(2000);
  auto* timer = pause.findChild<platform::TTimer*>();
  ASSERT_NE(timer, nullptr);
  int fired = 0;
  bool referenceFired = false, referenceBeforeTheTimer = true;
  QObject::connect(timer, &platform::TTimer::OnTimer, [&] {
    if (++fired == 1) referenceBeforeTheTimer = referenceFired;
  });
  QElapsedTimer clock;
  qint64 innerStart = -1, innerEnd = -1;
  int firedAtInnerEnd = -1;
  QTimer::singleShot(500, Qt::PreciseTimer, &pause, [&] {
    innerStart = clock.elapsed();
    // Its deadline lies after the timer's own (2 s from the outer start, coarse timers within
    // 5 %; this handler runs no earlier than 500 ms) and before the one a restart by this wait
    // would give it (2 s from now, less 5 %).
    QTimer::singleShot(1750, Qt::PreciseTimer, &pause,
                       [&referenceFired] { referenceFired = true; });
    pause.Pause();
    innerEnd = clock.elapsed();
    firedAtInnerEnd = fired;
  });
  clock.start();
  pause.Pause();
  ASSERT_GE(innerStart, 0) << "the handler did not run during the wait";
  ASSERT_GE(innerEnd, 0);
  // The inner wait ends only at the timer event (a coarse timer may fire up to 5 % early).
  EXPECT_GE(innerEnd, 1800);
  EXPECT_EQ(firedAtInnerEnd, 1);
  // The inner wait did not restart the timer: it fired before the reference.
  EXPECT_FALSE(referenceBeforeTheTimer);
  EXPECT_EQ(fired, 1);  // the outer wait ended at the same event, not at a second one
}

TEST(MachPause, IntervalZeroReturnsAtOnce) {
  TMachPause pause;
  pause.setInterval(60000);
  QElapsedTimer clock;
  clock.start();
  pause.PauseFor(0);
  EXPECT_EQ(pause.Interval(), 0);
  pause.PauseFor(-5);
  EXPECT_EQ(pause.Interval(), 0);
  EXPECT_LT(clock.elapsed(), 30000);  // not the interval it had before
}

TEST(MachPause, TimerIsIdleOutsideAWait) {
  TMachPause pause;
  pause.setInterval(20);
  pause.Pause();
  // A stray timer event after the wait would leave done set and end the next wait at once.
  QElapsedTimer idle;
  idle.start();
  while (idle.elapsed() < 60) QCoreApplication::processEvents();
  QElapsedTimer clock;
  clock.start();
  pause.Pause();
  EXPECT_GE(clock.elapsed(), 15);
}
