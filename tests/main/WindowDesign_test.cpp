// The five windows as designed: every control under its name with its caption, hint,
// visibility and enabled state, and the main window's layout following its anchors.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <memory>

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "main/Einstellform.h"
#include "main/HinweisForm.h"
#include "main/MainForm.h"
#include "main/NewDatabaseDialogLogic.h"
#include "main/OKBottomDlg.h"
#include "platform/classlib/Dialogs.h"
#include "search/SuchForm.h"
#include "tests/support/MainWindowDesign.h"
#include "tests/support/TempFolder.h"
#include "viewer/KvBinHex.h"

namespace {

// Selects which of the five forms a table row is looked up in; Windows::window maps each value to
// the form it owns.
enum class Window { Main, Dialog, Settings, Notice, Search };

// One row of the control table: caption and hint are checked only when non-null, while visible and
// enabled default to true, so a row spells them out only when the control is designed hidden or
// disabled.
struct ControlCase {
  Window window;
  const char* name;
  const char* caption;  // nullptr: not checked
  const char* hint;     // nullptr: not checked
  bool visible = true;
  bool enabled = true;
};

// gtest prints a parameter with this in failure messages, so a failing row names its control.
std::ostream& operator<<(std::ostream& out, const ControlCase& c) {
  return out << c.name;
}

// The casts are tried in this order: buttons, labels and line edits report their text(), and any
// other widget falls back to its windowTitle(). A line edit's caption is therefore its current
// contents, which is why the edit rows expect "" or "*.pdf".
QString captionOf(QWidget* control) {
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
  if (auto* box = qobject_cast<QWidget*>(control)) return box->windowTitle();
  return {};
}

// Builds all five forms from a known starting state and puts the environment back afterwards.
// Everything a form reads while it is constructed (the file named by VARNIK_REGISTRY, the module
// states, the start environment, the desktop entries) is prepared before the first form is made.
class Windows {
 public:
  Windows() {
    // Each construction starts without whatever an earlier run left in the file this variable
    // names.
    QFile::remove(qEnvironmentVariable("VARNIK_REGISTRY"));
    // Both module states are reset to defaults, because the suite-wide fixture and each test's own
    // Windows would otherwise inherit what earlier forms left in them.
    mainModuleState() = MainModuleState();
    searchModuleState() = SearchModuleState();
    // The main form's Windows paths point into the temporary folder rather than anywhere on the
    // machine.
    StartEnvironment environment;
    environment.currentWindowsDirectory = base.windowsPath();
    environment.programWindowsPath = base.windowsPath("VARNIK_PDF");
    // The settings window keeps a browser picture's hint only when that browser is installed:
    // here every one is, whatever the machine has.
    savedDataHome = qgetenv("XDG_DATA_HOME");
    // Both variables are saved before they are overwritten, so the destructor can restore them.
    savedDataDirs = qgetenv("XDG_DATA_DIRS");
    // With data home and data dirs both pointing at the temporary data folder, a desktop-entry
    // lookup sees only the five entries written below.
    qputenv("XDG_DATA_HOME", base.hostPath("data").toUtf8());
    qputenv("XDG_DATA_DIRS", base.hostPath("data").toUtf8());
    QDir().mkpath(base.hostPath("data/applications"));
    // Each entry's file name is the browser name with its spaces removed, for example "Google
    // Chrome" becomes "GoogleChrome.desktop", and it is categorised as a web browser.
    for (const char* name : {"Internet Explorer", "Google Chrome", "Opera", "Safari", "Firefox"}) {
      QFile entry(base.hostPath("data/applications/") + QString::fromUtf8(name).remove(' ') +
                  ".desktop");
      // An entry that cannot be opened is skipped without a message; that browser's hint row in
      // the table then fails.
      if (entry.open(QIODevice::WriteOnly))
        entry.write(QByteArray("[Desktop Entry]\nType=Application\nName=") + name +
                    "\nCategories=Network;WebBrowser;\n");
    }
    // The forms are created only now, after the registry file, module states, environment and
    // browser entries are in place.
    main = std::make_unique<TMainForm_QX_PDF>(environment);
    dialog = std::make_unique<TOKBottomDlg>();
    settings = std::make_unique<TEinstellform>();
    notice = std::make_unique<THinweisForm>();
    search = std::make_unique<TSuchForm>();
  }
  // The forms are destroyed in reverse order of creation, and the XDG variables are restored only
  // after the last form is gone, so none of them sees the environment change.
  ~Windows() {
    search.reset();
    notice.reset();
    settings.reset();
    dialog.reset();
    main.reset();
    qputenv("XDG_DATA_HOME", savedDataHome);
    qputenv("XDG_DATA_DIRS", savedDataDirs);
  }
  // The trailing nullptr is reached only for a value outside the enum.
  QWidget* window(Window w) const {
    switch (w) {
      case Window::Main:
        return main.get();
      case Window::Dialog:
        return dialog.get();
      case Window::Settings:
        return settings.get();
      case Window::Notice:
        return notice.get();
      case Window::Search:
        return search.get();
    }
    return nullptr;
  }

