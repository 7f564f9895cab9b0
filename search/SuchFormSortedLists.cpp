// The sorted-list panel of the search window: the run over the document kinds, abort and
// close, the timer that finishes an abort, showing a finished list in the document pane, and
// how this window's controls follow the main window's list builder.
#include <QPalette>

#include "app/DesignControls.h"
#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "app/SearchWindowHost.h"
#include "engine/DatabaseFiles.h"
#include "engine/PhraseBuckets.h"
#include "engine/SortedListBuilder.h"
#include "engine/SplitDocumentFile.h"
#include "platform/classlib/Dialogs.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"
#include "search/SuchForm.h"
#include "viewer/KvBinHex.h"

using databasefiles::DocumentKind;

namespace {

constexpr int64_t kPieceSize = 20000000;
constexpr auto& kKinds = databasefiles::kDocumentKinds;

QString quoted(const QString& text) {
  return "\"" + text + "\"";
}

// The window's controls that a run disables and gives back.
QList<QWidget*> controlsOfARun(TSuchForm& form) {
  return {form.SortierteListenErstellenButton,
          form.TntEdit2,
          form.GrossKleinBeachten,
          form.NurGanzeWoerterCheckBox,
          form.TntEdit1,
          form.SpeedButton2,
          form.CancelBtn,
          form.WeiterSuche,
          form.nurWoerterButton,
          form.nurSaetzeButton,
          form.WoerterUndSaetzeButton};
}

QPushButton* loadButton(TSuchForm& form, DocumentKind kind) {
  return databasefiles::ofKind(kind, form.AnsiLadenButton, form.UTF8LadenButton,
                               form.UnicodeLadenButton);
}

}  // namespace

// The search window's side of the list builder: its option, the run's events mapped to its
// controls, and the shared run state.
class SuchFormSortedListHost : public SortedListRunHost {
 public:
  explicit SuchFormSortedListHost(TSuchForm& form) : form_(form) {}
  PhraseMode phraseMode() const override {
    if (form_.nurSaetzeButton->isChecked()) return PhraseMode::PhrasesOnly;
    if (form_.WoerterUndSaetzeButton->isChecked()) return PhraseMode::WordsAndPhrases;
    return PhraseMode::WordsOnly;
  }
  bool abortRequested() const override { return mainModuleState().AbortRequested; }
  void fallbackDriveLetterFound(const QString& letter) override {
    searchModuleState().FallbackDriveLetter = letter;
  }
  // Label2 and Label8 are emptied and the window's controls disabled for the run.
  void runStarts() override {
    form_.Label2->clear();
    form_.Label8->clear();
    for (QWidget* control : controlsOfARun(form_)) control->setEnabled(false);
    for (QWidget* control :
         {static_cast<QWidget*>(form_.ZeilenAlsListeSortieren),
          static_cast<QWidget*>(form_.AnsiLadenButton),
          static_cast<QWidget*>(form_.UTF8LadenButton),
          static_cast<QWidget*>(form_.UnicodeLadenButton), static_cast<QWidget*>(form_.OKBtn)})
      control->setEnabled(false);
    mainModuleState().SortedListsRunning = true;
    setProgressMinimum(0);
  }
  void runEnds() override { mainModuleState().SortedListsRunning = false; }
  void progressOf(int done, int total) override {
    setProgressMaximum(total);
    setProgressPosition(done);
  }
  void showProgress(const QString& text) override { form_.setWindowTitle(text); }
  void processMessages() override { platform::ProcessMessages(); }
  // The kind's load button is enabled when it is disabled.
  void documentKindFound(DocumentKind kind) override {
    QPushButton* button = loadButton(form_, kind);
    if (!button->isEnabled()) button->setEnabled(true);
  }

 private:
  // The bar keeps the run's maximum even where Qt would show a busy bar for a maximum of 0,
  // and clamps positions as the class library's bar does.
  void setProgressMinimum(int value) {
    minimum_ = value;
    form_.ProgressBar1->setMinimum(value);
  }
  void setProgressMaximum(int value) {
    maximum_ = value;
    form_.ProgressBar1->setMaximum(std::max(value, minimum_ + 1));
    setProgressPosition(form_.ProgressBar1->value());
  }
  void setProgressPosition(int value) {
    form_.ProgressBar1->setValue(std::clamp(value, minimum_, std::max(maximum_, minimum_)));
  }

