// TMachPause waits while messages keep flowing, and nested waits end together.
#include "common/MachPause.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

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

TEST(MachPause, MessagesAreHandledDuringTheWait) {
  TMachPause pause;
  pause.setInterval(500);
  int ticks = 0;
  QTimer other;
  other.setInterval(20);
  QObject::connect(&other, &QTimer::timeout, [&ticks] { ++ticks; });
  other.start();
  pause.Pause();
  EXPECT_GE(ticks, 3);
}

// A handler that runs during a wait and waits itself: both waits end at the next timer event.
TEST(MachPause, NestedWaitEndsBothAtTheNextTimerEvent) {
  TMachPause pause;
  pause.setInterval(2000);
  QElapsedTimer clock;
  qint64 innerStart = -1, innerEnd = -1;
  QTimer::singleShot(500, [&] {
    innerStart = clock.elapsed();
    pause.Pause();
    innerEnd = clock.elapsed();
  });
  clock.start();
  pause.Pause();
  const qint64 outerEnd = clock.elapsed();
  ASSERT_GE(innerStart, 0) << "the handler did not run during the wait";
  ASSERT_GE(innerEnd, 0);
  // The timer was not restarted by the inner wait: it fires 2 s after the outer start, not a
  // whole interval after the inner one, however late that began.
  EXPECT_GE(innerEnd, 1900);
  EXPECT_LT(innerEnd, innerStart + 1900);
  EXPECT_LT(outerEnd - innerEnd, 1500);  // not a second interval later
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
