#pragma once
// TMainForm_QX_PDF: the main window of VARNIK_PDF with the list of databases, its buttons,
// the status lines and the hidden work buffers that other windows use.
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "app/SearchWindowHost.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/GuardedEvents.h"
#include "platform/classlib/PlainTexts.h"
#include "platform/processes/ShellProcess.h"

class TMachPause;
class TTitleBar;
namespace platform {
class PostedMessageReceiver;
}

// What the start-up reads from the process: the first command-line parameter, the program's
// own path and the current directory (both Windows paths), and the screen width.
struct StartEnvironment {
  QString firstParameter;
  QString programWindowsPath;
  QString currentWindowsDirectory;
  int screenWidth = 1280;
  // The screen's area that windows may take (its size without the desktop's panels).
  QSize screenArea{1280, 1024};
  static StartEnvironment current();
};

class TMainForm_QX_PDF : public QWidget {
  Q_OBJECT
 public:
  explicit TMainForm_QX_PDF(const StartEnvironment& environment = StartEnvironment::current(),
                            QWidget* parent = nullptr);
  ~TMainForm_QX_PDF() override;

  // Tool bar
  QFrame* ToolBar1;
  QToolButton* SpeedButton3;
  QWidget* ToolButton1;
  QToolButton* SpeedButton1;
  QToolButton* SpeedButton2;
  // The database list and the button column
  QListWidget* ListBox1;
  QPushButton* SuchenBtn;
  QPushButton* NeuErstellenBtn;
  QPushButton* ErneutIndiziereBtn;
  QPushButton* BitBtn2;
  // Status area
  QLabel* Label1;
  QLabel* Label2;
  QLabel* GeduldLabel;
  QFrame* Panel1;
  QLabel* Image1;
  QFrame* Bevel1;
  QFrame* Bevel2;
  QFrame* Bevel3;
  QMenu* PopupMenu1;
  QAction* Datenbankloeschen1;
  QLabel* Image2;  // hidden row picture, 24 x 21
  TMachPause* MachPause1 = nullptr;
  platform::TTimer* GedultTimer;
  platform::TTimer* Timer1;
  platform::TTimer* UeberwachTimer;
  platform::TTimer* checkDefenderTimer;
  platform::PostedMessageReceiver* ApplicationEvents1;
  // Hidden work buffers of the build, the search and the result pages
  QPlainTextEdit* LogMemo;
  QPlainTextEdit* Memo;
  QPlainTextEdit* TntMemo3;
  QPlainTextEdit* TntMemo4;
  QTextEdit* TntRichEdit1;

  // What the search window reports to this one and reads from it: the handlers of its host
  // (main/MainFormServices.cpp fills them in).
  void hostSearchWindow();
  QString caption() const { return platform::captionOf(this); }
  void setCaption(const QString& text);
  void pauseFor(int milliseconds);
  // The database search's busy display and result pages (main/MainFormResultPages.cpp).
  void showSearchBusy();
  void stopPatienceTimer();
  void SchreibHTMLDocNeu(const SearchResultPage& handedOver);
  void StarteInternetBrowser(const QString& target);
  bool searchTextToClipboardChecked() const;
  platform::TColor windowColor() const;
  int showSettingsWindow();

  // The window-colour set of all four windows from a colour text (WindowColorText becomes it);
  // an empty text gives the system highlight colour and leaves the stored text.
  void ApplyWindowColor(const QString& colorText);
  // The hint-text set of all four windows.
  void ApplyHintColor(platform::TColor color);
  // This window's controls of the hint-text set.
  QList<QWidget*> hintColorControls() const;
  void stopPatienceDisplay();

  // Refills the database list from the Datenbank folder and selects an entry.
  void LiesNamenDatenbanken();
  // The names of the databases in the database folder now (the list shows them as last read).
  QStringList databaseNamesInFolder() const;
  // Whether the process runs with administrator rights (effective user id 0).
  static bool IsUserAdmin();
  // Draws one entry of the database list (the list's item delegate calls it).
  void ListBox1DrawItem(QPainter* painter, int index, const QRect& rect, bool selected);
  // The window's outer size (client area and the window manager's frame), the terms of the
  // design size, the minimum and the stored "Hoehe"/"Weite".
  QSize outerSize() const;
  void resizeOuter(const QSize& outer);
  // Centres the window on its screen when its frame no longer lies wholly on it.
  void keepOnScreen();

 public slots:
  // "&Suchen" and the double click on a database (MainFormSearchLaunch.cpp).
  void SuchenBtnClick();
  void FormPaint();
  void FormResize();
  void BitBtn2Click();
  bool FormCloseQuery();
  void FormClose();
  void ApplicationEvents1Message(uint message, uint wParam);
  void SpeedButton1Click();
  void SpeedButton2Click();
  void GedultTimerTimer();
  void ListBox1Click();
  void ListBox1MouseDown(Qt::MouseButton button, const QPoint& position);
  void Datenbankloeschen1Click();
  // The build (MainFormBuild.cpp).
  void NeuErstellenBtnClick();
  void ErneutIndiziereBtnClick();
  void aktualisieren1Click();
  void Timer1Timer();
  void UeberwachTimerTimer();
  void checkDefenderTimerTimer();

 public:
  // The selection and conversion of a build, once the drive file list is ready.
  void LiesDieListeEin();
  // The first top-level window whose title contains the text (without regard to case), brought
  // to the front; 0 when none.
  static uint32_t findfenster(const QString& text);

 signals:
  // The window has closed (question answered Yes, FormClose done): the program ends.
  void closed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateControls();
  // The build's connections, its builder start and its completion (MainFormBuild.cpp).
  void connectBuild();
  void startBuilder();
  // The watch gives up: the build ends with the status line and the box.
  void endBuilderWatch(const QString& status, const QString& message);
  void completeBuild();
  // LiesDieListeEin and the completion; an error on the way leaves the window idle.
  void runSelectionAndCompletion();
  // A build that failed: the window idle again, the build's files gone, no half new database.
  void endFailedBuild();
  QString driveFileListFileForBuild() const;
  void FormCreate(const StartEnvironment& environment);
  // The steps of FormCreate.
  void writeFirstRunDefaults();
  void resetStartState();
  void setBaseFolder(const StartEnvironment& environment);
  void createDataFolders();
  void readControlMode();
  void readStoredWindowSizes(const StartEnvironment& environment);
  // The steps of the first paint's set-up.
  void applyViewerFontSize();
  void readBrowserChoice();
  void applyStoredColours();
  void applyStoredSwitches();
  void restoreSelectedDatabase();
  void showRightsInCaption();
  // The steps of FormClose; storeWindowState runs each value through step.
  void storeSelectedDatabase();
  void storeDefaultColourIfMissing();
  void storeViewerFontSize();
  void storeWindowState(const std::function<void(std::function<void()>)>& step);
  void freeWorkLists();
  void emptyTempFolder();
  void LayoutToolBar();
  // Sets the minimum client size that keeps the outer size at 700 x 506 or more; returns it.
  QSize applyOuterMinimum();
  // Selects a list entry without running ListBox1Click.
  void SelectEntry(int index);

  TTitleBar* titleBar_ = nullptr;
  // The builder's start with rights, asked by the watch whether it ended without the builder.
  platform::ShellProcess builderStart_;
  // The entries of the result page being handed over, exactly as TntRichEdit1 shows them.
  bool inFirstPaint_ = false;
  bool firstPaintQueued_ = false;
  bool rowChangedByPress_ = false;
  bool closing_ = false;
};

extern TMainForm_QX_PDF* MainForm_QX_PDF;
