/*
 * Brackets the scan of one document file in the hidden viewer: the opening sets the kind's flag
 * and search mode in the shared module state and loads the file in text or UTF-16 mode, the ending
 * sets the final selection and clears the flag again.
 */
#include "search/HiddenViewerScan.h"

#include "app/SearchModuleState.h"
#include "engine/DocumentKinds.h"
#include "viewer/BinHexModel.h"
#include "viewer/KvBinHex.h"

namespace searchwindow {

namespace {

// ofKind hands back a reference to one of the module state's three flags, so a write here changes
// the shared state.
bool& kindFlag(databasefiles::DocumentKind kind) {
  SearchModuleState& state = searchModuleState();
  return databasefiles::ofKind(kind, state.CurrentKindAnsi, state.CurrentKindUtf8,
                               state.CurrentKindUnicode);
}

}  // namespace

void openInHiddenViewer(TSuchForm& form, databasefiles::DocumentKind kind, const QString& path) {
  SearchModuleState& state = searchModuleState();
  kindFlag(kind) = true;
  state.SearchModeActive = true;
  BinHexModel& viewer2 = form.Viewer2->model();
  viewer2.SetMode(kind == databasefiles::DocumentKind::Unicode ? vbmodeUnicode : vbmodeText);
  viewer2.OpenFile(path, true);
  viewer2.SetSelection(0, 0, false, false);
}

void scanEndsInHiddenViewer(TSuchForm& form, databasefiles::DocumentKind kind,
                            int64_t selectionStart, int64_t selectionLength) {
  if (selectionStart >= 0)
    form.Viewer2->model().SetSelection(selectionStart, selectionLength, false, false);
  kindFlag(kind) = false;
}

}  // namespace searchwindow
