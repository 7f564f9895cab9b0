// The search field, its "X" button, the history list under it and the phrase/or pair.
#include <QKeyEvent>
#include <QListWidget>

#include "app/DesignControls.h"
#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "engine/SearchWordHistory.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/ControlLists.h"
#include "platform/classlib/Dialogs.h"
#include "platform/files/WinFiles.h"
#include "platform/processes/Shell.h"
#include "platform/text/CodePage.h"
#include "search/FileLookup.h"
#include "search/SearchFieldRules.h"
#include "search/SuchForm.h"

namespace {

// The history list drops down this high under the field, as wide as the internet-search panel.
constexpr int kHistoryListHeight = 155;

}  // namespace

QString TSuchForm::SearchFieldBinding::fieldText() const {
  return form_.TntEdit2->text();
}

// The field's change signal runs the rules again, nested, before setText returns.
void TSuchForm::SearchFieldBinding::setFieldText(const QString& text) {
  form_.TntEdit2->setText(text);
}

void TSuchForm::SearchFieldBinding::setPhrase(bool phrase) {
  if (phrase)
    form_.PhraseCheckBox->setChecked(true);
  else
    form_.OderCheckBox->setChecked(true);
}

void TSuchForm::SearchFieldBinding::setSearchTextFileOpened(bool opened) {
  form_.SearchTextFileOpened = opened;
}

bool TSuchForm::SearchFieldBinding::fileExists(const QString& path) const {
  return platform::FileExists(path);
}

QString TSuchForm::SearchFieldBinding::findFileOnOtherDrive(const QString& path) const {
  return FindFileOnOtherDrive(path, mainModuleState().BaseFolder);
}

void TSuchForm::SearchFieldBinding::showInfo(const QString& text) {
  platform::MessageBoxW(&form_, text, QStringLiteral("Info"),
                        platform::MB_OK | platform::MB_ICONINFORMATION);
}

bool TSuchForm::SearchFieldBinding::confirm(const QString& text) {
  return platform::MessageDlg(text, platform::DialogKind::Confirmation,
                              platform::mbYes | platform::mbNo) == platform::mrYes;
}

void TSuchForm::SearchFieldBinding::openFile(const QString& path) {
  platform::ShellExecute(nullptr, QStringLiteral("open"), path, QString(), QString(),
                         platform::SW_SHOWNORMAL);
}

void TSuchForm::SearchFieldBinding::cancelWindow() {
  form_.CancelBtnClick();
}

void TSuchForm::SearchFieldBinding::setEchoCaption(const QString& caption) {
  form_.TntLabel1->setText(caption);
}

void TSuchForm::SearchFieldBinding::setSearchTextPresent(bool present) {
  form_.applySearchTextPresent(present);
}

void TSuchForm::CreateSearchInputHandlers() {
  searchFieldBinding_ = std::make_unique<SearchFieldBinding>(*this);
  connect(TntEdit2, &QLineEdit::textChanged, this, &TSuchForm::TntEdit2Change);
  connect(Button1, &QPushButton::clicked, this, &TSuchForm::Button1Click);
  connect(TntListBox2, &QListWidget::itemClicked, this, &TSuchForm::TntListBox2Click);
  connect(PhraseCheckBox, &QCheckBox::toggled, this, &TSuchForm::PhraseCheckBoxClick);
  connect(OderCheckBox, &QCheckBox::toggled, this, &TSuchForm::OderCheckBoxClick);
  OderCheckBox->setChecked(true);
}

void TSuchForm::TntEdit2Change() {
  searchFieldRules_.changed(*searchFieldBinding_);
}

void TSuchForm::putIntoSearchField(const QString& text) {
  if (!searchRunGoesOn()) TntEdit2->setText(text);
}

