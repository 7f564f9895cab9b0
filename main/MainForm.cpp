/*
 * Builds and runs the program's main window: the database list, its button column, the status
 * lines and a set of hidden work buffers. All controls are placed once in design coordinates, and
 * anchors carry them to the real client size. The constructor reads the start environment
 * (FormCreate). The one-time set-up of sizes, colours, selection and caption waits for the first
 * paint. Sizes are read, stored and limited as outer sizes, meaning client plus window-manager
 * frame. Closing asks for confirmation, then stores the settings step by step and emits closed().
 * The shared values live in mainModuleState(), and the global MainForm_QX_PDF points at the first
 * window built.
 */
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

#include "app/DesignControls.h"
#include "app/MainModuleState.h"
#include "app/Pictures.h"
#include "app/SearchModuleState.h"
#include "app/SearchWindowServices.h"
#include "app/Settings.h"
#include "app/TitleBar.h"
#include "common/MachPause.h"
#include "engine/DatabaseFiles.h"
#include "main/Einstellform.h"
#include "main/HinweisForm.h"
#include "main/MainWindowLogic.h"
#include "main/OKBottomDlg.h"
#include "main/WindowFit.h"
#include "platform/classlib/ControlLists.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/MessageBoxes.h"
#include "platform/files/DriveMap.h"
#include "platform/files/WinFiles.h"
#include "platform/processes/Security.h"
#include "platform/processes/Shell.h"
#include "platform/text/CodePage.h"
#include "platform/x11/X11Windows.h"

// Set only by the first window constructed and cleared only by that same window's destructor, so a
// second window never takes it over.
TMainForm_QX_PDF* MainForm_QX_PDF = nullptr;

using namespace design;
using mainwindow::DesignWindowColor;

namespace {

// The database list's entries are drawn by the window (ListBox1DrawItem), 23 pixels high.
class DatabaseListDelegate : public QStyledItemDelegate {
 public:
  // The delegate is parented to ListBox1, which is a child of the form, so Qt destroys it before
  // the form it points to.
  DatabaseListDelegate(TMainForm_QX_PDF* form, QObject* parent)
      : QStyledItemDelegate(parent), form_(form) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The form paints the whole entry itself; the default styled painting is not called, so
    // selection highlight and text come only from ListBox1DrawItem.
    form_->ListBox1DrawItem(painter, index.row(), option.rect,
                            option.state.testFlag(QStyle::State_Selected));
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // The fixed height of 23 matches setUniformItemSizes on the list, so the view can take every
    // row's height from one entry.
    return QSize(option.rect.width(), 23);
  }

 private:
  TMainForm_QX_PDF* form_;
};

// The design size 906 x 506 is the window's outer size. The control rectangles are client
// coordinates of the client that size gave where the design was drawn (890 x 468); the anchors
// carry them to whatever client the window has here.
const QSize kDesignSize(906, 506);
// Every place() call below gets this client size as the frame its rectangle was measured in,
// together with the anchors that say which edges follow the window.
const QSize kDesignClient(890, 468);

// The frame a window manager adds around the client area. The offscreen platform draws no
// frame (its margins are a stand-in), and a display without a window manager has none.
QSize frameExtent(const QWidget* window) {
  // With no frame, the outer size equals the client size, so resizeOuter and outerSize add and
  // subtract nothing.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return QSize(0, 0);
  const QWindow* handle = window->windowHandle();
  // Before the window is shown there may be no native handle; the zero result is corrected later
  // because applyOuterMinimum and resizeOuter ask again each time.
  if (!handle) return QSize(0, 0);
  const QMargins margins = handle->frameMargins();
  // Example: margins of 4 left, 4 right, 28 top and 4 bottom give an extent of 8 x 32.
  return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

}  // namespace

