// The title-positions handlers of the search window: thin wrappers over TitlePositions.
#include <QCheckBox>
#include <QPlainTextEdit>

#include "app/MainWindowServices.h"
#include "engine/StreamSearch.h"
#include "platform/ClassLib.h"
#include "search/SuchForm.h"
#include "search/SuchFormDeferredEnabling.h"
#include "search/TitlePositions.h"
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
    if (MainWindowServices* mainWindow = mainWindowServices()) mainWindow->setCaption(caption);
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

 private:
  TSuchForm& form_;
  searchwindow::DeferredEnabling enabling_;
};

}  // namespace

void TSuchForm::Button4Click() {
  platform::guarded([this] {
    SuchFormScanHost host(*this);
    TitlePositionsScan(host, Viewer2->model(), *Search).Button4Click();
  });
}

void TSuchForm::BuildUtf8TitlePositions(const QString& documentPath) {
  SuchFormScanHost host(*this);
  TitlePositionsScan(host, Viewer2->model(), *Search).BuildUtf8TitlePositions(documentPath);
}

void TSuchForm::FindUtf8_TitelPos(bool first) {
  SuchFormScanHost host(*this);
  TitlePositionsScan(host, Viewer2->model(), *Search).FindUtf8_TitelPos(first);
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
