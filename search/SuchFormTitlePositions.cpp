// The title-positions handlers of the search window: thin wrappers over TitlePositions.
#include <QCheckBox>
#include <QPlainTextEdit>

#include "app/CurrentTitlePositions.h"
#include "app/SearchModuleState.h"
#include "app/SearchWindowHost.h"
#include "engine/StreamSearch.h"
#include "engine/TitlePositions.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/GuardedEvents.h"
#include "search/SuchForm.h"
#include "search/SuchFormDeferredEnabling.h"
#include "viewer/BinHexModel.h"
#include "viewer/KvBinHex.h"

namespace {

class SuchFormScanHost : public TitleScanHost {
 public:
  explicit SuchFormScanHost(TSuchForm& form) : form_(form), enabling_(form) {}
  void processMessages() override {
    enabling_.apply();
    TitleScanHost::processMessages();
  }
  void setMainCaption(const QString& caption) override {
    if (const SearchWindowHost& host = searchWindowHost()) host.showProgressCaption(caption);
  }
  void setSearchCaption(const QString& caption) override {
    if (form_.windowTitle() != caption) form_.setWindowTitle(caption);
  }
  void setSearchWindowEnabled(bool enabled) override { enabling_.set(enabled); }
  void clearMemo() override {
    if (form_.TntMemo1 && !form_.TntMemo1->document()->isEmpty()) form_.TntMemo1->clear();
  }
  bool caseSensitive() const override {
    return form_.GrossKleinBeachten && form_.GrossKleinBeachten->isChecked();
  }
  // While the scan runs the viewers draw without feeding the memo; the hidden viewer holds the
  // document file (taking the shared file from the pane).
  void documentScanStarts(const QString& documentPath) override {
    SearchModuleState& state = searchModuleState();
    state.SearchModeActive = true;
    state.CurrentKindUtf8 = true;
    state.LastOpenedPath = documentPath;
    BinHexModel& viewer2 = form_.Viewer2->model();
    viewer2.SetMode(vbmodeText);
    viewer2.OpenFile(documentPath, true);
    viewer2.SetSelection(0, 0, false, false);
  }
  void documentScanEnds() override {
    SearchModuleState& state = searchModuleState();
    state.CurrentKindUtf8 = false;
    state.SearchModeActive = false;
  }

 private:
  TSuchForm& form_;
  searchwindow::DeferredEnabling enabling_;
};

}  // namespace

void TSuchForm::Button4Click() {
  platform::guarded([this] {
    SuchFormScanHost host(*this);
    TitlePositionsScan(host, *Search, currentTitleScanState()).Button4Click();
  });
}

QString TSuchForm::GetPfadAnsi(qint64 offset) {
  return ::GetPfadAnsi(offset);
}
QString TSuchForm::GetPfadUtf8(qint64 offset) {
  return ::GetPfadUtf8(offset);
}
QString TSuchForm::GetPfadUnicode(qint64 offset) {
  return ::GetPfadUnicode(offset);
}
