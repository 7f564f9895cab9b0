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
#include <functional>
#include <memory>

#include "app/SearchWindowServices.h"
#include "engine/DatabaseFiles.h"
#include "engine/InDocumentSearch.h"
#include "engine/SortedListRunHost.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/GuardedEvents.h"
#include "search/SearchFieldRules.h"
#include "search/SearchRunHold.h"

class QKeyEvent;
class QMouseEvent;
class TKvBinHex;
class QPainter;
class TTitleBar;
class TKvStreamSearch;
class TMachPause;
namespace viewermemo {
class ViewerMemoFeed;
struct ViewerMemoTarget;
}  // namespace viewermemo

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
  // The nine controls of the sorted-list panel (the settings window shows them to open it).
  QList<QWidget*> sortedListPanelControls() const;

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
  SearchClosing openForSearch(const SearchOpening& opening) override;
  QStringList putOnTopOfHistory(const QString& text) override;
  // Shows the window modally for a search; returns the modal result.
  int showModalForSearch();
  void runTitleScan() override;
  void closeDocument() override;
  void resetDocumentStatus() override;
  void clearHistoryList() override;
  void showHistoryList(const QStringList& lines) override;
  void setViewerFontSize(int pointSize) override;
  int viewerFontSize() const override;
  void changeViewerFontSizes(int points) override;
  void setWindowColor(platform::TColor color) override;
  void setPanelColor(platform::TColor color) override;
  QList<QWidget*> hintColorControls() const override;
  // What the list builder asks of this window's panel and controls.
  SortedListRunHost& sortedListRunHost();
  void scrollViewerLinesDown(int lines) override;
  void scrollViewerLinesUp(int lines) override;
  void showSortedListPanel() override;
  // ShowHint of ViewerMemo (the short hint at the mouse cursor).
  void setViewerMemoHintsShown(bool shown) override;
  bool viewerMemoHintsShown() const { return viewerMemoHintsShown_; }
  void setViewerMemoHint(const QString& hint);

  // The document pane (SuchFormDocumentPane.cpp).
  void SuchbegriffeLadenUTF8();
  // Opens a file in Viewer: the UTF-8 variant, and those of the ANSI and UTF-16 kinds.
  void OpenDocumentInViewer(const QString& path,
                            databasefiles::DocumentKind kind = databasefiles::DocumentKind::Utf8);
  void LetztesUmbruchZeicheEntfernen();
  // The index of the memo's displayed line that holds the caret (the selection start).
  static int MemoCaretLine(QPlainTextEdit* memo);
  // The memo's displayed lines, an empty last line not counted.
  static int MemoLineCount(QPlainTextEdit* memo);
  void ViewerMemoKeyDown(QKeyEvent* event);
  void ViewerMemoMouseDown(QMouseEvent* event);
  void ZeigDieTitelAn();
  // Where the last database search found no hit in a shown kind (clear before the first
  // search): set by OKBtnClick, handed back with the window's closing.
  bool NoAnsiHit = false;
  bool NoUtf8Hit = false;
  bool NoUnicodeHit = false;
  // The SearchResultEntry lines (Utf8ByteText) of the last database search, in the order
  // found; emptied when a search starts.
  QStringList ResultList;
  // Set by the cancel button while a database search runs; cleared when one starts. The page
  // writer asks it through each handed-over page and stops writing.
  bool SearchCancelled = false;
  // The search text named a file that the user chose to open: set by the search field; the
  // handed-over pages carry it (the writer then writes nothing), and the clipboard copy reads it.
  bool SearchTextFileOpened = false;
  // What the sorted-list run calls for each document kind: the list builder over the pieces,
  // with this window's panel as its host (a test may watch the run through its own).
  std::function<void(const QString& documentPath)> sortedListBuilder =
      [this](const QString& documentPath) { buildSortedListsOf(documentPath); };
  // The in-document search (SuchFormInDocumentSearch.cpp).
  void TntEdit1KeyDown(QKeyEvent* event);
  // The occurrences not yet visited, and the step's positions (MemoHighlightStart: where the
  // last step left the memo's highlight).
  InDocumentHits InDocumentHitList;
  int64_t InDocumentHitPosition = 0;
  int64_t MemoHighlightStart = 0;
  int64_t MemoFirstMatchStart = 0;

 public slots:
  void Button4Click();
  void UTF8LadenButtonClick();
  void ViewerMemoDblClick();
  void TextinSuchleistelinksbertragen1Click();
  void ViewerScroll();
  void Timer2Timer();
  void LesezeichenBtnClick();
  void TntEdit1Change();
  void Button2Click();
  void WeiterSucheClick();
  // "Lokale Suche": the database search (search/SuchFormSearchRun.cpp).
  void OKBtnClick();
  // The sorted-list panel (SuchFormSortedLists.cpp).
  void SortierteListenErstellenButtonClick();
  void SortAbbrechenButtonClick();
  void Timer1Timer();
  void ZeilenAlsListeSortierenClick();
  // The settings button: the settings window, modally.
  void SpeedButton2Click();
  // The internet search (SuchFormInternet.cpp).
  void TntComboBox1Click();
  void TntListBox1Click();
  void SuchImInternetBtnClick();

 public:
  // Step 7 of the first paint: fills the topics and restores the two stored choices. The lists
  // are filled once per program run: later calls do nothing.
  void FillInternetSearch();
  // The hint of the address list for the selected address (its mouse move).
  void TntListBox1MouseMove();
  // Each item of the two lists is drawn by the window (the lists' item delegates call these).
  void TntComboBox1DrawItem(QPainter* painter, int index, const QRect& rect, bool selected);
  void TntListBox1DrawItem(QPainter* painter, int index, const QRect& rect, bool selected);
  // TopicIconBitmap and ListIconBitmap of the module: the topic picture, and the green or
  // white address symbol with its sign.
  QImage TopicIconBitmap() const;
  QImage ListIconBitmap(bool searchingAddress) const;

  // The window as a frame (SuchFormShell.cpp).
  void FormPaint();
  void FormResize();
  void FormClick();
  void ApplicationActivate();
  void ApplicationEvents1Message();
  void CancelBtnClick();
  void SpeedButton1Click();
  void Splitter1Moved();
  // "Lokale Suche": the button's modal result 1, then its handler, then the window closes.
  void OKBtnClicked();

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

 private:
  // The database search's steps around the run (search/SuchFormSearchRun.cpp).
  void setSearchInputsEnabled(bool enabled);
  void endSearchRun();
  void bringDocumentPaneUpToDate();
  // The controls, region by region (one file each: SuchFormToolBar.cpp, SuchFormLeftPane.cpp,
  // SuchFormBottomBar.cpp, SuchFormRightPane.cpp; the hidden ones in SuchForm.cpp).
  void CreateControls();
  void CreateToolBarAndRegions();
  void CreateLeftPane();
  void CreateBottomBar();
  void CreateRightPane();
  void CreateHiddenControls();
  void ConnectInternetSearch();
  bool internetSearchFilled_ = false;
  void LayoutToolBar();
  // Wires the document pane's and the in-document search's handlers.
  void ConnectDocumentPane();
  void ConnectInDocumentSearch();
  bool eventFilter(QObject* watched, QEvent* event) override;
  std::unique_ptr<viewermemo::ViewerMemoTarget> memoTarget_;
  std::unique_ptr<viewermemo::ViewerMemoFeed> memoFeed_;

  // The sorted-list panel: its signals and the end of a run.
  void ConnectSortedListPanel();
  void FinishSortedListRun();
  void buildSortedListsOf(const QString& documentPath);
  std::unique_ptr<SortedListRunHost> sortedListRunHost_;
  void FormCreate();
  void RunFirstPaint();
  void RestoreSplitterPosition();
  void HideSortedListPanel();
  void CreateSearchInputHandlers();
  // The search buttons and the internet-search controls for a text present or not.
  void applySearchTextPresent(bool present);
  // Sets the modal result; the window closes now, or after the running "Lokale Suche".
  void closeWithModalResult(int result);
  // Sets the modal result without closing: the running "Lokale Suche" closes with it.
  void setModalResult(int result);
  void closeModal(int result);

  class SearchFieldBinding;
  class EventRouter;
  std::unique_ptr<SearchFieldBinding> searchFieldBinding_;
  searchfield::SearchFieldRules searchFieldRules_;
  EventRouter* wheelRouter_ = nullptr;  // every wheel event of the application
  EventRouter* fieldRouter_ = nullptr;  // the search field's keys and clicks
  bool paintRulesQueued_ = false;
  int modalResult_ = 0;
  bool okHandlerRunning_ = false;
  // What a database search holds disabled from its start to its end.
  searchwindow::HeldControls heldByRun_;
  // A database search goes on: from the disabling of its inputs to their enabling.
  bool searchRunGoesOn() const { return heldByRun_.holding(); }
  // Enables a control, or lets it come back enabled when the running search ends.
  void enableUnlessHeldByRun(QWidget* control) { heldByRun_.enable(control); }
  // A text for the search field from a road other than typing (the popup items, the history
  // list); refused while a search goes on, whose text it would change.
  void putIntoSearchField(const QString& text);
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