// Without a primary screen, the struct's defaults of 1280 wide and 1280 x 1024 available stay in
// place.
StartEnvironment StartEnvironment::current() {
  StartEnvironment environment;
  const QStringList arguments = QCoreApplication::arguments();
  // Argument 0 is the program itself, so only the first real parameter is kept; it stays empty
  // when none is given.
  if (arguments.size() > 1) environment.firstParameter = arguments.at(1);
  environment.programWindowsPath =
      platform::DriveMap::toWindowsPath(QCoreApplication::applicationFilePath());
  environment.currentWindowsDirectory = platform::DriveMap::toWindowsPath(QDir::currentPath());
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    environment.screenWidth = screen->geometry().width();
    environment.screenArea = screen->availableGeometry().size();
  }
  return environment;
}

// The order matters: the global pointer and search-window host first, then the controls, and only
// then FormCreate, which already clears Label1 and Label2.
TMainForm_QX_PDF::TMainForm_QX_PDF(const StartEnvironment& environment, QWidget* parent)
    : QWidget(parent) {
  if (!MainForm_QX_PDF) MainForm_QX_PDF = this;
  // A host already set by another window is left alone.
  if (!searchWindowHost()) hostSearchWindow();
  setObjectName(QStringLiteral("MainForm_QX_PDF"));
  CreateControls();
  // FormCreate runs inside platform::guarded, as do the event handlers of this window.
  platform::guarded([&] { FormCreate(environment); });
}

TMainForm_QX_PDF::~TMainForm_QX_PDF() {
  if (MainForm_QX_PDF == this) MainForm_QX_PDF = nullptr;
  // Only this window's own host entry is reset; a host owned by another window survives.
  if (searchWindowHost().owner == this) searchWindowHost() = SearchWindowHost{};
}

