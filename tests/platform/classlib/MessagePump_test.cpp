// The throttled message pump: at most one processing per interval of work.
#include "platform/classlib/MessagePump.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// One throttling scenario: the interval, whether the first tick is already due, the sleeps before
// each of the two ticks, and the count expected after each tick.
struct PumpCase {
  const char* what;
  std::chrono::milliseconds interval;
  bool dueAtOnce;
  std::chrono::milliseconds waitBeforeFirstTick;
  std::chrono::milliseconds waitBeforeSecondTick;
  int afterFirstTick;
  int afterSecondTick;
};
void PrintTo(const PumpCase& c, std::ostream* os) {
  *os << c.what;
}

class Pump : public ::testing::TestWithParam<PumpCase> {};

// The function runs only when a tick comes once the interval has passed since the last run, or
// since construction when dueAtOnce is false.
TEST_P(Pump, ProcessesAtMostOncePerInterval) {
  const PumpCase& c = GetParam();
  int processed = 0;
  ThrottledMessagePump pump(
      c.interval, [&] { ++processed; }, c.dueAtOnce);
  std::this_thread::sleep_for(c.waitBeforeFirstTick);
  pump.tick();
  EXPECT_EQ(processed, c.afterFirstTick);
  std::this_thread::sleep_for(c.waitBeforeSecondTick);
  pump.tick();
  EXPECT_EQ(processed, c.afterSecondTick);
}

// With an hour's interval a second tick right after the first is never due. With 2 ms and 30 ms
// sleeps each tick is due, so the count goes 0 to 1 to 2, or 1 to 2 when the first tick is due at
// once.
INSTANTIATE_TEST_SUITE_P(Intervals, Pump,
                         ::testing::Values(PumpCase{"due at once, then throttled",
                                                    std::chrono::hours(1), true, 0ms, 0ms, 1, 1},
                                           PumpCase{"first interval counts from the start",
                                                    std::chrono::hours(1), false, 0ms, 0ms, 0, 0},
                                           PumpCase{"processes each time the interval has passed",
                                                    2ms, false, 30ms, 30ms, 1, 2},
                                           PumpCase{"due at once and again after the interval", 2ms,
                                                    true, 0ms, 30ms, 1, 2}));

TEST(Pump, WithoutAFunctionNothingHappens) {
  // With an empty function, ticks with a zero interval must not call anything or crash.
  ThrottledMessagePump pump(0ms, {}, true);
  pump.tick();
  pump.tick();
  SUCCEED();
}

TEST(Pump, TheSharedPumpProcessesPendingEvents) {
  // The first call of the program is due at once: a queued call runs inside it.
  bool ran = false;
  // The queued connection only puts the lambda on the event queue, so ran becomes true only if the
  // pump processes events.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
  ProcessMessagesNowAndThen();
  EXPECT_TRUE(ran);
}

}  // namespace
