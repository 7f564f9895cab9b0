#pragma once
// TSuchForm: the search window. Left pane: search field, history list, options, internet
// search and the sorted-list panel; right pane: the document pane with the viewer and the
// overlay memo; bottom bar: the search, load and cancel buttons.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>
#include <memory>

#include "app/SearchWindowServices.h"
#include "platform/ClassLib.h"
#include "search/SearchFieldRules.h"

class TKvBinHex;
class TTitleBar;
class TKvStreamSearch;
class TMachPause;

class TSuchForm : public QDialog, public SearchWindowServices {
  Q_OBJECT
 public:
  explicit TSuchForm(QWidget* parent = nullptr);
  ~TSuchForm() override;

  // Tool bar and the three regions
  QFrame* ToolBar1;
  QToolButton* SpeedButton3;
  QWidget* ToolButton1;
  QToolButton* SpeedButton1;
  QToolButton* SpeedButton2;
  QSplitter* Splitter1;
  QFrame* PanelLinks;
  QFrame* PanelRechts;
  QFrame* PanelUnten;

  // Left pane
  QLineEdit* TntEdit2;
  QPushButton* Button1;
  QListWidget* TntListBox2;
  QCheckBox* GrossKleinBeachten;
  QCheckBox* NurGanzeWoerterCheckBox;
  QLabel* Label1;
  QLabel* Label3;
  QFrame* Panel2;
  QLabel* Label5;
  QComboBox* TntComboBox1;
  QListWidget* TntListBox1;
  QLabel* TntLabel1;
  // The sorted-list panel
  QFrame* Bevel5;
  QLabel* Label4;
  QProgressBar* ProgressBar1;
  QPushButton* SortierteListenErstellenButton;
  QPushButton* SortAbbrechenButton;
  QGroupBox* RadioGroup1;
  QRadioButton* nurWoerterButton;
  QRadioButton* nurSaetzeButton;
  QRadioButton* WoerterUndSaetzeButton;

  // Bottom bar
  QPushButton* SuchImInternetBtn;
  QPushButton* OKBtn;
  QPushButton* ZeilenAlsListeSortieren;
  QPushButton* UTF8LadenButton;
  QPushButton* AnsiLadenButton;
  QPushButton* UnicodeLadenButton;
  QPushButton* CancelBtn;
  QPushButton* Button4;

  // Right pane: the document pane
  QLabel* Label8;
  QLabel* Label2;
  QLabel* Image4;
  QLineEdit* TntEdit1;
  QPushButton* Button2;
  QPushButton* WeiterSuche;
  QPushButton* LesezeichenBtn;
  TKvBinHex* Viewer = nullptr;
  QPlainTextEdit* ViewerMemo;    // read-only overlay memo, a child of Viewer
  TKvBinHex* Viewer2 = nullptr;  // hidden line reader, a child of Viewer
  QPlainTextEdit* TntMemo1;      // hidden Unicode memo
  QMenu* PopupMenu1;
  QAction* TextinSuchleistelinksbertragen1;

  // Hidden at window level
  QCheckBox* chkUnicode;
  QCheckBox* chkUnicodeBE;
  QLineEdit* ClipbrdTntEdit;
  QCheckBox* PhraseCheckBox;
  QCheckBox* OderCheckBox;
  QLabel* Image1;
  QLabel* Image2;
  QLabel* Image3;

  // Components without a window
  TKvStreamSearch* Search = nullptr;
  platform::TTimer* Timer1;
  platform::TTimer* Timer2;
  TMachPause* MachPause1;  // the window's own pause component; the pauses use the main window's

