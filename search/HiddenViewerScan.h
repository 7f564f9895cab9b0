#pragma once
// The search window's side of a scan over a document file, shared by the database search's
// and the title scan's hosts: the window is disabled around each find step (applied when
// messages are processed), a failed step shows its box, and the hidden viewer Viewer2 holds
// the document being scanned.
#include <QString>
#include <cstdint>

#include "engine/DatabaseFiles.h"
#include "search/FindStepBoxes.h"
#include "search/SuchForm.h"
#include "search/SuchFormDeferredEnabling.h"

namespace searchwindow {

// The scan of the kind's document file starts: the kind's flag is set and the hidden viewer
// opens the document (taking the shared file from the pane) with nothing selected.
void openInHiddenViewer(TSuchForm& form, databasefiles::DocumentKind kind, const QString& path);
// The scan has ended: the hidden viewer is left with the given line selected (start -1: the
// selection stays as it is), and the kind's flag is cleared.
void scanEndsInHiddenViewer(TSuchForm& form, databasefiles::DocumentKind kind,
                            int64_t selectionStart, int64_t selectionLength);

// Host (the database search's or the title scan's) with the find steps' events mapped to the
// search window.
template <typename Host>
class HiddenViewerScanHost : public Host {
 public:
  explicit HiddenViewerScanHost(TSuchForm& form) : form_(form), enabling_(form) {}
  void findStepStarts() override { enabling_.set(false); }
  void findStepEnds() override { enabling_.set(true); }
  void findStepFailed(const FindStepFailure& failure) override { showFindStepFailure(failure); }
  void processMessages() override {
    enabling_.apply();
    Host::processMessages();
  }

 protected:
  TSuchForm& form_;

 private:
  DeferredEnabling enabling_;
};

}  // namespace searchwindow
