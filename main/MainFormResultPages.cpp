// The main window's part of a database search: its busy display, the page entries in
// TntRichEdit1, the result-page writer and the browser start.
#include "app/MainModuleState.h"
#include "engine/ResultPages.h"
#include "main/BrowserStart.h"
#include "main/MainForm.h"
#include "platform/classlib/MessagePump.h"
#include "platform/files/DriveMap.h"

namespace {

class MainFormPageHost : public resultpages::ResultPageHost {
 public:
  MainFormPageHost(TMainForm_QX_PDF& form, const SearchResultPage& page)
      : form_(form), page_(page) {}
  bool searchCancelled() override {
    platform::ProcessMessagesNowAndThen();
    return page_.searchCancelled && page_.searchCancelled();
  }
  void pageDone() override {
    form_.GeduldLabel->clear();
    form_.GedultTimer->setEnabled(false);
  }
  void startBrowser(const QString& target) override { form_.StarteInternetBrowser(target); }

 private:
  TMainForm_QX_PDF& form_;
  const SearchResultPage& page_;
};

}  // namespace

void TMainForm_QX_PDF::showSearchBusy() {
  TntRichEdit1->clear();
  Label1->setText(QStringLiteral("Suche läuft..."));
  GedultTimer->setEnabled(true);
  GeduldLabel->move(BitBtn2->x() + BitBtn2->width() / 2 - 20, GeduldLabel->y());
}

void TMainForm_QX_PDF::stopPatienceTimer() {
  GedultTimer->setEnabled(false);
}

void TMainForm_QX_PDF::SchreibHTMLDocNeu(const SearchResultPage& handedOver) {
  TntRichEdit1->setPlainText(handedOver.entries.join(u'\n'));
  // The lines as they were handed over: the rich edit's own line breaking is not asked.
  resultpages::ResultPageInput input = handedOver;
  input.baseFolder = mainModuleState().BaseFolder;
  input.hostPathOf = [](const QString& path) { return platform::DriveMap::toHostPath(path); };
  MainFormPageHost host(*this, handedOver);
  const QStringList page = resultpages::writeResultPage(input, host);
  Memo->setPlainText(page.join(u'\n'));
}

void TMainForm_QX_PDF::StarteInternetBrowser(const QString& target) {
  ::StarteInternetBrowser(target);
}