  // What the other windows ask of this one (SearchWindowServices).
  QWidget* searchWindow() override { return this; }
  int showModalForSearch() override;
  void runTitleScan() override { Button4Click(); }
  void closeDocument() override;
  void resetDocumentStatus() override;
  void clearHistoryList() override;
  void showHistoryList(const QStringList& lines) override;
  void setViewerFontSize(int pointSize) override;
  int viewerFontSize() const override;
  void setWindowColor(platform::TColor color) override;
  void setPanelColor(platform::TColor color) override;
  QList<QWidget*> hintColorControls() const override;
  QString searchText() const override;
  void setSearchText(const QString& text) override;
  void clearInDocumentSearchText() override;
  void setDocumentCaption(const QString& text) override;
  bool historyListHoldsDocumentKind() const override;
  void hideHistoryList() override;
  QStringList historyItems() const override;
  void setHistoryItems(const QStringList& items) override;
  // ShowHint of ViewerMemo (the short hint at the mouse cursor).
  void setViewerMemoHintsShown(bool shown) override;
  bool viewerMemoHintsShown() const { return viewerMemoHintsShown_; }
  void setViewerMemoHint(const QString& hint);

  // The title positions (defined with the title scan).
  void BuildUtf8TitlePositions(const QString& documentPath);
  void FindUtf8_TitelPos(bool first);
  QString GetPfadAnsi(qint64 offset);
  QString GetPfadUtf8(qint64 offset);
  QString GetPfadUnicode(qint64 offset);

 public slots:
  void Button4Click();

  // The window as a frame (SuchFormShell.cpp).
  void FormPaint();
  void FormResize();
  void FormClick();
  void ApplicationActivate();
  void ApplicationEvents1Message();
  void CancelBtnClick();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void Splitter1Moved();
  // "Lokale Suche": the button's modal result 1, then its handler, then the window closes.
  void OKBtnClicked();
  // The database search of "Lokale Suche" (SuchFormSearchRun.cpp).
  void OKBtnClick();
  // The sorted-list panel's "Abbrechen / Schließen".
  void SortAbbrechenButtonClick();

  // The search field and its history list (SuchFormSearchInput.cpp).
  void TntEdit2Change();
  void TntEdit2Click();
  // True when the key was taken (Enter).
  bool TntEdit2KeyDown(int key);
  void Button1Click();
  void TntListBox2Click();
  void PhraseCheckBoxClick();
  void OderCheckBoxClick();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The controls, region by region (one file each: SuchFormToolBar.cpp, SuchFormLeftPane.cpp,
  // SuchFormBottomBar.cpp, SuchFormRightPane.cpp; the hidden ones in SuchForm.cpp).
  void CreateControls();
  void CreateToolBarAndRegions();
  void CreateLeftPane();
  void CreateBottomBar();
  void CreateRightPane();
  void CreateHiddenControls();
  void LayoutToolBar();
  void FormCreate();
  void RunFirstPaint();
  void RestoreSplitterPosition();
  void HideSortedListPanel();
  void CreateSearchInputHandlers();
  // The search buttons and the internet-search controls for a text present or not.
  void applySearchTextPresent(bool present);
  // Sets the modal result; the window closes now, or after the running "Lokale Suche".
  void closeWithModalResult(int result);
  void closeModal(int result);

  class SearchFieldBinding;
  class WheelFilter;
  std::unique_ptr<SearchFieldBinding> searchFieldBinding_;
  searchfield::SearchFieldRules searchFieldRules_;
  WheelFilter* wheelFilter_ = nullptr;
  bool paintRulesQueued_ = false;
  int modalResult_ = 0;
  bool okHandlerRunning_ = false;
  TTitleBar* titleBar_ = nullptr;
  QString viewerMemoHint_;
  bool viewerMemoHintsShown_ = true;
};

// The search field's rules see the window through this (SuchFormSearchInput.cpp).
class TSuchForm::SearchFieldBinding : public searchfield::SearchFieldHost {
 public:
  explicit SearchFieldBinding(TSuchForm& form) : form_(form) {}
  QString fieldText() const override;
  void setFieldText(const QString& text) override;
  void setPhrase(bool phrase) override;
  void setSearchTextFileOpened(bool opened) override;
  bool fileExists(const QString& path) const override;
  QString findFileOnOtherDrive(const QString& path) const override;
  void showInfo(const QString& text) override;
  bool confirm(const QString& text) override;
  void openFile(const QString& path) override;
  void cancelWindow() override;
  void setEchoCaption(const QString& caption) override;
  void setSearchTextPresent(bool present) override;

 private:
  TSuchForm& form_;
};