// Creates every control at its design rectangle with its anchors, then wires the signals; it
// creates no stored state and reads no settings.
void TMainForm_QX_PDF::CreateControls() {
  // No caption of its own until the first paint; design size 906 x 506, centred.
  resize(kDesignSize);
  setColor(this, DesignWindowColor);
  const QString arialUnicode = QStringLiteral("Arial Unicode MS");

  QFont titleFont = pixelFont(arialUnicode, 21, true);
  // The fallback font runs wider than the design's; the title keeps to its 172 pixels.
  titleFont.setLetterSpacing(QFont::PercentageSpacing, 90);
  // The title bar creates its own buttons; the form's fields below only alias those children, so
  // they live as long as titleBar_.
  titleBar_ = new TTitleBar(this, titleFont);
  ToolBar1 = titleBar_;
  SpeedButton3 = titleBar_->SpeedButton3;
  ToolButton1 = titleBar_->ToolButton1;
  SpeedButton1 = titleBar_->SpeedButton1;
  SpeedButton2 = titleBar_->SpeedButton2;
  // Top 40 pixels across the full client; anchored left and right, it stretches with the width.
  place(ToolBar1, QRect(0, 0, kDesignClient.width(), 40), akLeft | akTop | akRight, kDesignClient);

  Bevel3 = named<QFrame>(this, "Bevel3");
  Bevel3->setFrameStyle(QFrame::Box | QFrame::Sunken);
  // Bevel3 frames the list and grows both ways. Bevel1 (right column) keeps its width and grows
  // only in height. Bevel2 (bottom band) keeps its height and grows only in width.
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
  // The list raises no context-menu request of its own; PopupMenu1 is not attached to it here.
  ListBox1->setContextMenuPolicy(Qt::NoContextMenu);
  // The list sits inside Bevel3 with a 6 x 4 pixel inset (28,39 against 34,43) and is 13 pixels
  // narrower than the bevel.
  place(ListBox1, QRect(34, 43, 590, 330), akAll, kDesignClient);

  Panel1 = named<QFrame>(this, "Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setColor(Panel1, platform::clGray);
  // Anchored only top and right, the panel keeps its size and stays in the upper-right corner.
  place(Panel1, QRect(637, 44, 221, 137), akTop | akRight, kDesignClient);
  Image1 = named<QLabel>(Panel1, "Image1");
  Image1->setPixmap(pictures::pixmap(pictures::Emblem));
  Image1->setScaledContents(true);
  Image1->setAttribute(Qt::WA_TranslucentBackground);
  Image1->setToolTip(QStringLiteral("Hier könnte Ihr Logo Eindruck machen!"));
  // Fills Panel1 inside a 2-pixel border: 221 − 4 = 217 and 137 − 4 = 133.
  Image1->setGeometry(2, 2, 217, 133);

  // Makes a named push button with a tooltip and a 24 x 24 icon.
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
  // SuchenBtn is the only button anchored top and bottom, so it alone grows in height; FormPaint
  // fits its font size to that height. The other three keep 44 pixels and move down with the
  // bottom edge.
  place(SuchenBtn, QRect(636, 186, 221, 44), akTop | akRight | akBottom, kDesignClient);
  NeuErstellenBtn = bitButton("NeuErstellenBtn", QStringLiteral("  &Neue DB erstellen "),
                              QStringLiteral("Eine neue Datenbank wird  erstellt (indiziert)"),
                              pictures::NewDatabaseGlyph);
  place(NeuErstellenBtn, QRect(636, 233, 221, 44), akRight | akBottom, kDesignClient);
  ErneutIndiziereBtn =
      bitButton("ErneutIndiziereBtn", QStringLiteral("DB erneut indizieren"),
                QStringLiteral("Ausgewählte Datenbank wird neu indiziert"), pictures::ReindexGlyph);
  place(ErneutIndiziereBtn, QRect(636, 281, 221, 44), akRight | akBottom, kDesignClient);
  // The caption is set again in FormPaint and BitBtn2Click.
  BitBtn2 = bitButton("BitBtn2", QStringLiteral("Schli&eßen"), QString(), pictures::CloseGlyph);
  place(BitBtn2, QRect(636, 329, 221, 44), akRight | akBottom, kDesignClient);

  const QFont statusFont = pixelFont(arialUnicode, 15, true);
  Label1 = named<QLabel>(this, "Label1");
  Label1->setFont(statusFont);
  // Two status lines, 26 pixels apart, anchored left and bottom inside Bevel2.
  place(Label1, QRect(42, 394, 640, 22), akLeft | akBottom, kDesignClient);
  Label2 = named<QLabel>(this, "Label2");
  Label2->setFont(statusFont);
  place(Label2, QRect(42, 420, 640, 22), akLeft | akBottom, kDesignClient);
  GeduldLabel = named<QLabel>(this, "GeduldLabel");
  GeduldLabel->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 16, true));
  // Not anchored; GedultTimerTimer moves it next to BitBtn2 on every tick.
  GeduldLabel->setGeometry(694, 420, 120, 22);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Datenbankloeschen1 = PopupMenu1->addAction(QStringLiteral("Datenbank löschen"));
  Datenbankloeschen1->setObjectName(QStringLiteral("Datenbankloeschen1"));

  // Hidden holder of the row picture. FormPaint copies its pixmap into DatabaseRowBitmap.
  Image2 = named<QLabel>(this, "Image2");
  Image2->setPixmap(pictures::pixmap(pictures::DatabaseRow));
  Image2->setGeometry(34, 43, 24, 21);
  Image2->hide();

  MachPause1 = new TMachPause(this);
  MachPause1->setObjectName(QStringLiteral("MachPause1"));
  MachPause1->setInterval(1000);

  // All four timers start disabled. Of them, only GedultTimer is connected here; connectBuild
  // handles the build timers.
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

  // Posted messages arrive at ApplicationEvents1Message, which reacts only to the close request.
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

  // ListBox1 overlaps Bevel3 and Image2's rectangle, both siblings of it; raising it keeps the
  // list on top.
  ListBox1->raise();
  // A first client minimum from the outer constants; applyOuterMinimum later subtracts the frame
  // once it is known.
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
    // Trace: clicking another row runs ListBox1Click through currentRowChanged, so the flag is
    // true here and the call is skipped. Clicking the current row leaves the flag false, so
    // ListBox1Click runs here.
    if (!rowChangedByPress_) ListBox1Click();
    rowChangedByPress_ = false;
  });
  // Mouse presses land on the viewport, not on the list widget, so the filter must sit there to
  // clear the flag.
  ListBox1->viewport()->installEventFilter(this);
  connectBuild();
  auto launchSearch = [this] { platform::guarded([this] { SuchenBtnClick(); }); };
  connect(SuchenBtn, &QPushButton::clicked, this, launchSearch);
  // The first click of a double click has already gone through the row and click signals, so
  // ListBox1Click has run for the entry before the search starts.
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, launchSearch);
}

