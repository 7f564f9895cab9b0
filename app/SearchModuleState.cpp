/*
 * Holds the one SearchModuleState, created on first call.
 */
#include "app/SearchModuleState.h"

SearchModuleState& searchModuleState() {
  static SearchModuleState state;
  return state;
}
