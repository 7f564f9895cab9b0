#pragma once
// Long loops on the user-interface thread keep the windows alive by processing messages now
// and then: every few milliseconds of work, not after every step (a million message rounds
// cost more than the work itself).
#include <chrono>
#include <functional>

namespace platform {

class ThrottledMessagePump {
 public:
  // process runs at most once per interval (nothing happens when it is empty). With dueAtOnce
  // the first tick processes; otherwise the first interval is counted from the construction.
  ThrottledMessagePump(std::chrono::milliseconds interval, std::function<void()> process,
                       bool dueAtOnce = false);
  // Processes when the interval has passed since the last processing.
  void tick();

 private:
  std::chrono::milliseconds interval_;
  std::function<void()> process_;
  bool due_;
  std::chrono::steady_clock::time_point last_;
};

// ProcessMessages at most every 5 ms, shared by the long loops of the windows (the title scan
// and what comes after it); the first call of the program processes.
void ProcessMessagesNowAndThen();

}  // namespace platform