  TSuchForm& form_;
  int minimum_ = 0;
  int maximum_ = 100;
};

QList<QWidget*> TSuchForm::sortedListPanelControls() const {
  return {Bevel5,
          Label4,
          ProgressBar1,
          SortierteListenErstellenButton,
          SortAbbrechenButton,
          nurWoerterButton,
          nurSaetzeButton,
          WoerterUndSaetzeButton,
          RadioGroup1};
}

SortedListRunHost& TSuchForm::sortedListRunHost() {
  if (!sortedListRunHost_) sortedListRunHost_ = std::make_unique<SuchFormSortedListHost>(*this);
  return *sortedListRunHost_;
}

void TSuchForm::buildSortedListsOf(const QString& documentPath) {
  MainModuleState& state = mainModuleState();
  if (!state.PhraseBuckets) CreatePhraseBuckets();
  ErstelleNachtraeglichSortierteListen(
      documentPath, sortedListFilesOf(state.BaseFolder, state.CurrentDatabaseName),
      *state.PhraseBuckets, sortedListRunHost());
}

void TSuchForm::ConnectSortedListPanel() {
  connect(SortierteListenErstellenButton, &QPushButton::clicked, this,
          &TSuchForm::SortierteListenErstellenButtonClick);
  connect(SortAbbrechenButton, &QPushButton::clicked, this, &TSuchForm::SortAbbrechenButtonClick);
  connect(Timer1, &platform::TTimer::OnTimer, this, &TSuchForm::Timer1Timer);
  connect(ZeilenAlsListeSortieren, &QPushButton::clicked, this,
          &TSuchForm::ZeilenAlsListeSortierenClick);
}

void TSuchForm::FinishSortedListRun() {
  for (QWidget* control : controlsOfARun(*this)) enableUnlessHeldByRun(control);
  ProgressBar1->setValue(ProgressBar1->minimum());
  Label4->setText(QStringLiteral("Fertig"));
  setWindowTitle(QString());
}

void TSuchForm::SortierteListenErstellenButtonClick() {
  // Not inside a database search: the run empties the temp folder that holds its pages.
  if (searchRunGoesOn()) return;
  MainModuleState& state = mainModuleState();
  SearchModuleState& search = searchModuleState();
  const QString& base = state.BaseFolder;
  const databasefiles::DatabaseFiles database(base, state.CurrentDatabaseName);

  platform::DeleteFilesByMask(platform::wideToAnsi(databasefiles::tempFolderMask(base)));
  QPalette bar = ProgressBar1->palette();
  bar.setColor(QPalette::Highlight, QColor(0x00, 0xFF, 0x00));
  ProgressBar1->setPalette(bar);

  // The shown document is released: the run may replace its list.
  Viewer->OpenFile(QString(), true);
  ViewerMemo->clear();
  Label2->clear();
  if (search.ViewerFileHandle.isValid() && search.ViewerFileHandle.handle()->isOpen()) {
    ViewerMemo->clear();
    search.ViewerFileHandle.close();
    state.ViewerFileClosed = true;
  } else {
    state.ViewerFileClosed = false;
  }
  design::setFontColor(Label4, platform::clWindowText);

  bool anyDocument = false;
  for (const DocumentKind kind : kKinds)
    anyDocument =
        anyDocument || platform::FileExists(platform::throughAnsi(database.documentFile(kind)));
  if (!anyDocument) {
    platform::MessageDlg("Für die Datenbank " + quoted(state.CurrentDatabaseName) +
                             " existieren keine Dokumente, die sortiert werden könnten!",
                         platform::DialogKind::Information, platform::mbOK);
    return;
  }
  if (state.AbortRequested) return;

  Timer1->setEnabled(true);
  setWindowTitle("Sortierung von: " + quoted(state.CurrentDatabaseName) + " läuft.");
  // An error (a document that cannot be read, a piece or list that cannot be written) ends
  // the run; the controls come back before its message is shown.
  try {
    for (const DocumentKind kind : kKinds) {
      if (state.AbortRequested) break;
      const QString document = database.documentFile(kind);
      if (!platform::FileExists(platform::throughAnsi(document)) ||
          platform::GetFileSize64(document) < 5)
        continue;
      if (!state.PhraseBuckets) CreatePhraseBuckets();
      state.PhraseBuckets->Clear(6);
      Label4->setText("Sortierte Liste von: " + state.CurrentDatabaseName +
                      databasefiles::documentEnding(kind));
      SplitDocumentFile(document, kPieceSize, base);
      for (int number = 1; number <= 5; ++number) state.PhraseBuckets->Clear(number);
      sortedListBuilder(document);
      ProgressBar1->setValue(ProgressBar1->maximum());
      if (const SearchWindowHost& host = searchWindowHost()) host.pauseInOpener(100);
    }
  } catch (...) {
    FinishSortedListRun();
    throw;
  }
  FinishSortedListRun();
}

