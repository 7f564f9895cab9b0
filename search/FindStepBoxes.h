#pragma once
// The boxes the search window shows for a failed find step of the database search or the
// title scan.
#include "engine/FindStep.h"

namespace searchwindow {

// A document file the stream search cannot open: "<path> kann nicht geöffnet werden." under
// the caption "Error"; an error of the search: its message (when it has one) under the
// caption "Suche fehlgeschlagen". Both with the error icon and OK.
void showFindStepFailure(const FindStepFailure& failure);

}  // namespace searchwindow
