#include "main/MainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWindow>

#include "common/MachPause.h"
#include "main/DesignControls.h"
#include "main/Einstellform.h"
#include "main/HinweisForm.h"
#include "main/MainModuleState.h"
#include "main/MainWindowLogic.h"
#include "main/OKBottomDlg.h"
#include "main/Pictures.h"
#include "main/Settings.h"
#include "platform/CodePage.h"
#include "platform/ControlLists.h"
#include "platform/Dialogs.h"
#include "platform/DriveMap.h"
#include "platform/Security.h"
#include "platform/Shell.h"
#include "platform/WinFiles.h"
#include "platform/X11Windows.h"
#include "search/KvBinHex.h"
#include "search/SearchModuleState.h"
#include "search/SuchForm.h"

TMainForm_QX_PDF* MainForm_QX_PDF = nullptr;

using namespace design;
using mainwindow::DesignWindowColor;

namespace {

// The database list's entries are drawn by the window (ListBox1DrawItem), 23 pixels high.
class DatabaseListDelegate : public QStyledItemDelegate {
 public:
  DatabaseListDelegate(TMainForm_QX_PDF* form, QObject* parent)
      : QStyledItemDelegate(parent), form_(form) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    form_->ListBox1DrawItem(painter, index.row(), option.rect,
                            option.state.testFlag(QStyle::State_Selected));
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), 23);
  }

 private:
  TMainForm_QX_PDF* form_;
};

// The design size is the window's outer size. The control rectangles refer to the client area
// it gives: before a window manager has framed the window (and without one) that is all of it.
const QSize kDesignClient(906, 506);

// The frame a window manager adds around the client area. The offscreen platform draws no
// frame (its margins are a stand-in), and a display without a window manager has none.
QSize frameExtent(const QWidget* window) {
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return QSize(0, 0);
  const QWindow* handle = window->windowHandle();
  if (!handle) return QSize(0, 0);
  const QMargins margins = handle->frameMargins();
  return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

}  // namespace

StartEnvironment StartEnvironment::current() {
  StartEnvironment environment;
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() > 1) environment.firstParameter = arguments.at(1);
  environment.programWindowsPath =
      platform::DriveMap::toWindowsPath(QCoreApplication::applicationFilePath());
  environment.currentWindowsDirectory = platform::DriveMap::toWindowsPath(QDir::currentPath());
  if (QScreen* screen = QGuiApplication::primaryScreen())
    environment.screenWidth = screen->geometry().width();
  return environment;
}

TMainForm_QX_PDF::TMainForm_QX_PDF(const StartEnvironment& environment, QWidget* parent)
    : QWidget(parent) {
  if (!MainForm_QX_PDF) MainForm_QX_PDF = this;
  setObjectName(QStringLiteral("MainForm_QX_PDF"));
  CreateControls();
  platform::guarded([&] { FormCreate(environment); });
}

TMainForm_QX_PDF::~TMainForm_QX_PDF() {
  if (MainForm_QX_PDF == this) MainForm_QX_PDF = nullptr;
}

