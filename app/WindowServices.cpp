// The two windows of the running program, as the windows see each other.
#include "app/MainWindowServices.h"
#include "app/SearchWindowServices.h"

namespace {
MainWindowServices* mainWindow = nullptr;
SearchWindowServices* searchWindow = nullptr;
}  // namespace

MainWindowServices* mainWindowServices() {
  return mainWindow;
}
void setMainWindowServices(MainWindowServices* services) {
  mainWindow = services;
}

SearchWindowServices* searchWindowServices() {
  return searchWindow;
}
void setSearchWindowServices(SearchWindowServices* services) {
  searchWindow = services;
}
