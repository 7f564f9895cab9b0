// The main window's sorted-list run: the list builder on the current database, with the
// search window's panel and controls as its host.
#include "app/MainModuleState.h"
#include "app/SearchWindowServices.h"
#include "engine/PhraseBuckets.h"
#include "engine/SortedListBuilder.h"
#include "main/MainForm.h"

void TMainForm_QX_PDF::ErstelleNachtraeglichSortierteListen(const QString& documentPath) {
  MainModuleState& state = mainModuleState();
  SearchWindowServices* search = searchWindowServices();
  if (!search) return;
  if (!state.PhraseBuckets) CreatePhraseBuckets();
  ::ErstelleNachtraeglichSortierteListen(
      documentPath, sortedListFilesOf(state.BaseFolder, state.CurrentDatabaseName),
      *state.PhraseBuckets, search->sortedListRunHost());
}