// The steps are order-dependent. setBaseFolder must precede createDataFolders, readControlMode and
// the later folder uses. DefaultWindowWidth must be set before readStoredWindowSizes falls back on
// it.
void TMainForm_QX_PDF::FormCreate(const StartEnvironment& environment) {
  MainModuleState& state = mainModuleState();
  // The shared lists and the (empty) row picture.
  ListenCreat();
  // Created empty here; FormPaint fills it from Image2 and freeWorkLists releases it at close.
  state.DatabaseRowBitmap = std::make_unique<QImage>();
  // A missing selection means a first run for this user.
  if (settings::SelectedDatabase.read().isEmpty()) writeFirstRunDefaults();
  // Small screens open the windows as wide as the screen.
  state.DefaultWindowWidth = mainwindow::defaultWindowWidthFor(environment.screenWidth);
  resetStartState();
  setBaseFolder(environment);
  createDataFolders();
  readControlMode();
  readStoredWindowSizes(environment);
  CreatePhraseBuckets();
}

// Writes every setting of FirstRunSettings, filling the colour texts into the shared state first.
void TMainForm_QX_PDF::writeFirstRunDefaults() {
  MainModuleState& state = mainModuleState();
  state.WindowColorText = platform::ColorToString(DesignWindowColor);
  state.HintColorText = platform::ColorToString(platform::clBlack);
  // The widths are those of the design, before the screen is asked.
  const QString width = QString::number(state.DefaultWindowWidth);
  // Settings are told apart by address, not by name. The two colour settings take the state's
  // texts, settings without a first-run literal take the width, and all others take their literal.
  auto firstRunValue = [&](const Setting& setting) -> QString {
    if (&setting == &settings::WindowColor) return state.WindowColorText;
    if (&setting == &settings::HintColor) return state.HintColorText;
    if (!setting.firstRunDefault) return width;  // the two widths
    return QString::fromLatin1(setting.firstRunDefault);
  };
  // Every default, in order. A registry that refuses the writes is reported once; the start
  // goes on with defaults.
  try {
    // The try surrounds the whole loop, so an exception from one write ends it, and the settings
    // after that one stay unwritten for this start.
    for (const Setting* setting : settings::FirstRunSettings)
      setting->write(firstRunValue(*setting));
  } catch (const std::exception& error) {
    platform::showException(error);
  }
}

void TMainForm_QX_PDF::resetStartState() {
  MainModuleState& state = mainModuleState();
  // Both indices start at 0; they change only when restoreSelectedDatabase finds entries.
  state.SelectedDatabaseIndex = 0;
  state.SearchedDatabaseIndex = 0;
  Label1->clear();
  Label2->clear();
  state.HandoffSearchText.clear();
}

void TMainForm_QX_PDF::setBaseFolder(const StartEnvironment& environment) {
  MainModuleState& state = mainModuleState();
  state.BaseFolder =
      mainwindow::baseFolderFrom(environment.firstParameter, environment.programWindowsPath,
                                 environment.currentWindowsDirectory);
  // The path is converted to the ANSI code page and cut to at most 255 characters.
  state.WebAddressesIniPath =
      platform::wideToAnsi(databasefiles::webAddressesFile(state.BaseFolder)).left(255);
}