void TMainForm_QX_PDF::CreateControls() {
  // No caption of its own until the first paint; design size 906 x 506, centred.
  resize(kDesignClient);
  setColor(this, DesignWindowColor);
  const QString arialUnicode = QStringLiteral("Arial Unicode MS");

  ToolBar1 = named<QFrame>(this, "ToolBar1");
  place(ToolBar1, QRect(0, 0, kDesignClient.width(), 40), akLeft | akTop | akRight, kDesignClient);
  SpeedButton3 = speedButton(ToolBar1, "SpeedButton3", QStringLiteral("  Varnik-PDF 4.0"));
  SpeedButton3->setEnabled(false);
  QFont titleFont = pixelFont(arialUnicode, 21, true);
  // The fallback font runs wider than the design's; the title keeps to its 172 pixels.
  titleFont.setLetterSpacing(QFont::PercentageSpacing, 90);
  SpeedButton3->setFont(titleFont);
  ToolButton1 = named<QWidget>(ToolBar1, "ToolButton1");
  SpeedButton1 = speedButton(ToolBar1, "SpeedButton1", QStringLiteral("?"));
  QFont helpFont = SpeedButton1->font();
  helpFont.setBold(true);
  SpeedButton1->setFont(helpFont);
  SpeedButton2 = speedButton(ToolBar1, "SpeedButton2", QString());
  SpeedButton2->setIcon(pictures::pixmap(pictures::SettingsGlyph));
  SpeedButton2->setIconSize(QSize(24, 24));
  SpeedButton3->setGeometry(0, 3, 172, 33);
  SpeedButton1->resize(42, 33);
  SpeedButton2->resize(42, 33);

  Bevel3 = named<QFrame>(this, "Bevel3");
  Bevel3->setFrameStyle(QFrame::Box | QFrame::Sunken);
  place(Bevel3, QRect(28, 39, 603, 339), akAll, kDesignClient);
  Bevel1 = named<QFrame>(this, "Bevel1");
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  place(Bevel1, QRect(629, 39, 234, 339), akTop | akRight | akBottom, kDesignClient);
  Bevel2 = named<QFrame>(this, "Bevel2");
  Bevel2->setFrameStyle(QFrame::Box | QFrame::Sunken);
  place(Bevel2, QRect(28, 386, 835, 62), akLeft | akRight | akBottom, kDesignClient);

  ListBox1 = named<QListWidget>(this, "ListBox1");
  ListBox1->setFont(pixelFont(arialUnicode, 16, true));
  ListBox1->setUniformItemSizes(true);
  ListBox1->setItemDelegate(new DatabaseListDelegate(this, ListBox1));
  ListBox1->setContextMenuPolicy(Qt::NoContextMenu);
  place(ListBox1, QRect(34, 43, 590, 330), akAll, kDesignClient);

  Panel1 = named<QFrame>(this, "Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setColor(Panel1, platform::clGray);
  place(Panel1, QRect(637, 44, 221, 137), akTop | akRight, kDesignClient);
  Image1 = named<QLabel>(Panel1, "Image1");
  Image1->setPixmap(pictures::pixmap(pictures::Emblem));
  Image1->setScaledContents(true);
  Image1->setAttribute(Qt::WA_TranslucentBackground);
  Image1->setToolTip(QStringLiteral("Hier könnte Ihr Logo Eindruck machen!"));
  Image1->setGeometry(2, 2, 217, 133);

  auto bitButton = [this](const char* name, const QString& caption, const QString& hint,
                          pictures::Picture glyph) {
    auto* button = named<QPushButton>(this, name, caption);
    button->setToolTip(hint);
    button->setIcon(pictures::pixmap(glyph));
    button->setIconSize(QSize(24, 24));
    return button;
  };
  SuchenBtn = bitButton("SuchenBtn", QStringLiteral("&Suchen"),
                        QStringLiteral("In der ausgewählten Datenbank wird nach Text gesucht."),
                        pictures::SearchGlyph);
  place(SuchenBtn, QRect(636, 186, 221, 44), akTop | akRight | akBottom, kDesignClient);
  NeuErstellenBtn = bitButton("NeuErstellenBtn", QStringLiteral("  &Neue DB erstellen "),
                              QStringLiteral("Eine neue Datenbank wird  erstellt (indiziert)"),
                              pictures::NewDatabaseGlyph);
  place(NeuErstellenBtn, QRect(636, 233, 221, 44), akRight | akBottom, kDesignClient);
  ErneutIndiziereBtn =
      bitButton("ErneutIndiziereBtn", QStringLiteral("DB erneut indizieren"),
                QStringLiteral("Ausgewählte Datenbank wird neu indiziert"), pictures::ReindexGlyph);
  place(ErneutIndiziereBtn, QRect(636, 281, 221, 44), akRight | akBottom, kDesignClient);
  BitBtn2 = bitButton("BitBtn2", QStringLiteral("Schli&eßen"), QString(), pictures::CloseGlyph);
  place(BitBtn2, QRect(636, 329, 221, 44), akRight | akBottom, kDesignClient);

  const QFont statusFont = pixelFont(arialUnicode, 15, true);
  Label1 = named<QLabel>(this, "Label1");
  Label1->setFont(statusFont);
  place(Label1, QRect(42, 394, 640, 22), akLeft | akBottom, kDesignClient);
  Label2 = named<QLabel>(this, "Label2");
  Label2->setFont(statusFont);
  place(Label2, QRect(42, 420, 640, 22), akLeft | akBottom, kDesignClient);
  GeduldLabel = named<QLabel>(this, "GeduldLabel");
  GeduldLabel->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 16, true));
  GeduldLabel->setGeometry(694, 420, 120, 22);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Datenbankloeschen1 = PopupMenu1->addAction(QStringLiteral("Datenbank löschen"));
  Datenbankloeschen1->setObjectName(QStringLiteral("Datenbankloeschen1"));

  Image2 = named<QLabel>(this, "Image2");
  Image2->setPixmap(pictures::pixmap(pictures::DatabaseRow));
  Image2->setGeometry(34, 43, 24, 21);
  Image2->hide();

  MachPause1 = new TMachPause(this);
  MachPause1->setObjectName(QStringLiteral("MachPause1"));
  MachPause1->setInterval(1000);

  auto timer = [this](const char* name, int interval) {
    auto* t = new platform::TTimer(this);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(interval);
    t->setEnabled(false);
    return t;
  };
  GedultTimer = timer("GedultTimer", 1000);
  Timer1 = timer("Timer1", 200);
  UeberwachTimer = timer("UeberwachTimer", 500);
  checkDefenderTimer = timer("checkDefenderTimer", 1000);

  ApplicationEvents1 = new platform::PostedMessageReceiver(this);
  ApplicationEvents1->setObjectName(QStringLiteral("ApplicationEvents1"));

  auto hiddenMemo = [this](const char* name) {
    auto* memo = named<QPlainTextEdit>(this, name);
    memo->hide();
    return memo;
  };
  LogMemo = hiddenMemo("LogMemo");
  Memo = hiddenMemo("Memo");
  TntMemo3 = hiddenMemo("TntMemo3");
  TntMemo4 = hiddenMemo("TntMemo4");
  TntRichEdit1 = named<QTextEdit>(this, "TntRichEdit1");
  TntRichEdit1->setAcceptRichText(false);
  TntRichEdit1->hide();

  ListBox1->raise();
  setMinimumSize(mainwindow::MinimumMainWindowWidth, mainwindow::MinimumMainWindowHeight);
  LayoutToolBar();

  connect(SpeedButton1, &QToolButton::clicked, this, &TMainForm_QX_PDF::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &TMainForm_QX_PDF::SpeedButton2Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TMainForm_QX_PDF::BitBtn2Click);
  connect(GedultTimer, &platform::TTimer::OnTimer, this, &TMainForm_QX_PDF::GedultTimerTimer);
  connect(Datenbankloeschen1, &QAction::triggered, this,
          &TMainForm_QX_PDF::Datenbankloeschen1Click);
  connect(ApplicationEvents1, &platform::PostedMessageReceiver::messagePosted, this,
          &TMainForm_QX_PDF::ApplicationEvents1Message);
  // A click runs ListBox1Click once: through the row change it causes, or, on the entry
  // already selected, through the click itself.
  // The flag is cleared at each press (eventFilter), so a row change from the keyboard does not
  // swallow the next click.
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int) {
    rowChangedByPress_ = true;
    ListBox1Click();
  });
  connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem*) {
    if (!rowChangedByPress_) ListBox1Click();
    rowChangedByPress_ = false;
  });
  ListBox1->viewport()->installEventFilter(this);
}

