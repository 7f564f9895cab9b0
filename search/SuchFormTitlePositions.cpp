// The title-positions handler of the search window: the title scan with the window as its host.
#include <QCheckBox>
#include <QPlainTextEdit>

#include "app/CurrentTitlePositions.h"
#include "app/SearchModuleState.h"
#include "app/SearchWindowHost.h"
#include "engine/StreamSearch.h"
#include "engine/TitlePositions.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/GuardedEvents.h"
#include "search/HiddenViewerScan.h"
#include "search/SuchForm.h"

namespace {

class SuchFormScanHost : public searchwindow::HiddenViewerScanHost<TitleScanHost> {
 public:
  using HiddenViewerScanHost::HiddenViewerScanHost;
  void showProgress(const QString& text) override {
    if (const SearchWindowHost& host = searchWindowHost()) host.showProgressCaption(text);
  }
  void noFurtherMarker() override {
    if (!form_.windowTitle().isEmpty()) form_.setWindowTitle(QString());
  }
  void stepComes() override {
    if (form_.TntMemo1 && !form_.TntMemo1->document()->isEmpty()) form_.TntMemo1->clear();
  }
  bool caseSensitive() const override {
    return form_.GrossKleinBeachten && form_.GrossKleinBeachten->isChecked();
  }
  // While the scan runs the viewers draw without feeding the memo.
  void documentScanStarts(const QString& documentPath) override {
    searchwindow::openInHiddenViewer(form_, databasefiles::DocumentKind::Utf8, documentPath);
  }
  // The messages that waited for the scan's end go through first.
  void documentScanEnds() override {
    platform::ProcessMessages();
    searchwindow::scanEndsInHiddenViewer(form_, databasefiles::DocumentKind::Utf8, -1, 0);
    searchModuleState().SearchModeActive = false;
  }
};

}  // namespace

void TSuchForm::runTitleScan() {
  SuchFormScanHost host(*this);
  TitlePositionsScan(host, *Search, currentTitleScanState()).scanTitlePositions();
}

void TSuchForm::Button4Click() {
  platform::guarded([this] { runTitleScan(); });
}