void TMainForm_QX_PDF::createDataFolders() {
  const QString& base = mainModuleState().BaseFolder;
  // Each folder one level; a failure is shown and the next folder is tried.
  for (const QString& folder : {databasefiles::databaseFolder(base).chopped(1),
                                databasefiles::historyFolder(base).chopped(1),
                                databasefiles::tempFolder(base).chopped(1)}) {
    if (platform::DirectoryExists(folder)) continue;
    // CreateDir makes one level only: a missing parent folder makes it fail, and the warning names
    // the folder.
    if (!platform::CreateDir(folder))
      platform::MessageDlg(
          QStringLiteral("Kann das Verzeichnis ") + folder + QStringLiteral(" nicht anlegen!"),
          platform::DialogKind::Warning, platform::mbOK);
  }
}

void TMainForm_QX_PDF::readControlMode() {
  MainModuleState& state = mainModuleState();
  // Control mode when the control folder occurs in the base folder.
  const QString control = settings::ControlFolder.read();
  // The match is a case-insensitive substring test: a control folder "Kontrolle" and a base folder
  // "C:\KONTROLLE\Daten" give true. The isEmpty check is needed because contains("") is true for
  // every string.
  state.ControlMode = !control.isEmpty() && state.BaseFolder.toLower().contains(control.toLower());
  state.ControlFolder = control;
}

void TMainForm_QX_PDF::readStoredWindowSizes(const StartEnvironment& environment) {
  MainModuleState& state = mainModuleState();
  // A value that is no decimal number, or a size that fits no screen, counts as missing.
  auto stored = [](const Setting& width, const Setting& height) {
    const int storedHeight = mainwindow::decimalOr(height.read(), 0);
    return QSize(mainwindow::decimalOr(width.read(), 0), storedHeight);
  };
  // Each fallback height is the design height: 506 outer for the main window and 500 for the
  // search window.
  const QSize main =
      windowfit::fittedSize(stored(settings::MainWindowWidth, settings::MainWindowHeight),
                            QSize(state.DefaultWindowWidth, 506), environment.screenArea);
  state.MainWindowWidth = main.width();
  state.MainWindowHeight = main.height();
  const QSize search =
      windowfit::fittedSize(stored(settings::SearchWindowWidth, settings::SearchWindowHeight),
                            QSize(state.DefaultWindowWidth, 500), environment.screenArea);
  state.SearchWindowWidth = search.width();
  state.SearchWindowHeight = search.height();
}

void TMainForm_QX_PDF::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // Paints caused by the set-up itself, such as a resize or a message box, do nothing while it
  // runs.
  if (inFirstPaint_) return;
  // Once the set-up is done, every paint only refits the search button's font.
  if (!mainModuleState().MainFirstPaintPending) {
    FormPaint();
  } else if (!firstPaintQueued_) {
    // The one-time set-up resizes the window and may show a box: it runs right after this
    // paint has finished, not inside it.
    firstPaintQueued_ = true;
    // firstPaintQueued_ stops further paints from queueing a second set-up before this zero-delay
    // call runs.
    QTimer::singleShot(0, this, [this] {
      firstPaintQueued_ = false;
      FormPaint();
    });
  }
}

void TMainForm_QX_PDF::FormPaint() {
  platform::guarded([&] {
    // The font is set only when its size differs; setting it schedules a repaint, which calls
    // FormPaint again, and the comparison ends that cycle.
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

    GeduldLabel->clear();
    applyViewerFontSize();
    readBrowserChoice();
    applyStoredColours();
    applyStoredSwitches();
    *state.DatabaseRowBitmap = Image2->pixmap().toImage();
    // The stored sizes are outer sizes. The window was centred at its design size; at the
    // stored size it must still lie on the screen, else it is centred again.
    resizeOuter(QSize(state.MainWindowWidth, state.MainWindowHeight));
    keepOnScreen();
    LiesNamenDatenbanken();
    // The count is read before restoreSelectedDatabase and decides whether ListBox1Click runs for
    // the restored entry.
    const int count = ListBox1->count();
    restoreSelectedDatabase();
    BitBtn2->setText(QStringLiteral("Schli&eßen"));
    showRightsInCaption();
    if (SearchWindowServices* search = searchWindowServices())
      search->searchWindow()->resize(state.SearchWindowWidth, state.SearchWindowHeight);
    if (count > 0) ListBox1Click();
    // MainFirstPaintPending is cleared on leaving (Reset).
  });
}

