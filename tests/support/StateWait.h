#pragma once
// The most a test waits for a state it needs (a window, a file, a signal, a program's end).
// CI runs the tests in parallel on a loaded machine, so the bound is generous: a sound run
// reaches its state long before, and only a fault runs into it.
namespace testing_support {

constexpr int kStateWaitMs = 120000;

}  // namespace testing_support
