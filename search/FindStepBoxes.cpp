/*
 * Turns a failed find step into an error box with no owner window, choosing text and caption by
 * the failure's reason.
 */
#include "search/FindStepBoxes.h"

#include "platform/classlib/Dialogs.h"

namespace searchwindow {

void showFindStepFailure(const FindStepFailure& failure) {
  constexpr unsigned kFlags = platform::MB_OK | platform::MB_ICONERROR;
  switch (failure.reason) {
    case FindStepFailure::Reason::DocumentNotOpened:
      platform::MessageBoxW(nullptr,
                            failure.documentPath + QStringLiteral(" kann nicht geöffnet werden."),
                            QStringLiteral("Error"), kFlags);
      return;
    case FindStepFailure::Reason::SearchFailed:
      // A search failure without a message shows no box, so the step ends silently.
      if (!failure.message.isEmpty())
        platform::MessageBoxW(nullptr, failure.message, QStringLiteral("Suche fehlgeschlagen"),
                              kFlags);
      return;
  }
}

}  // namespace searchwindow
