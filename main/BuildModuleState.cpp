/*
 * One shared BuildModuleState, made on first use and kept for the program's life.
 */
#include "main/BuildModuleState.h"

BuildModuleState& buildModuleState() {
  static BuildModuleState state;
  return state;
}