void TMainForm_QX_PDF::applyViewerFontSize() {
  // The stored text is converted by storedViewerFontSize and handed on only when a search window
  // exists.
  const int fontSize = mainwindow::storedViewerFontSize(settings::ViewerFontSize.read());
  if (SearchWindowServices* search = searchWindowServices()) search->setViewerFontSize(fontSize);
}

void TMainForm_QX_PDF::readBrowserChoice() {
  MainModuleState& state = mainModuleState();
  state.BrowserChoice = settings::Browser.read();
  if (state.BrowserChoice.isEmpty()) {
    // The fallback is written once, so later starts find "standard" stored.
    state.BrowserChoice = QStringLiteral("standard");
    try {
      settings::Browser.write(state.BrowserChoice);
    } catch (const std::exception& error) {
      platform::showException(error);  // the set-up goes on with "standard"
    }
  }
}

void TMainForm_QX_PDF::applyStoredColours() {
  MainModuleState& state = mainModuleState();
  ApplyWindowColor(settings::WindowColor.read());
  state.HintColorText = settings::HintColor.read();
  // An empty text becomes "ClBlack" in the state. A text colorFromText cannot read still falls
  // back to clBlack for the display, while the state keeps the text.
  if (state.HintColorText.isEmpty()) state.HintColorText = QStringLiteral("ClBlack");
  ApplyHintColor(mainwindow::colorFromText(state.HintColorText).value_or(platform::clBlack));
}

void TMainForm_QX_PDF::applyStoredSwitches() {
  // An empty or unreadable value keeps the design state.
  if (!Einstellform) return;
  if (auto on = mainwindow::switchValue(settings::CopySearchText.read()))
    Einstellform->SuchtextInClipbrdCheckBox->setChecked(*on);
  if (auto on = mainwindow::switchValue(settings::ViewerHints.read())) {
    Einstellform->KurzhinweisImViewerZeigenCheckBox->setChecked(*on);
    if (SearchWindowServices* search = searchWindowServices()) search->setViewerMemoHintsShown(*on);
  }
}

void TMainForm_QX_PDF::restoreSelectedDatabase() {
  MainModuleState& state = mainModuleState();
  const int count = ListBox1->count();
  // The code relies on restoredSelectionIndex returning a row below count when count is above 0,
  // since item(index) is dereferenced.
  const int index = mainwindow::restoredSelectionIndex(settings::SelectedDatabase.read(), count);
  if (count > 0) {
    SelectEntry(index);
    state.SelectedDatabaseName = ListBox1->item(index)->text();
    state.SelectedDatabaseIndex = index;
    state.SearchedDatabaseIndex = index;
  }
}

void TMainForm_QX_PDF::showRightsInCaption() {
  MainModuleState& state = mainModuleState();
  // Kept in the state as well as shown in the caption.
  state.RunningAsAdmin = IsUserAdmin();
  setWindowTitle(state.RunningAsAdmin
                     ? QStringLiteral("Varnik-PDF - Mit Administratorberechtigung gestartet.")
                     : QStringLiteral("  Varnik-PDF -  Die Suchmaschine für PDF-Dokumente."));
}

void TMainForm_QX_PDF::ApplyWindowColor(const QString& colorText) {
  MainModuleState& state = mainModuleState();
  platform::TColor color = platform::clHighlight;
  if (!colorText.isEmpty()) {
    // A colour text the system did not write shows the design colour.
    color = mainwindow::colorFromText(colorText).value_or(DesignWindowColor);
    state.WindowColorText = colorText;
  }
  // This window must take the colour first: the search window's panel colour is read back from it
  // with design::color(this).
  setColor(this, color);
  if (SearchWindowServices* search = searchWindowServices()) {
    if (!colorText.isEmpty()) search->setPanelColor(design::color(this));
    search->setWindowColor(color);
  }
  if (Einstellform) setColor(Einstellform, color);
  if (OKBottomDlg) setColor(OKBottomDlg, color);
  setColor(Panel1, color);
}

