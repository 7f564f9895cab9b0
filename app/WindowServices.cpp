// How the two windows of the running program reach each other: the main window drives the
// search window through its services, the search window reports through its host's handlers.
#include "app/SearchWindowHost.h"
#include "app/SearchWindowServices.h"

namespace {
SearchWindowServices* searchWindow = nullptr;
}  // namespace

SearchWindowHost& searchWindowHost() {
  static SearchWindowHost host;
  return host;
}

SearchWindowServices* searchWindowServices() {
  return searchWindow;
}
void setSearchWindowServices(SearchWindowServices* services) {
  searchWindow = services;
}