void TSuchForm::applySearchTextPresent(bool present) {
  platform::TColor fontColor = platform::clGreen;
  if (!present) {
    // A hint colour that is no colour text (a hand-edited registry) shows black.
    if (!platform::tryStringToColor(mainModuleState().HintColorText, fontColor))
      fontColor = platform::clBlack;
  }
  design::setFontColor(OKBtn, fontColor);
  design::setFontColor(SuchImInternetBtn, fontColor);
  const platform::TColor listColor = present ? platform::clWindow : platform::clScrollBar;
  design::setColor(TntComboBox1, listColor);
  design::setColor(TntListBox1, listColor);
  for (QWidget* control :
       {static_cast<QWidget*>(OKBtn), static_cast<QWidget*>(TntComboBox1),
        static_cast<QWidget*>(TntListBox1), static_cast<QWidget*>(Label5),
        static_cast<QWidget*>(TntLabel1), static_cast<QWidget*>(SuchImInternetBtn)}) {
    // The two search buttons stay held while a search goes on; its end gives them back.
    if (present)
      enableUnlessHeldByRun(control);
    else
      control->setEnabled(false);
  }
}

void TSuchForm::TntEdit2Click() {
  const bool hasEntries = TntListBox2->count() > 0;
  TntListBox2->resize(Panel2->width(), kHistoryListHeight);
  if (hasEntries && TntListBox2->isHidden()) {
    TntListBox2->raise();
    TntListBox2->show();
  } else if (hasEntries) {
    TntListBox2->hide();
  }
}

bool TSuchForm::TntEdit2KeyDown(int key) {
  if (TntListBox2->isVisible()) TntListBox2->hide();
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  // Enter presses "Lokale Suche"; without a search text the button is off and Enter does
  // nothing (the window stays open).
  if (OKBtn->isEnabled()) {
    OKBtn->setFocus();
    OKBtn->click();
  }
  return true;
}

void TSuchForm::Button1Click() {
  putIntoSearchField(QString());
}

void TSuchForm::TntListBox2Click() {
  if (searchRunGoesOn()) return;
  if (QListWidgetItem* item = TntListBox2->currentItem()) TntEdit2->setText(item->text());
  TntListBox2->hide();
  TntEdit2->setFocus();
  TntEdit2->deselect();
  TntEdit2->setCursorPosition(int(TntEdit2->text().size()));
}

void TSuchForm::PhraseCheckBoxClick() {
  OderCheckBox->setChecked(!PhraseCheckBox->isChecked());
}

void TSuchForm::OderCheckBoxClick() {
  PhraseCheckBox->setChecked(!OderCheckBox->isChecked());
}

SearchClosing TSuchForm::openForSearch(const SearchOpening& opening) {
  TntEdit2->setText(opening.searchText);  // runs the field's rules
  if (opening.clearInDocumentSearchText) TntEdit1->clear();
  if (opening.documentCaption) Label8->setText(*opening.documentCaption);
  // The grey list of searches without a document, unless the list holds a document kind's
  // history (shown in the window colour).
  if (!opening.historyFileWithoutDocument.isEmpty() &&
      design::color(TntListBox2) != platform::clWindow) {
    clearHistoryList();
    showHistoryList(platform::LoadControlLines(opening.historyFileWithoutDocument));
  }
  TntListBox2->hide();
  const int result = showModalForSearch();
  const SearchModuleState& state = searchModuleState();
  return {result,
          TntEdit2->text(),
          {state.AnsiDocumentShown, state.Utf8DocumentShown, state.UnicodeDocumentShown, NoAnsiHit,
           NoUtf8Hit, NoUnicodeHit, state.NoSearchResult}};
}

QStringList TSuchForm::putOnTopOfHistory(const QString& text) {
  QStringList items;
  items.reserve(TntListBox2->count());
  for (int i = 0; i < TntListBox2->count(); ++i) items << TntListBox2->item(i)->text();
  searchhistory::AddSearchText(items, text);
  // One update for the whole list, as the list's begin/end-update bracket gives.
  TntListBox2->setUpdatesEnabled(false);
  TntListBox2->clear();
  TntListBox2->addItems(items);
  TntListBox2->setUpdatesEnabled(true);
  return items;
}