void TMainForm_QX_PDF::ApplyHintColor(platform::TColor color) {
  // Collects the controls of up to four windows, skipping any that do not exist, and sets one font
  // colour on all of them.
  QList<QWidget*> controls = hintColorControls();
  if (Einstellform) controls << Einstellform->hintColorControls();
  if (SearchWindowServices* search = searchWindowServices())
    controls << search->hintColorControls();
  if (OKBottomDlg) controls << OKBottomDlg->hintColorControls();
  for (QWidget* control : controls) setFontColor(control, color);
}

void TMainForm_QX_PDF::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

void TMainForm_QX_PDF::FormResize() {
  // Example: with the header's 700 x 506 outer minimum and an 8 x 32 frame, the client minimum is
  // 692 x 474, so a 600 x 500 client grows to 692 x 500.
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
  // Set only on a change, because setMinimumSize can itself resize the window.
  if (minimumSize() != minimum) setMinimumSize(minimum);
  return minimum;
}

QSize TMainForm_QX_PDF::outerSize() const {
  return size() + frameExtent(this);
}

void TMainForm_QX_PDF::resizeOuter(const QSize& outer) {
  // The frame may be known only now: a minimum still in client terms would clamp the resize.
  applyOuterMinimum();
  // Example: an outer 906 x 506 with an 8 x 32 frame asks for a 898 x 474 client.
  resize(outer - frameExtent(this));
}

void TMainForm_QX_PDF::keepOnScreen() {
  const QScreen* shownOn = screen();
  // With no screen there is nothing to fit against, so the window stays where it is.
  if (!shownOn) return;
  const QRect frame(frameGeometry().topLeft(), outerSize());
  const QPoint placed = windowfit::placedOnScreen(frame, shownOn->availableGeometry());
  // For a top-level window, move() positions the frame, matching the frame rectangle passed to
  // placedOnScreen.
  if (placed != frame.topLeft()) move(placed);
}

void TMainForm_QX_PDF::LayoutToolBar() {
  // The title bar lays out its buttons for the current client width; it is called both at creation
  // and after every resize.
  titleBar_->layoutFor(width());
}