void TMainForm_QX_PDF::FormCreate(const StartEnvironment& environment) {
  MainModuleState& state = mainModuleState();
  // 1, 2: the shared lists and the (empty) row picture.
  ListenCreat();
  state.DatabaseRowBitmap = std::make_unique<QImage>();

  // 3: a missing selection means a first run for this user: write every default, in order.
  if (readSetting(QStringLiteral("Ausgewaehlte_Datenbank")).isEmpty()) {
    state.WindowColorText = platform::ColorToString(DesignWindowColor);
    state.HintColorText = platform::ColorToString(platform::clBlack);
    const QString width = QString::number(state.DefaultWindowWidth);
    const std::pair<const char*, QString> defaults[] = {
        {"Ausgewaehlte_Datenbank", QStringLiteral("-1")},
        {"Themen-Webseite", QStringLiteral("0")},
        {"Ausgewaehlte_Webseite", QStringLiteral("0")},
        {"Farbe", state.WindowColorText},
        {"HinweistextFarbe", state.HintColorText},
        {"Hoehe", QStringLiteral("506")},
        {"Weite", width},
        {"SHoehe", QStringLiteral("500")},
        {"SWeite", width},
        {"Browser", QStringLiteral("standard")},
        {"Suchwort_in_Zwischenablage_kopieren", QStringLiteral("1")},
        {"Kurzhinweis_imViewer_anzeigen", QStringLiteral("1")}};
    // A registry that refuses the writes is reported once; the start goes on with defaults.
    try {
      for (const auto& [name, value] : defaults) writeSetting(QString::fromLatin1(name), value);
    } catch (const std::exception& error) {
      platform::showException(error);
    }
  }

  // 4: small screens open the windows as wide as the screen.
  state.DefaultWindowWidth = mainwindow::defaultWindowWidthFor(environment.screenWidth);

  // 5
  state.SelectedDatabaseIndex = 0;
  state.SearchedDatabaseIndex = 0;
  Label1->clear();
  Label2->clear();
  state.HandoffSearchText.clear();

  // 6, 7
  state.BaseFolder =
      mainwindow::baseFolderFrom(environment.firstParameter, environment.programWindowsPath,
                                 environment.currentWindowsDirectory);
  state.WebAddressesIniPath =
      platform::wideToAnsi(state.BaseFolder + QStringLiteral("Adressen_Webseiten.txt")).left(255);

  // 8: each folder one level; a failure is shown and the next folder is tried.
  for (const QString& folder : {state.BaseFolder + QStringLiteral("Datenbank"),
                                state.BaseFolder + QStringLiteral("Datenbank\\Suchwoerterlisten"),
                                state.BaseFolder + QStringLiteral("Datenbank\\Temp")}) {
    if (platform::DirectoryExists(folder)) continue;
    if (!platform::CreateDir(folder))
      platform::MessageDlg(
          QStringLiteral("Kann das Verzeichnis ") + folder + QStringLiteral(" nicht anlegen!"),
          platform::DialogKind::Warning, platform::mbOK);
  }

  // 9: control mode when the control folder occurs in the base folder.
  const QString control = readSetting(QStringLiteral("Varnik_Control"));
  state.ControlMode = !control.isEmpty() && state.BaseFolder.toLower().contains(control.toLower());
  state.ControlFolder = control;

  // 10: sizes; a value that is no decimal number counts as missing.
  state.MainWindowHeight = mainwindow::decimalOr(readSetting(QStringLiteral("Hoehe")), 506);
  state.MainWindowWidth =
      mainwindow::decimalOr(readSetting(QStringLiteral("Weite")), state.DefaultWindowWidth);
  state.SearchWindowHeight = mainwindow::decimalOr(readSetting(QStringLiteral("SHoehe")), 500);
  state.SearchWindowWidth =
      mainwindow::decimalOr(readSetting(QStringLiteral("SWeite")), state.DefaultWindowWidth);

  // 11
  CreatePhraseBuckets();
}