void TSuchForm::SortAbbrechenButtonClick() {
  MainModuleState& state = mainModuleState();
  state.AbortRequested = true;
  setWindowTitle(QStringLiteral("Abbruch durch Benutzer! Bitte Geduld! Ich höre gleich auf!"));
  // A run stops at its next test of the flag; the timer closes the panel afterwards.
  if (state.SortedListsRunning) return;

  for (QWidget* control : sortedListPanelControls()) control->hide();
  const databasefiles::DatabaseFiles database(state.BaseFolder, state.CurrentDatabaseName);
  const int64_t leastSize[] = {3, 3, 5};
  // "Abbrechen" during a database search closes the panel too; what the search holds comes
  // back at its end.
  for (size_t i = 0; i < 3; ++i)
    if (platform::GetFileSize64(database.documentFile(kKinds[i])) >= leastSize[i])
      enableUnlessHeldByRun(loadButton(*this, kKinds[i]));
  for (QWidget* control : controlsOfARun(*this)) enableUnlessHeldByRun(control);
  Label4->setText(QStringLiteral("Sortierte Liste von: "));
  ProgressBar1->setValue(ProgressBar1->minimum());
  setWindowTitle(QString());
  if (Panel2->isHidden()) Panel2->show();
}

void TSuchForm::Timer1Timer() {
  SearchModuleState& search = searchModuleState();
  ++search.SortTimerTicks;
  MainModuleState& state = mainModuleState();
  if (!state.AbortRequested) return;
  state.SortedListsRunning = false;
  SortAbbrechenButtonClick();
  if (search.SortTimerTicks >= 10) Timer1->setEnabled(false);
}

void TSuchForm::ZeilenAlsListeSortierenClick() {
  SearchModuleState& search = searchModuleState();
  const MainModuleState& state = mainModuleState();
  // The in-document search's memo positions belong to the text shown before.
  MemoFirstMatchStart = 0;
  MemoHighlightStart = 0;
  search.SearchModeActive = false;
  search.SortedListShown = true;
  LesezeichenBtn->hide();
  search.ViewerPageDrawn = false;
  WeiterSuche->setEnabled(true);

  const databasefiles::DatabaseFiles database(state.BaseFolder, state.CurrentDatabaseName);
  for (const DocumentKind kind : kKinds) {
    const QString list = database.sortedListFile(kind);
    const bool lastLoaded = databasefiles::ofKind(
        kind, search.LastLoadedKindAnsi, search.LastLoadedKindUtf8, search.LastLoadedKindUnicode);
    if (!lastLoaded || !platform::FileExists(platform::throughAnsi(list))) continue;
    OpenDocumentInViewer(list, kind);
    search.DocumentKindPrefix =
        QString::fromUtf8(databasefiles::propertiesOf(kind).sortedListCaption);
    Label8->setText(search.DocumentKindPrefix + "DB: " + quoted(state.CurrentDatabaseName));
    Label8->adjustSize();
    Label2->clear();
    Label2->move(Label8->x() + Label8->width(), Label2->y());
  }
  TntEdit1Change();
}
