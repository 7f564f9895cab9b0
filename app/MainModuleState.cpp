#include "app/MainModuleState.h"

#include "engine/PhraseBuckets.h"
#include "platform/classlib/WideStringList.h"

MainModuleState::MainModuleState() = default;
MainModuleState::~MainModuleState() = default;
MainModuleState::MainModuleState(MainModuleState&&) noexcept = default;
MainModuleState& MainModuleState::operator=(MainModuleState&&) noexcept = default;

MainModuleState& mainModuleState() {
  static MainModuleState state;
  return state;
}

void ListenCreat() {
  MainModuleState& state = mainModuleState();
  auto plain = [] { return std::make_unique<platform::TWideStringList>(); };
  auto sorted = [] {
    auto list = std::make_unique<platform::TWideStringList>();
    list->setSorted(true);
    return list;
  };
  state.TitlePositionsList = plain();
  state.DriveFileList = plain();
  state.SelectedFilesList = plain();
  state.IndexedPathsList = plain();
  state.DocumentTextsList = plain();
  state.SearchLaunchSortedList1 = sorted();
  state.SearchLaunchSortedList2 = sorted();
}

void CreatePhraseBuckets() {
  mainModuleState().PhraseBuckets = std::make_unique<PhraseBucketSet>();
}

void ListenFree() {
  MainModuleState& state = mainModuleState();
  state.TitlePositionsList.reset();
  state.DriveFileList.reset();
  state.SelectedFilesList.reset();
  state.IndexedPathsList.reset();
  state.DocumentTextsList.reset();
  state.SearchLaunchSortedList1.reset();
  state.SearchLaunchSortedList2.reset();
  state.PhraseBuckets.reset();
}