void TMainForm_QX_PDF::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (inFirstPaint_) return;
  if (!mainModuleState().MainFirstPaintPending) {
    FormPaint();
  } else if (!firstPaintQueued_) {
    // The one-time set-up resizes the window and may show a box: it runs right after this
    // paint has finished, not inside it.
    firstPaintQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      firstPaintQueued_ = false;
      FormPaint();
    });
  }
}

void TMainForm_QX_PDF::FormPaint() {
  platform::guarded([&] {
    const int size = mainwindow::searchButtonFontSize(SuchenBtn->height());
    if (SuchenBtn->font().pointSize() != size) {
      QFont font = SuchenBtn->font();
      font.setPointSize(size);
      SuchenBtn->setFont(font);
    }
    MainModuleState& state = mainModuleState();
    if (!state.MainFirstPaintPending || inFirstPaint_) return;
    inFirstPaint_ = true;
    // The set-up runs once: after an error (shown by the standard box) it is not tried again
    // on the next paint, which would show the same error over and over.
    struct Reset {
      bool& running;
      bool& pending;
      ~Reset() {
        running = false;
        pending = false;
      }
    } reset{inFirstPaint_, state.MainFirstPaintPending};

    // 1
    GeduldLabel->clear();
    // 2: viewer font size; a value that is no positive number gives 10.
    int fontSize = mainwindow::decimalOr(readSetting(QStringLiteral("SchriftsizeTextViewer")), 10);
    if (fontSize < 1) fontSize = 10;
    if (SuchForm) {
      QFont viewerFont = SuchForm->Viewer->font();
      viewerFont.setPointSize(fontSize);
      SuchForm->Viewer->setFont(viewerFont);
      QFont memoFont = SuchForm->ViewerMemo->font();
      memoFont.setPointSize(fontSize);
      SuchForm->ViewerMemo->setFont(memoFont);
    }
    // 3
    state.BrowserChoice = readSetting(QStringLiteral("Browser"));
    if (state.BrowserChoice.isEmpty()) {
      state.BrowserChoice = QStringLiteral("standard");
      try {
        writeSetting(QStringLiteral("Browser"), state.BrowserChoice);
      } catch (const std::exception& error) {
        platform::showException(error);  // the set-up goes on with "standard"
      }
    }
    // 4, 5: colours.
    ApplyWindowColor(readSetting(QStringLiteral("Farbe")));
    state.HintColorText = readSetting(QStringLiteral("HinweistextFarbe"));
    if (state.HintColorText.isEmpty()) state.HintColorText = QStringLiteral("ClBlack");
    ApplyHintColor(mainwindow::colorFromText(state.HintColorText).value_or(platform::clBlack));
    // 6: the two switches; an empty or unreadable value keeps the design state.
    if (Einstellform) {
      if (auto on = mainwindow::switchValue(
              readSetting(QStringLiteral("Suchwort_in_Zwischenablage_kopieren"))))
        Einstellform->SuchtextInClipbrdCheckBox->setChecked(*on);
      if (auto on = mainwindow::switchValue(
              readSetting(QStringLiteral("Kurzhinweis_imViewer_anzeigen")))) {
        Einstellform->KurzhinweisImViewerZeigenCheckBox->setChecked(*on);
        if (SuchForm) SuchForm->setViewerMemoHintsShown(*on);
      }
    }
    // 7
    *state.DatabaseRowBitmap = Image2->pixmap().toImage();
    // 8: the stored sizes are outer sizes.
    resizeOuter(QSize(state.MainWindowWidth, state.MainWindowHeight));
    // 9
    LiesNamenDatenbanken();
    // 10
    const int count = ListBox1->count();
    const int index = mainwindow::restoredSelectionIndex(
        readSetting(QStringLiteral("Ausgewaehlte_Datenbank")), count);
    if (count > 0) {
      SelectEntry(index);
      state.SelectedDatabaseName = ListBox1->item(index)->text();
      state.SelectedDatabaseIndex = index;
      state.SearchedDatabaseIndex = index;
    }
    // 11
    BitBtn2->setText(QStringLiteral("Schli&eßen"));
    // 12
    state.RunningAsAdmin = IsUserAdmin();
    setWindowTitle(state.RunningAsAdmin
                       ? QStringLiteral("Varnik-PDF - Mit Administratorberechtigung gestartet.")
                       : QStringLiteral("  Varnik-PDF -  Die Suchmaschine für PDF-Dokumente."));
    // 13
    if (SuchForm) SuchForm->resize(state.SearchWindowWidth, state.SearchWindowHeight);
    // 14
    if (count > 0) ListBox1Click();
    // 15: MainFirstPaintPending is cleared on leaving (Reset).
  });
}

