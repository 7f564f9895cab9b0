// The main window's part of a database search: its busy display, the page entries in
// TntRichEdit1, the result-page writer and the browser start.
#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "engine/ResultPages.h"
#include "main/BrowserStart.h"
#include "main/MainForm.h"
#include "platform/classlib/MessagePump.h"
#include "platform/files/DriveMap.h"

namespace {

class MainFormPageHost : public resultpages::ResultPageHost {
 public:
  explicit MainFormPageHost(TMainForm_QX_PDF& form) : form_(form) {}
  bool searchCancelled() override {
    platform::ProcessMessagesNowAndThen();
    return searchModuleState().SearchCancelled;
  }
  void stopPatienceDisplay() override {
    form_.GeduldLabel->clear();
    form_.GedultTimer->setEnabled(false);
  }
  void startBrowser(const QString& target) override { form_.StarteInternetBrowser(target); }

 private:
  TMainForm_QX_PDF& form_;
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
  MainModuleState& main = mainModuleState();
  resultpages::ResultPageInput input;
  // The lines as they were handed over: the rich edit's own line breaking is not asked.
  input.entries = handedOver.entries;
  input.searchText = handedOver.searchText;
  input.hitCount = handedOver.hitCount;
  input.caseSensitive = handedOver.caseSensitive;
  input.wholeWords = handedOver.wholeWords;
  input.morePagesFollow = main.MorePagesFollow;
  input.searchTextFileOpened = searchModuleState().SearchTextFileOpened;
  input.databaseName = main.CurrentDatabaseName;
  input.baseFolder = main.BaseFolder;
  input.hostPathOf = [](const QString& path) { return platform::DriveMap::toHostPath(path); };
  MainFormPageHost host(*this);
  const QStringList page = resultpages::writeResultPage(input, main.ResultPageNumber, host);
  Memo->setPlainText(page.join(u'\n'));
}

void TMainForm_QX_PDF::StarteInternetBrowser(const QString& target) {
  ::StarteInternetBrowser(target);
}
