/*
 * Builds the current database's file set from the main module state's base folder and database
 * name, and uses it both for the title scan's state and for finding a document path by offset in a
 * title-positions file.
 */
#include "app/CurrentTitlePositions.h"

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "engine/TitleIndex.h"
#include "platform/classlib/MessagePump.h"
#include "platform/classlib/WideStringList.h"

// Built anew at each call, so a changed CurrentDatabaseName takes effect at once.
databasefiles::DatabaseFiles currentDatabaseFiles() {
  const MainModuleState& state = mainModuleState();
  return databasefiles::DatabaseFiles(state.BaseFolder, state.CurrentDatabaseName);
}

TitleScanState currentTitleScanState() {
  return {currentDatabaseFiles(), mainModuleState().TitlePositionsList,
          searchModuleState().DocumentMarkerPrefix};
}

QString GetPfadFromTitleFile(databasefiles::DocumentKind kind, int64_t offset) {
  const platform::TWideStringList& list = titleindex::loadTitlePositions(
      mainModuleState().TitlePositionsList, currentDatabaseFiles().titlePositionsFile(kind));
  return lookupTitlePath(list.lines(), offset, platform::ProcessMessagesNowAndThen);
}