void TMainForm_QX_PDF::ApplyWindowColor(const QString& colorText) {
  MainModuleState& state = mainModuleState();
  platform::TColor color = platform::clHighlight;
  if (!colorText.isEmpty()) {
    // A colour text the system did not write shows the design colour.
    color = mainwindow::colorFromText(colorText).value_or(DesignWindowColor);
    state.WindowColorText = colorText;
  }
  setColor(this, color);
  if (SuchForm) {
    if (!colorText.isEmpty()) {
      for (QWidget* panel :
           {static_cast<QWidget*>(SuchForm->PanelLinks),
            static_cast<QWidget*>(SuchForm->PanelRechts),
            static_cast<QWidget*>(SuchForm->PanelUnten), static_cast<QWidget*>(SuchForm->ToolBar1)})
        setColor(panel, design::color(this));
    }
    setColor(SuchForm, color);
    setColor(SuchForm->Panel2, design::color(SuchForm));
  }
  if (Einstellform) setColor(Einstellform, color);
  if (OKBottomDlg) setColor(OKBottomDlg, color);
  setColor(Panel1, color);
}

void TMainForm_QX_PDF::ApplyHintColor(platform::TColor color) {
  QList<QWidget*> controls = {SpeedButton1, SpeedButton2, Label1, Label2, GeduldLabel};
  if (Einstellform) controls << Einstellform->hintColorControls();
  if (SuchForm) controls << SuchForm->hintColorControls();
  if (OKBottomDlg) controls << OKBottomDlg->hintColorControls();
  for (QWidget* control : controls) setFontColor(control, color);
}

void TMainForm_QX_PDF::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void TMainForm_QX_PDF::FormResize() {
  const QSize minimum = applyOuterMinimum();
  if (height() < minimum.height() || width() < minimum.width())
    resize(std::max(width(), minimum.width()), std::max(height(), minimum.height()));
  LayoutToolBar();
}

