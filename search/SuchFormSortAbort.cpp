// "Abbrechen / Schließen" of the sorted-list panel.
#include "app/MainModuleState.h"
#include "search/SuchForm.h"

void TSuchForm::SortAbbrechenButtonClick() {
  mainModuleState().AbortRequested = true;
  // A running list build sees the request and closes the panel when it stops.
  if (!mainModuleState().SortedListsRunning) HideSortedListPanel();
}