  // Members are built in declaration order, so the temporary folder exists before the constructor
  // body writes into it. It is destroyed after the forms, which the destructor has already reset.
  testing_support::TempFolder base;
  QByteArray savedDataHome, savedDataDirs;
  // Held as a member so it spans the forms' construction and destruction.
  platform::DialogScript dialogs;
  std::unique_ptr<TMainForm_QX_PDF> main;
  std::unique_ptr<TOKBottomDlg> dialog;
  std::unique_ptr<TEinstellform> settings;
  std::unique_ptr<THinweisForm> notice;
  std::unique_ptr<TSuchForm> search;
};

// One Windows is shared by every row: it is built once in SetUpTestSuite and deleted in
// TearDownTestSuite. Each row only reads the forms, so no row affects another.
class Control : public ::testing::TestWithParam<ControlCase> {
 protected:
  static void SetUpTestSuite() { windows = new Windows; }
  static void TearDownTestSuite() {
    delete windows;
    windows = nullptr;
  }
  static Windows* windows;
};
Windows* Control::windows = nullptr;

// The forms are never shown in this suite, so isVisible() would be false everywhere. Visibility is
// instead read from isHidden(), the widget's own hidden flag.
TEST_P(Control, IsThereAsDesigned) {
  const ControlCase& c = GetParam();
  // findChild searches all descendants by object name. Names such as Label1 or SpeedButton1 recur
  // in several forms, so the row's window is part of the key.
  QWidget* control = windows->window(c.window)->findChild<QWidget*>(QString::fromLatin1(c.name));
  // ASSERT ends this row at once, so a missing control is reported once instead of crashing the
  // checks below.
  ASSERT_NE(control, nullptr) << c.name;
  if (c.caption) {
    EXPECT_EQ(captionOf(control), QString::fromUtf8(c.caption));
  }
  if (c.hint) {
    EXPECT_EQ(control->toolTip(), QString::fromUtf8(c.hint));
  }
  EXPECT_EQ(!control->isHidden(), c.visible);
  EXPECT_EQ(control->isEnabled(), c.enabled);
}

// Captions and hints are compared exactly as text() and toolTip() return them, including leading
// and trailing spaces, double spaces and the & mnemonic markers. A fifth field of false marks a
// control designed hidden, and a sixth of false marks one designed disabled; SpeedButton3, for
// example, is visible but disabled.
const ControlCase kControls[] = {
    // Main window
    {Window::Main, "SpeedButton3", "  Varnik-PDF 4.0", nullptr, true, false},
    {Window::Main, "SpeedButton1", "?", nullptr},
    {Window::Main, "SpeedButton2", "", nullptr},
    {Window::Main, "ListBox1", nullptr, nullptr},
    {Window::Main, "SuchenBtn", "&Suchen", "In der ausgewählten Datenbank wird nach Text gesucht."},
    {Window::Main, "NeuErstellenBtn", "  &Neue DB erstellen ",
     "Eine neue Datenbank wird  erstellt (indiziert)"},
    {Window::Main, "ErneutIndiziereBtn", "DB erneut indizieren",
     "Ausgewählte Datenbank wird neu indiziert"},
    {Window::Main, "BitBtn2", "Schli&eßen", nullptr},
    {Window::Main, "Label1", "", nullptr},
    {Window::Main, "Label2", "", nullptr},
    {Window::Main, "GeduldLabel", nullptr, nullptr},
    {Window::Main, "Panel1", nullptr, nullptr},
    {Window::Main, "Image1", nullptr, "Hier könnte Ihr Logo Eindruck machen!"},
    {Window::Main, "Bevel1", nullptr, nullptr},
    {Window::Main, "Bevel2", nullptr, nullptr},
    {Window::Main, "Bevel3", nullptr, nullptr},
    {Window::Main, "Image2", nullptr, nullptr, false},
    {Window::Main, "LogMemo", nullptr, nullptr, false},
    {Window::Main, "Memo", nullptr, nullptr, false},
    {Window::Main, "TntMemo3", nullptr, nullptr, false},
    {Window::Main, "TntMemo4", nullptr, nullptr, false},
    {Window::Main, "TntRichEdit1", nullptr, nullptr, false},
    // New-database dialog
    {Window::Dialog, "Label1", "Name der Datenbank: ", nullptr},
    {Window::Dialog, "Edit1", "", nullptr},
    {Window::Dialog, "Label2", "Endung PDF-Dateien:", nullptr},
    {Window::Dialog, "Edit3", "*.pdf", nullptr},
    {Window::Dialog, "Label3", "Ausgewähltes Laufwerk oder Ordner:", nullptr},
    {Window::Dialog, "Edit2", "", nullptr},
    {Window::Dialog, "OrdnerwaehlenButton", nullptr, nullptr},
    {Window::Dialog, "Bevel2", nullptr, nullptr},
    {Window::Dialog, "Label4",
     "Nach dem Sie OK betätigt haben, wird eine Hauptdateienliste erstellt.  Dafür wird das ",
     nullptr},
    {Window::Dialog, "Label5",
     "Programm \"Koridax.exe\" gestartet. Dieses braucht Administratorrechte.", nullptr},
    {Window::Dialog, "Label6",
     "Deshalb müssen Sie die Frage der Benutzerkontensteuerung mit \"Ja\" bestätigen.", nullptr},
    {Window::Dialog, "Image1", nullptr, nullptr, false},
    {Window::Dialog, "OKBtn", "&OK", nullptr},
    {Window::Dialog, "CancelBtn", "&Abbruch", nullptr},
    // Settings window
    {Window::Settings, "SuchtextInClipbrdCheckBox",
     "Suchtext nach Suche in Zwischenablage kopieren", nullptr},
    {Window::Settings, "FarbenAendernButton", "Fenster Hintergrund Farben ändern", nullptr},
    {Window::Settings, "HinweistexteFarbenAendernButton", "Hinweistexte Farben ändern", nullptr},
    {Window::Settings, "Button1", "Standard wieder herstellen", nullptr},
    {Window::Settings, "SortierungAnzeigenBitBtn", "       Sortierte Listen erstellen       ",
     nullptr},
    {Window::Settings, "KurzhinweisImViewerZeigenCheckBox",
     "Kurzhinweis im Viewer an Mauscursor anzeigen", nullptr},
    {Window::Settings, "SpeedButton1", nullptr, nullptr},
    {Window::Settings, "Label1", "Schriftgröße Text-Viewer", nullptr},
    {Window::Settings, "SpeedButton2", nullptr, nullptr},
    {Window::Settings, "Label2", "Diese Browser sind auf Ihrem PC installiert:", nullptr},
    {Window::Settings, "Label4", "Symbol anklicken für Browser Auswahl.", nullptr},
    {Window::Settings, "Label5", "Ihre Browser Standardeinstellung wird NICHT geändert.", nullptr},
    {Window::Settings, "standard_Image", nullptr, "Standard Browser"},
    {Window::Settings, "ie_Image", nullptr, "Microsoft Internet Explorer"},
    {Window::Settings, "edge_Image", nullptr, "Microsoft Edge"},
    {Window::Settings, "chrome_Image", nullptr, "Google Chrome"},
    {Window::Settings, "opera_Image", nullptr, "Opera"},
    {Window::Settings, "safari_Image", nullptr, "Safari"},
    {Window::Settings, "firefox_Image", nullptr, "FireFox"},
    {Window::Settings, "leer_Image", nullptr, nullptr, false},
    {Window::Settings, "Label3", "Dieser Browser zeigt aktuell die Suchergebnisse an:", nullptr},
    {Window::Settings, "AktuellerBrowser_Image", nullptr, nullptr},
    {Window::Settings, "OkButton", "OK", nullptr},
    {Window::Settings, "AbbruchButton", "&Abbruch", nullptr},
    // Notice window
    {Window::Notice, "Memo1", nullptr, nullptr},
    {Window::Notice, "Button1", "Ja", nullptr},
    {Window::Notice, "Button2", "Nein", nullptr},
    // Search window
    {Window::Search, "ToolBar1", nullptr, nullptr},
    {Window::Search, "SpeedButton3", "  Varnik-PDF 4.0", nullptr, true, false},
    {Window::Search, "SpeedButton1", "?", nullptr},
    {Window::Search, "SpeedButton2", "", nullptr},
    {Window::Search, "PanelLinks", nullptr, nullptr},
    {Window::Search, "Splitter1", nullptr, nullptr},
    {Window::Search, "PanelRechts", nullptr, nullptr},
    {Window::Search, "PanelUnten", nullptr, nullptr},
    {Window::Search, "TntEdit2", "",
     "Suchworteingabe. Linker Mausklick öffnet/schließt vorhandene Liste."},
    {Window::Search, "Button1", "X", "Suchworttext löschen."},
    {Window::Search, "TntListBox2", nullptr, "Linker Mausklick fügt die Auswahl ein.", false},
    {Window::Search, "GrossKleinBeachten", "Bei lokaler Suche die Groß / Kleinschr. beachten",
     nullptr},
    {Window::Search, "NurGanzeWoerterCheckBox", "Bei lokaler Suche nur ganze Wörter", nullptr},
    {Window::Search, "Label1", nullptr, nullptr},
    {Window::Search, "Panel2", nullptr, nullptr},
    {Window::Search, "Label5", "Für die Suche im Internet, hier eine Adresse wählen:", nullptr},
    {Window::Search, "TntComboBox1", nullptr, nullptr},
    {Window::Search, "TntListBox1", nullptr, nullptr, true, false},
    {Window::Search, "TntLabel1", "Suchtext: ", nullptr},
    {Window::Search, "Bevel5", nullptr, nullptr},
    {Window::Search, "Label4", "  ", nullptr},
    {Window::Search, "ProgressBar1", nullptr, nullptr},
    {Window::Search, "SortierteListenErstellenButton", "Sortierte Listen erstellen", nullptr},
    {Window::Search, "SortAbbrechenButton", "Abbrechen / Schließen", nullptr},
    {Window::Search, "RadioGroup1", nullptr, nullptr},
    {Window::Search, "nurWoerterButton", "Nur Wörter", nullptr},
    {Window::Search, "nurSaetzeButton", "Nur Sätze (Phrasen)", nullptr},
    {Window::Search, "WoerterUndSaetzeButton", "Wörter und Sätze", nullptr},
    {Window::Search, "SuchImInternetBtn", "Suche im Internet",
     "Mit ausgewählter Website -Adresse suchen."},
    {Window::Search, "OKBtn", "Lokale Suche", "Lokale Suche auf Datenträger."},
    {Window::Search, "ZeilenAlsListeSortieren", "Sortierte Textliste laden",
     "Den Text in einer sortierten Liste anzeigen", true, false},
    {Window::Search, "UTF8LadenButton", "Textinhalt laden", "Utf8-Text-Dokument laden"},
    {Window::Search, "AnsiLadenButton", "ANSI-Text", "ANSI-Text-Dokument laden", false},
    {Window::Search, "UnicodeLadenButton", "Unicode", "Unicode-Text-Dokument laden", false},
    {Window::Search, "CancelBtn", "Abbrechen", "Schließt das Fenster"},
    {Window::Search, "Button4", "Titelpositionen erstellen", nullptr, false},
    {Window::Search, "Label8", "", nullptr},
    {Window::Search, "Label2", "", nullptr},
    {Window::Search, "Image4", nullptr, nullptr},
    {Window::Search, "TntEdit1", "", "Suchwort eingeben für Textsuche in Liste"},
    {Window::Search, "Button2", "X", "Suchworttext löschen."},
    {Window::Search, "WeiterSuche", "Suchen", "Suche im Dokument beginnen / weiter."},
    {Window::Search, "LesezeichenBtn", "", "Lesezeichen speichern"},
    {Window::Search, "Viewer", nullptr, nullptr},
    {Window::Search, "ViewerMemo", nullptr, nullptr},
    {Window::Search, "Viewer2", nullptr, nullptr, false},
    {Window::Search, "TntMemo1", nullptr, nullptr, false},
    {Window::Search, "chkUnicode", nullptr, nullptr, false},
    {Window::Search, "chkUnicodeBE", nullptr, nullptr, false},
    {Window::Search, "ClipbrdTntEdit", nullptr, nullptr, false},
    {Window::Search, "PhraseCheckBox", "Suche als Phrase (Satz)", nullptr, false},
    {Window::Search, "OderCheckBox", "die einen oder mehrere Suchbegriffe enthalten (ODER).",
     nullptr, false},
    {Window::Search, "Image1", nullptr, nullptr, false},
    {Window::Search, "Image2", nullptr, nullptr, false},
    {Window::Search, "Image3", nullptr, nullptr, false},
};
// ValuesIn makes one test instance per table row.
INSTANTIATE_TEST_SUITE_P(AllWindows, Control, ::testing::ValuesIn(kControls));

// Builds its own Windows, separate from the one the parameterised suite shares.
TEST(WindowDesign, CaptionsMenusAndThePartsOfTheViewerPane) {
  Windows windows;
  EXPECT_EQ(windows.settings->windowTitle(), "Einstellungen");
  EXPECT_EQ(windows.notice->windowTitle(), "Information");
  EXPECT_TRUE(windows.main->windowTitle().isEmpty());  // none until the first paint
  // The form exposes its menu entries as members, so their captions are read directly rather than
  // through findChild.
  EXPECT_EQ(windows.main->Datenbankloeschen1->text(), QString::fromUtf8("Datenbank löschen"));
  EXPECT_EQ(windows.dialog->PfadausZwischenablageeinfgen1->text(),
            QString::fromUtf8("Pfad aus Zwischenablage einfügen"));
  EXPECT_EQ(windows.search->TextinSuchleistelinksbertragen1->text(),
            QString::fromUtf8("Text in Suchleiste links übertragen"));
  // The sizes are fixed design sizes. The main window's 906 x 506 is the whole window, since no
  // frame is counted.
  EXPECT_EQ(windows.settings->size(), QSize(447, 642));
  EXPECT_EQ(windows.dialog->size(), QSize(540, 436));
  EXPECT_EQ(windows.notice->size(), QSize(564, 439));
  EXPECT_EQ(windows.search->size(), QSize(1035, 536));
  EXPECT_EQ(windows.main->size(), QSize(906, 506));
  // The memo and the second viewer live inside Viewer, so they are placed and hidden along with
  // it.
  EXPECT_EQ(windows.search->ViewerMemo->parentWidget(), windows.search->Viewer);
  EXPECT_EQ(windows.search->Viewer2->parentWidget(), windows.search->Viewer);
  EXPECT_TRUE(windows.search->ViewerMemo->isReadOnly());
  EXPECT_TRUE(windows.search->Viewer->TextWrap());
  EXPECT_TRUE(windows.search->Viewer->TextWidthFit());
  EXPECT_FALSE(windows.search->Viewer2->TextWrap());
  EXPECT_TRUE(windows.search->nurWoerterButton->isChecked());
  EXPECT_TRUE(windows.settings->SuchtextInClipbrdCheckBox->isChecked());
  EXPECT_TRUE(windows.settings->KurzhinweisImViewerZeigenCheckBox->isChecked());
  // GedultTimer carries its interval but starts disabled; for the other main-window timers only
  // the interval is checked.
  EXPECT_EQ(windows.main->GedultTimer->interval(), 1000);
  EXPECT_FALSE(windows.main->GedultTimer->enabled());
  EXPECT_EQ(windows.main->Timer1->interval(), 200);
  EXPECT_EQ(windows.main->UeberwachTimer->interval(), 500);
  EXPECT_EQ(windows.main->checkDefenderTimer->interval(), 1000);
  EXPECT_EQ(windows.search->Timer1->interval(), 1000);
  EXPECT_FALSE(windows.search->Timer2->enabled());
  // pixelSize() returns -1 for a font whose size was set in points, so these checks also require
  // the fonts to be sized in pixels.
  EXPECT_EQ(windows.main->ListBox1->font().pixelSize(), 16);
  EXPECT_TRUE(windows.main->ListBox1->font().bold());
  EXPECT_EQ(windows.main->Label1->font().pixelSize(), 15);
  EXPECT_EQ(windows.main->GeduldLabel->font().pixelSize(), 16);
}

// Without a frame the client is the whole 906 x 506 window, 16 x 38 pixels more than the
// design's client: every control sits where its anchors carry it from there, also after the
// window grew.
TEST(WindowDesign, TheMainWindowsControlsFollowTheirAnchors) {
  Windows windows;
  TMainForm_QX_PDF& main = *windows.main;
  // A hidden widget's resize event is held back until it is shown. Showing the form first means
  // each resize below reaches it at once and moves its controls.
  main.show();
  // The form is checked at its design size and again 200 pixels wider and 100 higher, so controls
  // anchored right or bottom must actually move.
  for (const QSize client : {QSize(906, 506), QSize(906 + 200, 506 + 100)}) {
    main.resize(client);
    ASSERT_EQ(main.size(), client);
    // For every control in the design table, the expected rectangle is derived by anchoredRect
    // from its designed place and anchors and the current client size.
    for (const testing_support::DesignedControl& designed : testing_support::kMainWindowDesign) {
      const QWidget* control = testing_support::control(main, designed);
      ASSERT_TRUE(control) << designed.name;
      EXPECT_EQ(control->geometry(), testing_support::anchoredRect(designed, client))
          << designed.name << " in " << client.width() << " x " << client.height();
    }
  }
  // The 20 pixels under the status area of the design's client stay 20.
  EXPECT_EQ(main.height() - main.Bevel2->geometry().bottom() - 1, 20);
}

// The designed fonts are not installed here: what stands in for them must be as narrow, or the
// fixed-size notice cuts its own lines (a horizontal scroll bar in a question box).
TEST(WindowDesign, TheListQuestionFitsTheNoticeWithoutScrolling) {
  platform::DialogScript dialogs;
  THinweisForm notice;
  // The question is built for drive D and a fixed timestamp string, so its line lengths are the
  // same on every run.
  notice.Memo1->setPlainText(
      newdatabasedialog::listQuestionText(u'D', QStringLiteral("16.12.2026 00:16:01")));
  // Showing the form and processing events lets the memo lay out its text, so the scroll bar's
  // range is up to date when it is read.
  notice.show();
  QApplication::processEvents();
  // A maximum of 0 means no horizontal scrolling. On failure the message names both the requested
  // family and the one QFontInfo says was actually used.
  EXPECT_EQ(notice.Memo1->horizontalScrollBar()->maximum(), 0)
      << notice.Memo1->font().family().toStdString() << " is "
      << QFontInfo(notice.Memo1->font()).family().toStdString();
}

}  // namespace