QSize TMainForm_QX_PDF::applyOuterMinimum() {
  // The minimum is an outer size: the client may shrink by the frame a window manager adds.
  const QSize minimum =
      QSize(mainwindow::MinimumMainWindowWidth, mainwindow::MinimumMainWindowHeight) -
      frameExtent(this);
  if (minimumSize() != minimum) setMinimumSize(minimum);
  return minimum;
}

QSize TMainForm_QX_PDF::outerSize() const {
  return size() + frameExtent(this);
}

void TMainForm_QX_PDF::resizeOuter(const QSize& outer) {
  // The frame may be known only now: a minimum still in client terms would clamp the resize.
  applyOuterMinimum();
  resize(outer - frameExtent(this));
}

void TMainForm_QX_PDF::LayoutToolBar() {
  const int separator =
      mainwindow::toolbarSeparatorWidth(width(), SpeedButton1->width(), SpeedButton3->width());
  int x = SpeedButton3->x() + SpeedButton3->width();
  ToolButton1->setGeometry(x, 3, std::max(separator, 0), 33);
  x += ToolButton1->width();
  SpeedButton1->move(x, 3);
  SpeedButton2->move(x + SpeedButton1->width(), 3);
}

void TMainForm_QX_PDF::BitBtn2Click() {
  platform::guarded([&] {
    MainModuleState& state = mainModuleState();
    if (!state.BuildRunning && !state.SearchPending && !state.UpdateRunning) {
      close();
    } else {
      if (state.UpdateRunning) {
        Label1->setText(QStringLiteral("Aktualisierung wurde abgebrochen! "));
        state.AbortRequested = true;
        state.UpdateRunning = false;
      }
      if (state.SearchPending) {
        BitBtn2->setText(QStringLiteral("Schli&eßen"));
        state.AbortRequested = true;
        state.SearchPending = false;
      }
      if (state.BuildRunning) {
        Label1->setText(
            QStringLiteral("Indizierung wurde abgebrochen! Die Daten werden gespeichert"));
        state.AbortRequested = true;
        state.BuildRunning = false;
        BitBtn2->setEnabled(false);
      }
    }
    // A build that has reported its end ("Fertig mit der ...") while the button aborted it:
    // the final status tells of the abort and the buttons work again.
    if (Label1->text().contains(QStringLiteral("Fertig mit der"))) {
      state.BuildAborted = true;
      for (QPushButton* button : {SuchenBtn, NeuErstellenBtn, ErneutIndiziereBtn, BitBtn2})
        button->setEnabled(true);
    }
  });
}

void TMainForm_QX_PDF::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->ignore();
    return;
  }
  closing_ = true;
  bool allowed = false;
  platform::guarded([&] { allowed = FormCloseQuery(); });
  if (allowed) platform::guarded([&] { FormClose(); });
  closing_ = false;
  if (allowed) {
    event->accept();
    emit closed();
  } else {
    event->ignore();
  }
}

bool TMainForm_QX_PDF::FormCloseQuery() {
  return platform::MessageDlg(QStringLiteral("Varnik-PDF wirklich schließen?"),
                              platform::DialogKind::Confirmation,
                              platform::mbYes | platform::mbNo) == platform::mrYes;
}

void TMainForm_QX_PDF::FormClose() {
  MainModuleState& state = mainModuleState();
  // Each step runs on its own: a value the registry refuses is shown, and the closing goes on
  // to store the others, free the lists and empty the TempFolder.
  auto step = [](auto&& body) { platform::guarded(body); };
  // 1
  step([&] {
    writeSetting(QStringLiteral("Ausgewaehlte_Datenbank"),
                 QString::number(
                     mainwindow::selectionIndexToStore(ListBox1->currentRow(), ListBox1->count())));
  });
  // 2
  step([&] {
    if (readSetting(QStringLiteral("Farbe")).isEmpty()) {
      state.WindowColorText = platform::ColorToString(DesignWindowColor);
      writeSetting(QStringLiteral("Farbe"), state.WindowColorText);
    }
  });
  // 3
  step([&] {
    if (SuchForm)
      writeSetting(QStringLiteral("SchriftsizeTextViewer"),
                   QString::number(SuchForm->ViewerMemo->font().pointSize()));
  });
  // 4: outer sizes, in the terms of the design and the minimum.
  const QSize outer = outerSize();
  step([&] { writeSetting(QStringLiteral("Hoehe"), QString::number(outer.height())); });
  step([&] { writeSetting(QStringLiteral("Weite"), QString::number(outer.width())); });
  // 5
  if (SuchForm && !searchModuleState().SearchWindowMaximized) {
    step([&] { writeSetting(QStringLiteral("SHoehe"), QString::number(SuchForm->height())); });
    step([&] { writeSetting(QStringLiteral("SWeite"), QString::number(SuchForm->width())); });
  }
  // 6
  step([&] {
    ListenFree();
    state.DatabaseRowBitmap.reset();
  });
  // 7
  step([&] {
    platform::DeleteFilesByMask(
        platform::wideToAnsi(state.BaseFolder + QStringLiteral("Datenbank\\Temp\\*.*")));
  });
}