void TMainForm_QX_PDF::BitBtn2Click() {
  platform::guarded([&] {
    MainModuleState& state = mainModuleState();
    // When idle, the button closes, and closeEvent still asks for confirmation. Otherwise each
    // running activity gets its abort flag, and several may be stopped by one click.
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
        // The build's final status tells of the abort.
        state.BuildAborted = true;
        state.BuildRunning = false;
        // Disabled while the build winds down; it is enabled again below once Label1 reports the
        // end.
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
  // A second close that arrives while the question is open, such as a posted close request, is
  // ignored rather than asking again.
  if (closing_) {
    event->ignore();
    return;
  }
  closing_ = true;
  bool allowed = false;
  platform::guarded([&] { allowed = FormCloseQuery(); });
  // FormClose runs only after a Yes; an exception in the question leaves allowed false and the
  // window open.
  if (allowed) platform::guarded([&] { FormClose(); });
  closing_ = false;
  if (allowed) {
    event->accept();
    // closed() is emitted only after the settings are stored and the event is accepted.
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
  // Each step runs on its own: a value the registry refuses is shown, and the closing goes on
  // to store the others, free the lists and empty the TempFolder.
  auto step = [](auto&& body) { platform::guarded(body); };
  // The selection is stored while the list is still filled; the lists are freed and the temp files
  // removed last.
  step([&] { storeSelectedDatabase(); });
  step([&] { storeDefaultColourIfMissing(); });
  step([&] { storeViewerFontSize(); });
  storeWindowState(step);
  step([&] { freeWorkLists(); });
  step([&] { emptyTempFolder(); });
}

void TMainForm_QX_PDF::storeSelectedDatabase() {
  // currentRow is −1 when nothing is selected; selectionIndexToStore turns row and count into the
  // number stored.
  settings::SelectedDatabase.write(QString::number(
      mainwindow::selectionIndexToStore(ListBox1->currentRow(), ListBox1->count())));
}

void TMainForm_QX_PDF::storeDefaultColourIfMissing() {
  // An existing colour text is never overwritten here; only a missing one gets the design colour.
  if (!settings::WindowColor.read().isEmpty()) return;
  MainModuleState& state = mainModuleState();
  state.WindowColorText = platform::ColorToString(DesignWindowColor);
  settings::WindowColor.write(state.WindowColorText);
}

void TMainForm_QX_PDF::storeViewerFontSize() {
  if (SearchWindowServices* search = searchWindowServices())
    settings::ViewerFontSize.write(QString::number(search->viewerFontSize()));
}

// The step function is called once for each value, so a refused height write does not stop the
// width write.
void TMainForm_QX_PDF::storeWindowState(const std::function<void(std::function<void()>)>& step) {
  // Outer sizes, in the terms of the design and the minimum; each value on its own.
  const QSize outer = outerSize();
  step([&] { settings::MainWindowHeight.write(QString::number(outer.height())); });
  step([&] { settings::MainWindowWidth.write(QString::number(outer.width())); });
  // The search window's size only while it is not maximized.
  SearchWindowServices* search = searchWindowServices();
  // While the search window is maximized, its previous normal size stays stored and is used at the
  // next start.
  if (search && !searchModuleState().SearchWindowMaximized) {
    step([&] {
      settings::SearchWindowHeight.write(QString::number(search->searchWindow()->height()));
    });
    step([&] {
      settings::SearchWindowWidth.write(QString::number(search->searchWindow()->width()));
    });
  }
}

void TMainForm_QX_PDF::freeWorkLists() {
  ListenFree();
  // Releases the image created empty in FormCreate and filled at the first paint.
  mainModuleState().DatabaseRowBitmap.reset();
}

void TMainForm_QX_PDF::emptyTempFolder() {
  // Only files matching the temp folder's mask are deleted; the folder itself remains.
  platform::DeleteFilesByMask(
      platform::wideToAnsi(databasefiles::tempFolderMask(mainModuleState().BaseFolder)));
}

void TMainForm_QX_PDF::ApplicationEvents1Message(uint message, uint wParam) {
  // Only this exact message and wParam pair closes the window; the close still passes through
  // closeEvent and its question.
  if (message == platform::CloseRequestMessage && wParam == platform::CloseRequestWParam)
    platform::guarded([&] { close(); });
}

void TMainForm_QX_PDF::SpeedButton1Click() {
  platform::guarded([&] {
    // Opens the help file in the base folder with the shell's "open" verb, in a normal window.
    platform::ShellExecute(this, QStringLiteral("open"),
                           databasefiles::helpFile(mainModuleState().BaseFolder), QString(),
                           QString(), platform::SW_SHOWNORMAL);
  });
}

void TMainForm_QX_PDF::SpeedButton2Click() {
  platform::guarded([&] { showSettingsWindow(); });
}

// Steps 1 to 5 show patienceText, and step 6 clears the label and starts over at 0; with the 1000
// ms interval, one cycle lasts six seconds.
void TMainForm_QX_PDF::GedultTimerTimer() {
  MainModuleState& state = mainModuleState();
  state.PatienceStep += 1;
  auto placeLabel = [this] {
    // Example in design coordinates: 636 + 221/2 − 20 = 726 for x, and Label1's y of 394 + 2 =
    // 396.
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

void TMainForm_QX_PDF::setCaption(const QString& text) {
  platform::setCaption(this, text);
}

void TMainForm_QX_PDF::pauseFor(int milliseconds) {
  // Does nothing when MachPause1 is null.
  if (MachPause1) MachPause1->PauseFor(milliseconds);
}

bool TMainForm_QX_PDF::IsUserAdmin() {
  return platform::isProcessElevated();
}
