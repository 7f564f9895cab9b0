/*
 * Holds the program's one MainModuleState as a function-local static created on first use, and
 * creates and releases its two heap-held lists.
 */
#include "app/MainModuleState.h"

#include "engine/PhraseBuckets.h"
#include "platform/classlib/WideStringList.h"

// Defaulted here, where PhraseBucketSet and TWideStringList are complete types, because destroying
// the unique_ptr members needs them.
MainModuleState::MainModuleState() = default;
MainModuleState::~MainModuleState() = default;
MainModuleState::MainModuleState(MainModuleState&&) noexcept = default;
MainModuleState& MainModuleState::operator=(MainModuleState&&) noexcept = default;

MainModuleState& mainModuleState() {
  static MainModuleState state;
  return state;
}

void ListenCreat() {
  mainModuleState().TitlePositionsList = std::make_unique<platform::TWideStringList>();
}

void CreatePhraseBuckets() {
  mainModuleState().PhraseBuckets = std::make_unique<PhraseBucketSet>();
}

void ListenFree() {
  MainModuleState& state = mainModuleState();
  state.TitlePositionsList.reset();
  state.PhraseBuckets.reset();
}