void TMainForm_QX_PDF::ApplicationEvents1Message(uint message, uint wParam) {
  if (message == platform::CloseRequestMessage && wParam == platform::CloseRequestWParam)
    platform::guarded([&] { close(); });
}

void TMainForm_QX_PDF::SpeedButton1Click() {
  platform::guarded([&] {
    platform::ShellExecute(this, QStringLiteral("open"),
                           mainModuleState().BaseFolder + QStringLiteral("Hilfe_Varnik_PDF.pdf"),
                           QString(), QString(), platform::SW_SHOWNORMAL);
  });
}

void TMainForm_QX_PDF::SpeedButton2Click() {
  platform::guarded([&] {
    if (Einstellform) platform::ShowModal(*Einstellform);
  });
}

void TMainForm_QX_PDF::GedultTimerTimer() {
  MainModuleState& state = mainModuleState();
  state.PatienceStep += 1;
  auto placeLabel = [this] {
    GeduldLabel->move(BitBtn2->x() + BitBtn2->width() / 2 - 20, Label1->y() + 2);
  };
  placeLabel();
  if (state.PatienceStep >= 6) {
    GeduldLabel->clear();
    state.PatienceStep = 0;
  } else {
    GeduldLabel->setText(mainwindow::patienceText(state.PatienceStep));
  }
  placeLabel();
}

void TMainForm_QX_PDF::ListBox1DrawItem(QPainter* painter, int index, const QRect& rect,
                                        bool selected) {
  QListWidgetItem* item = ListBox1->item(index);
  if (!item) return;
  const QColor selection =
      platform::toQColor(mainwindow::ChangeColorBrightness(design::color(this), -7));
  const QColor brush = selected ? selection : ListBox1->palette().color(QPalette::Base);
  painter->save();
  painter->fillRect(rect, brush);
  int offset = 2;
  const MainModuleState& state = mainModuleState();
  if (item->data(Qt::UserRole).toBool() && state.DatabaseRowBitmap &&
      !state.DatabaseRowBitmap->isNull()) {
    const QImage picture = mainwindow::replacePureRed(*state.DatabaseRowBitmap, brush);
    painter->drawImage(rect.left() + 1, rect.top() + 1, picture);
    offset = picture.width() + 4;
  }
  painter->setFont(ListBox1->font());
  painter->setPen(ListBox1->palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
  const QRect textRect(rect.left() + offset, rect.top() + 2, rect.width() - offset,
                       rect.height() - 2);
  painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, item->text());
  painter->restore();
}

bool TMainForm_QX_PDF::IsUserAdmin() {
  return platform::isProcessElevated();
}

void TMainForm_QX_PDF::SelectEntry(int index) {
  QSignalBlocker block(ListBox1);
  ListBox1->setCurrentRow(index);
  ListBox1->viewport()->update();
}

