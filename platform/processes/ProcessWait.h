#pragma once
// Waiting for a started program while the windows stay alive: every window message is handled,
// and the thread sleeps until a message arrives or the program ends (no polling loop).
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/processes/Shell.h"

namespace platform {

struct ChildWaitOutcome {
  bool ended = false;          // the child has ended; exitCode is its code
  uint32_t exitCode = 0;       // GetExitCodeProcess after the end
  bool quitRequested = false;  // the application was told to quit while waiting
  int quitCode = 0;            // the code the application was told to end with
  bool stopped = false;        // the caller's stop condition came true while waiting
};

// Asked whenever the pending messages are handled; true ends the wait.
using StopCondition = std::function<bool()>;

// Handles messages until the child ends or the application's event loops are told to exit
// (QCoreApplication::exit / quit), also when that happened before the call. The child is left
// alone when the wait ends by a quit.
ChildWaitOutcome waitForChildOrQuit(ChildProcess& child);
// The same over several children: returns as soon as any of them has ended (ended set, the
// exit code left to the caller), a quit came, or the stop condition holds (also before the
// wait). The children are left alone either way.
ChildWaitOutcome waitForAnyChildOrQuit(const std::vector<ChildProcess*>& children,
                                       const StopCondition& stop = {});

}  // namespace platform
