/*
 * ThrottledMessagePump runs its callback on tick only when due_ is set or the interval has passed
 * since last_. ProcessMessagesNowAndThen shares one static pump among all callers.
 */
#include "platform/classlib/MessagePump.h"

#include "platform/classlib/ClassLib.h"

namespace platform {

ThrottledMessagePump::ThrottledMessagePump(std::chrono::milliseconds interval,
                                           std::function<void()> process, bool dueAtOnce)
    : interval_(interval),
      process_(std::move(process)),
      due_(dueAtOnce),
      last_(std::chrono::steady_clock::now()) {}

void ThrottledMessagePump::tick() {
  if (!process_) return;
  const auto now = std::chrono::steady_clock::now();
  // With a 5 ms interval, a tick 3 ms after the last processing returns at once, and one at 6 ms
  // processes and resets last_.
  if (!due_ && now - last_ < interval_) return;
  due_ = false;
  last_ = now;
  process_();
}

void ProcessMessagesNowAndThen() {
  static ThrottledMessagePump pump(
      std::chrono::milliseconds(5), [] { ProcessMessages(); }, true);
  pump.tick();
}

}  // namespace platform