void TMainForm_QX_PDF::LiesNamenDatenbanken() {
  MainModuleState& state = mainModuleState();
  // 1
  {
    QSignalBlocker block(ListBox1);
    ListBox1->clear();
  }
  // 2: every "*.dat" of the database folder, hidden and system ones and folders included.
  platform::FileFinder finder(state.BaseFolder + QStringLiteral("Datenbank\\*.dat"), 0x3F);
  platform::FindData found;
  while (finder.next(found)) {
    std::optional<QString> name = mainwindow::databaseEntryName(found.name);
    if (!name) continue;
    auto* item = new QListWidgetItem(*name);
    item->setData(Qt::UserRole, true);  // carries DatabaseRowBitmap
    QSignalBlocker block(ListBox1);
    ListBox1->addItem(item);
  }
  // 3
  QString stored = readSetting(QStringLiteral("Ausgewaehlte_Datenbank"));
  if (stored.isEmpty()) stored = QStringLiteral("0");
  if (state.ReindexMode) {
    // 4: the entry of the database being re-indexed, without a click.
    if (ListBox1->count() > 0) {
      const int index = mainwindow::decimalOr(stored, 0);
      if (index >= 0 && index < ListBox1->count()) SelectEntry(index);
    }
    return;
  }
  // 5: after a build the new database's entry is selected (the last of several matches).
  const QString wanted = OKBottomDlg ? OKBottomDlg->Edit1->text() : QString();
  for (int i = 0; i < ListBox1->count(); ++i) {
    const QString entry = ListBox1->item(i)->text();
    if (!wanted.isEmpty() && !entry.isEmpty() && entry.contains(wanted, Qt::CaseSensitive)) {
      SelectEntry(i);
      ListBox1Click();
    }
  }
}

void TMainForm_QX_PDF::ListBox1Click() {
  platform::guarded([&] {
    MainModuleState& state = mainModuleState();
    SearchModuleState& search = searchModuleState();
    // 1, 2
    search.ViewerPageDrawn = false;
    if (SuchForm) {
      SuchForm->Viewer->OpenFile(QString());
      SuchForm->ViewerMemo->clear();
    }
    // 3
    state.SelectedDatabaseIndex = ListBox1->currentRow();
    QListWidgetItem* item = ListBox1->currentItem();
    state.SelectedDatabaseName = item ? item->text() : QString();
    writeSetting(QStringLiteral("Ausgewaehlte_Datenbank"),
                 QString::number(state.SelectedDatabaseIndex));
    if (!SuchForm) return;
    // 4
    SuchForm->Label8->clear();
    SuchForm->Label2->clear();
    SuchForm->ZeilenAlsListeSortieren->setEnabled(false);
    // 5
    search.BookmarkPosition = 0;
    search.AnsiDocumentShown = false;
    search.Utf8DocumentShown = false;
    search.UnicodeDocumentShown = false;
    // 6: the history of searches made without a document shown.
    SuchForm->TntListBox2->clear();
    const QString history = state.BaseFolder + QStringLiteral("Datenbank\\Suchwoerterlisten\\") +
                            state.SelectedDatabaseName +
                            QStringLiteral("_Gesamt_OhneDB_Suchwoerterliste.txt");
    if (platform::FileExists(history)) {
      SuchForm->TntListBox2->addItems(platform::LoadControlLines(history));
      setColor(SuchForm->TntListBox2, platform::clGray);
    }
  });
}

bool TMainForm_QX_PDF::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) rowChangedByPress_ = false;
    if (mouse->button() == Qt::RightButton) {
      // The right button opens the menu and leaves the selection as it was.
      ListBox1MouseDown(mouse->button(), mouse->position().toPoint());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TMainForm_QX_PDF::ListBox1MouseDown(Qt::MouseButton button, const QPoint& position) {
  if (button != Qt::RightButton || ListBox1->count() == 0) return;
  PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(position) + QPoint(10, 10));
}

void TMainForm_QX_PDF::Datenbankloeschen1Click() {
  platform::guarded([&] {
    MainModuleState& state = mainModuleState();
    QListWidgetItem* item = ListBox1->currentItem();
    // Without a selected entry there is no database to name: nothing is asked or deleted.
    if (!item) return;
    // 1, 2
    state.CurrentDatabaseName = item->text();
    const int answer =
        platform::MessageDlg(QStringLiteral("Möchten Sie die Datenbank \"") +
                                 state.CurrentDatabaseName + QStringLiteral("\" wirklich löschen?"),
                             platform::DialogKind::Confirmation, platform::mbYes | platform::mbNo);
    // 3
    if (answer == platform::mrYes) {
      if (SuchForm) {
        SuchForm->Viewer->OpenFile(QString());
        SuchForm->ViewerMemo->clear();
        SuchForm->ZeilenAlsListeSortieren->setEnabled(false);
        SuchForm->Label2->clear();
        SuchForm->Label8->clear();
      }
      for (const QString& file :
           mainwindow::databaseFiles(state.BaseFolder, state.CurrentDatabaseName)) {
        if (platform::FileExists(file))
          platform::DeleteFileW(platform::ansiToWide(platform::wideToAnsi(file)));
      }
    }
    // 4
    LiesNamenDatenbanken();
    if (ListBox1->count() > 0) SelectEntry(0);
  });
}
