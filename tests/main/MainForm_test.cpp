// The main window on the offscreen platform: start-up, first paint, sizes, closing, the close
// message, the close button during a build, the database list and the deletion.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>
#include <ostream>

#include "app/DesignControls.h"
#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "app/Settings.h"
#include "main/Einstellform.h"
#include "main/HinweisForm.h"
#include "main/MainForm.h"
#include "main/MainWindowLogic.h"
#include "main/OKBottomDlg.h"
#include "platform/classlib/Dialogs.h"
#include "platform/files/WinFiles.h"
#include "platform/processes/Security.h"
#include "platform/processes/Shell.h"
#include "search/SuchForm.h"
#include "tests/support/StartWindows.h"
#include "tests/support/StateWait.h"
#include "tests/support/TempFolder.h"
#include "viewer/KvBinHex.h"

namespace {

// Creates the file or truncates an existing one, then writes the content. An ASSERT failure inside
// this void helper only leaves the helper, so the calling test goes on and fails later on the
// missing file.
void touch(const QString& hostPath, const QByteArray& content = "x") {
  QFile file(hostPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << hostPath.toStdString();
  file.write(content);
}

// The confirmation text that every closing path shows first. Tests compare the recorded dialog
// texts with it to prove the question was asked exactly once.
const QString kCloseQuestion = QStringLiteral("Varnik-PDF wirklich schließen?");

// The fixture for every test here. The windows (mainForm, suchForm, einstellform, dialog) and
// readSetting, writeSetting, makeWindows and destroyWindows are not declared in this class, so
// they come from StartWindows.
class MainWindow : public ::testing::Test, public testing_support::StartWindows {
 protected:
  // Each test starts from nothing. The registry file named by VARNIK_REGISTRY is removed, so a
  // test that writes no Ausgewaehlte_Datenbank runs as a first start. The module states outlive a
  // single test, so they are reset to their defaults.
  void SetUp() override {
    QFile::remove(qEnvironmentVariable("VARNIK_REGISTRY"));
    mainModuleState() = MainModuleState();
    searchModuleState() = SearchModuleState();
    // The start routine sees base as the current directory and program as the program folder, both
    // in Windows notation. 1280 is wider than 1024, so unless a test changes it the default width
    // stays at 900 (see ScreenWidth).
    environment.currentWindowsDirectory = base.windowsPath();
    environment.programWindowsPath = program.windowsPath("VARNIK_PDF");
    environment.screenWidth = 1280;
  }
  // Destroying the windows after each test lets the next test's makeWindows start from fresh
  // forms.
  void TearDown() override { destroyWindows(); }

  // The program's windows in their order of creation, as the start routine makes them.
  void createWindows() { makeWindows(environment); }
  // Creates the windows and runs the first-paint set-up directly, without showing the window, so
  // no wait on the window system is needed. Tests that check the real paint path call show()
  // instead.
  void start() {
    createWindows();
    mainForm->FormPaint();
  }
  // The host path of the database folder. The program itself only sees Windows paths, as the
  // dialog texts in ADatabaseFolderThatCannotBeCreated show.
  QString databaseFolder() const { return base.hostPath("Datenbank"); }
  // Creates Datenbank and both subfolders before start, so tests can place files first. mkpath
  // also creates the Datenbank parent.
  void makeDatabaseFolders() {
    QDir().mkpath(base.hostPath("Datenbank/Suchwoerterlisten"));
    QDir().mkpath(base.hostPath("Datenbank/Temp"));
  }
  // The entry texts in the list's display order. Tests that must not depend on that order sort the
  // result or look rows up by name.
  QStringList listEntries() const {
    QStringList entries;
    for (int i = 0; i < mainForm->ListBox1->count(); ++i)
      entries << mainForm->ListBox1->item(i)->text();
    return entries;
  }
  // A later start: the selection value exists, so no first-run defaults are written.
  void notAFirstRun() { writeSetting("Ausgewaehlte_Datenbank", "0"); }

  // The current directory. Without a start parameter it is also the base folder in which Datenbank
  // is created.
  testing_support::TempFolder base;
  // The program folder. It becomes the base folder as soon as any start parameter is given.
  testing_support::TempFolder program;
  // Read by makeWindows, so tests change it before createWindows or start.
  StartEnvironment environment;
  // Records every dialog shown, with its kind, buttons and text, and returns the answers scripted
  // with answer(). clear() lets a test look only at later dialogs.
  platform::DialogScript dialogs;
};

TEST_F(MainWindow, FirstRunWritesTheTwelveDefaultsInOrderAndCreatesTheFolders) {
  createWindows();
  // The registry is a text file in which only lines that begin with a double quote hold values.
  // Reading them in file order checks both the twelve names and their order.
  QFile registry(qEnvironmentVariable("VARNIK_REGISTRY"));
  ASSERT_TRUE(registry.open(QIODevice::ReadOnly));
  QStringList written;
  for (const QByteArray& line : registry.readAll().split('\n'))
    if (line.startsWith('"')) written << QString::fromUtf8(line.trimmed());
  EXPECT_EQ(written, (QStringList{"\"Ausgewaehlte_Datenbank\"=\"-1\"", "\"Themen-Webseite\"=\"0\"",
                                  "\"Ausgewaehlte_Webseite\"=\"0\"", "\"Farbe\"=\"$000090FF\"",
                                  "\"HinweistextFarbe\"=\"clBlack\"", "\"Hoehe\"=\"506\"",
                                  "\"Weite\"=\"900\"", "\"SHoehe\"=\"500\"", "\"SWeite\"=\"900\"",
                                  "\"Browser\"=\"standard\"",
                                  "\"Suchwort_in_Zwischenablage_kopieren\"=\"1\"",
                                  "\"Kurzhinweis_imViewer_anzeigen\"=\"1\""}));
  // The first run creates all three folders in the base folder and shows no dialog.
  for (const char* folder : {"Datenbank", "Datenbank/Suchwoerterlisten", "Datenbank/Temp"})
    EXPECT_TRUE(QFileInfo(base.hostPath(folder)).isDir()) << folder;
  // BaseFolder is in Windows notation, and the web address list lies directly in it. The expected
  // path is built as bytes to match the field.
  EXPECT_EQ(mainModuleState().BaseFolder, base.windowsPath());
  EXPECT_EQ(mainModuleState().WebAddressesIniPath,
            (base.windowsPath() + "Adressen_Webseiten.txt").toLatin1());
  EXPECT_TRUE(dialogs.shown().isEmpty());

  // Only the paint applies the stored values to the windows. 37119 is 0x0090FF, the value of the
  // default Farbe "$000090FF" that was just written.
  mainForm->FormPaint();
  EXPECT_EQ(mainForm->ListBox1->count(), 0);
  EXPECT_EQ(design::color(mainForm.get()), 37119);
  EXPECT_EQ(design::color(suchForm->PanelLinks), 37119);
  EXPECT_EQ(design::color(einstellform.get()), 37119);
  EXPECT_EQ(design::color(dialog.get()), 37119);
  // The default HinweistextFarbe clBlack reaches the font colour of controls in the search window
  // as well.
  EXPECT_EQ(design::fontColor(suchForm->GrossKleinBeachten), platform::clBlack);
  // The defaults Weite 900 and Hoehe 506 give the main window's size.
  EXPECT_EQ(mainForm->size(), QSize(900, 506));
  // The search window's minimum width comes with its own resize rule; its height is stored.
  EXPECT_EQ(suchForm->height(), 500);
  // SchriftsizeTextViewer is not among the twelve defaults. The memo therefore keeps 10 points,
  // and the value stays unwritten until closing.
  EXPECT_EQ(suchForm->ViewerMemo->font().pointSize(), 10);
  // The & marks the mnemonic letter; the text is compared exactly as the program sets it.
  EXPECT_EQ(mainForm->BitBtn2->text(), QString::fromUtf8("Schli&eßen"));
  // The title depends on whether the test process itself runs elevated, so the expectation makes
  // the same decision.
  EXPECT_EQ(mainForm->windowTitle(),
            platform::isProcessElevated()
                ? QStringLiteral("Varnik-PDF - Mit Administratorberechtigung gestartet.")
                : QString::fromUtf8("  Varnik-PDF -  Die Suchmaschine für PDF-Dokumente."));
  // The cleared flag is what keeps later paints from running the set-up again.
  EXPECT_FALSE(mainModuleState().MainFirstPaintPending);
  EXPECT_EQ(readSetting("SchriftsizeTextViewer"), QString());
}

// With no start parameter the current directory is the base folder, and nothing is created in the
// program folder.
TEST_F(MainWindow, BaseFolderIsTheCurrentDirectoryWithoutParameters) {
  start();
  EXPECT_EQ(mainModuleState().BaseFolder, base.windowsPath());
  EXPECT_FALSE(QFileInfo::exists(program.hostPath("Datenbank")));
}

// The parameter's value is not examined: "egal" is enough to move the base folder, and with it the
// Datenbank tree, to the program folder. The current directory is left untouched.
TEST_F(MainWindow, AnyParameterMakesTheProgramFolderTheBaseFolder) {
  environment.firstParameter = "egal";
  start();
  EXPECT_EQ(mainModuleState().BaseFolder, program.windowsPath());
  EXPECT_TRUE(QFileInfo(program.hostPath("Datenbank/Temp")).isDir());
  EXPECT_FALSE(QFileInfo::exists(base.hostPath("Datenbank")));
}

// Runs both tests for 1024 and 1025, one value on each side of the small-screen limit.
class ScreenWidth : public MainWindow, public ::testing::WithParamInterface<int> {};
TEST_P(ScreenWidth, MissingWidthsFollowSmallScreens) {
  // Writing the selection makes this a later start, so Weite and SWeite stay missing and the
  // screen rule has to fill them.
  notAFirstRun();
  environment.screenWidth = GetParam();
  start();
  // Worked example: 1024 is not above 1024 and is kept for the default, main and search widths.
  // 1025 falls back to 900.
  const int expected = GetParam() <= 1024 ? GetParam() : 900;
  EXPECT_EQ(mainModuleState().DefaultWindowWidth, expected);
  EXPECT_EQ(mainModuleState().MainWindowWidth, expected);
  EXPECT_EQ(mainModuleState().SearchWindowWidth, expected);
  EXPECT_EQ(mainForm->width(), expected);
}
// A first run writes its fixed defaults, so even a 1024-pixel screen stores 900 for both Weite and
// SWeite.
TEST_P(ScreenWidth, AFirstRunStoresNineHundredWhateverTheScreen) {
  environment.screenWidth = GetParam();
  createWindows();
  EXPECT_EQ(readSetting("Weite"), "900");
  EXPECT_EQ(readSetting("SWeite"), "900");
}
INSTANTIATE_TEST_SUITE_P(Widths, ScreenWidth, ::testing::Values(1024, 1025));

// stored is written as Ausgewaehlte_Datenbank; selected is the row expected after start.
struct StoredIndexCase {
  const char* stored;
  int selected;
};
class StoredIndex : public MainWindow, public ::testing::WithParamInterface<StoredIndexCase> {};
// Three entries give rows 0 to 2. "2" is kept. "3" and "9" lie past the end, "-1" is negative and
// "zwei" is not a number, and all four fall back to row 0.
TEST_P(StoredIndex, SelectsTheStoredOrTheFirstEntry) {
  makeDatabaseFolders();
  for (const char* name : {"Akten.dat", "Post.dat", "Rechnungen.dat"})
    touch(base.hostPath(QString("Datenbank/") + name));
  writeSetting("Ausgewaehlte_Datenbank", GetParam().stored);
  start();
  const int row = mainForm->ListBox1->currentRow();
  EXPECT_EQ(row, GetParam().selected);
  // This is an ASSERT because row is used as an index below, and -1 would make item(row) null.
  ASSERT_GE(row, 0);
  // After the first paint, the selected index, the searched index and the name all follow the
  // list's row.
  EXPECT_EQ(mainModuleState().SelectedDatabaseIndex, row);
  EXPECT_EQ(mainModuleState().SearchedDatabaseIndex, row);
  EXPECT_EQ(mainModuleState().SelectedDatabaseName, mainForm->ListBox1->item(row)->text());
  // The click of the first paint stores the selection.
  EXPECT_EQ(readSetting("Ausgewaehlte_Datenbank"), QString::number(row));
}
INSTANTIATE_TEST_SUITE_P(Rules, StoredIndex,
                         ::testing::Values(StoredIndexCase{"2", 2}, StoredIndexCase{"3", 0},
                                           StoredIndexCase{"-1", 0}, StoredIndexCase{"9", 0},
                                           StoredIndexCase{"zwei", 0}));

// Each extent has its own lower limit. 600x400 becomes 700x506, 650x900 only gains width, and
// 1200x700 lies above both limits and is kept.
TEST_F(MainWindow, CannotBeMadeSmallerThan700By506) {
  start();
  mainForm->show();
  mainForm->resize(600, 400);
  EXPECT_EQ(mainForm->size(), QSize(700, 506));
  mainForm->resize(650, 900);
  EXPECT_EQ(mainForm->size(), QSize(700, 900));
  mainForm->resize(1200, 700);
  EXPECT_EQ(mainForm->size(), QSize(1200, 700));
  // The separator keeps help and settings at the right edge.
  EXPECT_EQ(mainForm->SpeedButton2->geometry().right() + 1,
            mainForm->SpeedButton3->width() + mainForm->ToolButton1->width() +
                2 * mainForm->SpeedButton1->width());
  // Worked example: 1200 - 3 * 42 + 2 = 1076, minus SpeedButton3's width, gives ToolButton1 the
  // rest of the row.
  EXPECT_EQ(mainForm->ToolButton1->width(), 1200 - 3 * 42 - mainForm->SpeedButton3->width() + 2);
}

// The button grows with the client beyond the design's 890 x 468; without a frame the client is
// the whole window, so at the stored size it is 38 pixels higher than designed, its font 16.
struct SearchButtonCase {
  int extraHeight;  // window height beyond the design's 506
  // The expected SuchenBtn height: the design 44, plus the 38 of the frameless client, plus the
  // extra height.
  int buttonHeight;
  // The expected font size in points.
  int pointSize;
};
class SearchButtonFont : public MainWindow,
                         public ::testing::WithParamInterface<SearchButtonCase> {};
// Weite 906 is 16 pixels wider than the design's 890, so the expected left edge is 636 + 16. The
// second case adds 17 pixels to both the window and the button.
TEST_P(SearchButtonFont, FollowsTheButtonHeightFromTheDesignSizeOn) {
  notAFirstRun();
  writeSetting("Weite", "906");
  writeSetting("Hoehe", QString::number(506 + GetParam().extraHeight));
  start();
  mainForm->show();
  // The button's geometry depends on the real window size, so the test waits until the window is
  // exposed before painting.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(mainForm.get()));
  mainForm->FormPaint();  // the font follows on the paint after a resize
  // The stored values are checked against outerSize, so they describe the outer size of the
  // window.
  EXPECT_EQ(mainForm->outerSize(), QSize(906, 506 + GetParam().extraHeight));
  EXPECT_EQ(mainForm->SuchenBtn->geometry(), QRect(636 + 16, 186, 221, GetParam().buttonHeight));
  EXPECT_EQ(mainForm->SuchenBtn->font().pointSize(), GetParam().pointSize);
}
// Worked example: 0 extra gives 44 + 38 = 82 pixels at 16 points. 17 extra gives 99 pixels and
// still 16 points.
INSTANTIATE_TEST_SUITE_P(Heights, SearchButtonFont,
                         ::testing::Values(SearchButtonCase{0, 44 + 38, 16},
                                           SearchButtonCase{17, 44 + 38 + 17, 16}));

// Each setting holds something unusable for its kind: words or units for sizes, an empty SHoehe,
// unknown colour notations, a non-numeric font size, and words for the two switches.
TEST_F(MainWindow, BadStoredValuesStartWithTheDefaults) {
  notAFirstRun();
  for (auto [name, value] :
       {std::pair{"Hoehe", "hoch"}, std::pair{"Weite", "12px"}, std::pair{"SHoehe", ""},
        std::pair{"Farbe", "orange"}, std::pair{"HinweistextFarbe", "$zz"},
        std::pair{"SchriftsizeTextViewer", "gross"},
        std::pair{"Suchwort_in_Zwischenablage_kopieren", "ja"},
        std::pair{"Kurzhinweis_imViewer_anzeigen", "nein"}})
    writeSetting(name, value);
  start();
  // Every bad value falls back to its default without a dialog: 506, 900 and 500 for the sizes,
  // 37119 for the colour, clBlack, 10 points, and both switches on.
  EXPECT_EQ(mainModuleState().MainWindowHeight, 506);
  EXPECT_EQ(mainModuleState().MainWindowWidth, 900);
  EXPECT_EQ(mainModuleState().SearchWindowHeight, 500);
  EXPECT_EQ(design::color(mainForm.get()), 37119);
  EXPECT_EQ(design::fontColor(mainForm->Label1), platform::clBlack);
  EXPECT_EQ(suchForm->ViewerMemo->font().pointSize(), 10);
  EXPECT_TRUE(einstellform->SuchtextInClipbrdCheckBox->isChecked());
  EXPECT_TRUE(einstellform->KurzhinweisImViewerZeigenCheckBox->isChecked());
  EXPECT_TRUE(dialogs.shown().isEmpty());
}

// Uses both colour notations: a colour name for Farbe and a $-hex value for HinweistextFarbe.
TEST_F(MainWindow, StoredColoursFontAndSwitchesReachAllWindows) {
  notAFirstRun();
  writeSetting("Farbe", "clRed");
  writeSetting("HinweistextFarbe", "$00008000");
  writeSetting("SchriftsizeTextViewer", "14");
  writeSetting("Suchwort_in_Zwischenablage_kopieren", "0");
  writeSetting("Kurzhinweis_imViewer_anzeigen", "0");
  start();
  // Every listed window and panel takes the stored background colour. The object name is printed
  // on failure to show which one missed it.
  for (QWidget* control :
       {static_cast<QWidget*>(mainForm.get()), static_cast<QWidget*>(mainForm->Panel1),
        static_cast<QWidget*>(suchForm.get()), static_cast<QWidget*>(suchForm->Panel2),
        static_cast<QWidget*>(suchForm->PanelUnten), static_cast<QWidget*>(suchForm->ToolBar1),
        static_cast<QWidget*>(einstellform.get()), static_cast<QWidget*>(dialog.get())})
    EXPECT_EQ(design::color(control), platform::clRed) << control->objectName().toStdString();
  // "$00008000" reaches these hint labels as 0x008000.
  for (QWidget* control :
       {static_cast<QWidget*>(mainForm->GeduldLabel), static_cast<QWidget*>(einstellform->Label5),
        static_cast<QWidget*>(suchForm->Label8), static_cast<QWidget*>(dialog->Label6)})
    EXPECT_EQ(design::fontColor(control), 0x008000) << control->objectName().toStdString();
  // The stored 14 points reach both the memo and the viewer.
  EXPECT_EQ(suchForm->ViewerMemo->font().pointSize(), 14);
  EXPECT_EQ(suchForm->Viewer->font().pointSize(), 14);
  // "0" turns each switch off, and the short-hint switch also stops the viewer memo hints.
  EXPECT_FALSE(einstellform->SuchtextInClipbrdCheckBox->isChecked());
  EXPECT_FALSE(einstellform->KurzhinweisImViewerZeigenCheckBox->isChecked());
  EXPECT_FALSE(suchForm->viewerMemoHintsShown());
}

// A later start with no Farbe stored, unlike a first run, which writes one: the windows take
// clHighlight.
TEST_F(MainWindow, WithoutAStoredColourTheWindowsTakeTheHighlightColour) {
  notAFirstRun();
  start();
  EXPECT_EQ(design::color(mainForm.get()), platform::clHighlight);
  EXPECT_EQ(design::color(suchForm.get()), platform::clHighlight);
  EXPECT_EQ(design::color(suchForm->Panel2), platform::clHighlight);
  // Without a stored hint colour the hint texts are black.
  EXPECT_EQ(design::fontColor(mainForm->Label1), platform::clBlack);
  EXPECT_EQ(design::fontColor(einstellform->Label3), platform::clBlack);
  // The other panels of the search window keep their own colour.
  EXPECT_NE(design::color(suchForm->PanelLinks), platform::clHighlight);
  // Closing stores the design colour.
  dialogs.answer(platform::mrYes);
  // Closing is answered Yes. Afterwards the stored Farbe is the design value "$000090FF", not the
  // highlight colour the windows showed.
  mainForm->close();
  EXPECT_EQ(readSetting("Farbe"), "$000090FF");
}

TEST_F(MainWindow, ADatabaseFolderThatCannotBeCreatedIsReportedAndTheProgramGoesOn) {
  touch(base.hostPath("Datenbank"));  // a file where the folder belongs
  start();
  // Datenbank is a plain file, so creating it and both subfolders fails. Each failure gives its
  // own warning, in creation order, with the Windows path and backslashes, and the start still
  // completes.
  const QString folder = base.windowsPath();
  EXPECT_EQ(
      dialogs.texts(),
      (QStringList{"Kann das Verzeichnis " + folder + "Datenbank nicht anlegen!",
                   "Kann das Verzeichnis " + folder + "Datenbank\\Suchwoerterlisten nicht anlegen!",
                   "Kann das Verzeichnis " + folder + "Datenbank\\Temp nicht anlegen!"}));
  EXPECT_EQ(dialogs.shown().first().kind, platform::DialogKind::Warning);
  // There is no folder, so there are no entries.
  EXPECT_EQ(mainForm->ListBox1->count(), 0);
  EXPECT_FALSE(mainModuleState().MainFirstPaintPending);
}

TEST_F(MainWindow, ARegistryThatRefusesWritesIsReportedAndTheProgramStartsAnyway) {
  // Keeps the original registry path so it can be restored right after start. The redirected path
  // lies below a plain file, so every write to it fails.
  const QByteArray registry = qgetenv("VARNIK_REGISTRY");
  qputenv("VARNIK_REGISTRY", base.hostPath("kein/Ordner/HKCU.reg").toUtf8());
  touch(base.hostPath("kein"));  // a file where the registry's folder would be
  makeDatabaseFolders();
  // No registry file exists at the redirected path, so this is a first run.
  start();
  // Restored before the checks so that the tests that follow use the usual file again.
  qputenv("VARNIK_REGISTRY", registry);
  // Only two failing writes are reported, for Ausgewaehlte_Datenbank and Browser. The start still
  // ends with the base folder, the browser choice, the highlight colour and 900x506.
  EXPECT_EQ(
      dialogs.texts(),
      (QStringList{QString::fromUtf8("Konnte Daten für 'Ausgewaehlte_Datenbank' nicht setzen"),
                   QString::fromUtf8("Konnte Daten für 'Browser' nicht setzen")}));
  EXPECT_EQ(mainModuleState().BaseFolder, base.windowsPath());
  EXPECT_EQ(mainModuleState().BrowserChoice, "standard");
  EXPECT_EQ(design::color(mainForm.get()), platform::clHighlight);
  EXPECT_EQ(mainForm->size(), QSize(900, 506));
  EXPECT_FALSE(mainModuleState().MainFirstPaintPending);
  // The next paint does not run the set-up again.
  dialogs.clear();
  mainForm->FormPaint();
  EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(MainWindow, ClosingStoresTheSettingsAndEmptiesTheTempFolder) {
  makeDatabaseFolders();
  touch(base.hostPath("Datenbank/Akten.dat"));
  touch(base.hostPath("Datenbank/Post.dat"));
  // A result file, plus a subfolder with a file inside it: emptying Temp must remove both levels.
  touch(base.hostPath("Datenbank/Temp/QX_Ergebnis.htm"));
  QDir().mkpath(base.hostPath("Datenbank/Temp/Reste"));
  touch(base.hostPath("Datenbank/Temp/Reste/a.txt"));
  notAFirstRun();
  start();
  // Row 1, the new sizes and the 13-point font are what closing must store.
  mainForm->ListBox1->setCurrentRow(1);
  mainForm->resize(1000, 600);
  suchForm->resize(1100, 620);
  QFont font = suchForm->ViewerMemo->font();
  font.setPointSize(13);
  suchForm->ViewerMemo->setFont(font);

  dialogs.answer(platform::mrYes);
  // close() returns true once Yes is given, and the question offers exactly Yes and No.
  EXPECT_TRUE(mainForm->close());
  EXPECT_EQ(dialogs.texts(), QStringList{kCloseQuestion});
  EXPECT_EQ(dialogs.shown().first().buttons, unsigned(platform::mbYes | platform::mbNo));
  EXPECT_EQ(readSetting("Ausgewaehlte_Datenbank"), "1");
  EXPECT_EQ(readSetting("Hoehe"), "600");
  EXPECT_EQ(readSetting("Weite"), "1000");
  EXPECT_EQ(readSetting("SHoehe"), "620");
  EXPECT_EQ(readSetting("SWeite"), "1100");
  EXPECT_EQ(readSetting("SchriftsizeTextViewer"), "13");
  // Temp itself survives but holds nothing, not even hidden entries. The .dat files outside it
  // stay.
  EXPECT_TRUE(QFileInfo(base.hostPath("Datenbank/Temp")).isDir());
  EXPECT_TRUE(QDir(base.hostPath("Datenbank/Temp"))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                  .isEmpty());
  EXPECT_TRUE(QFileInfo::exists(base.hostPath("Datenbank/Akten.dat")));
  // The title position list is null after closing.
  EXPECT_FALSE(mainModuleState().TitlePositionsList);
}

TEST_F(MainWindow, ARefusedValueAtClosingIsShownAndTheOtherStepsStillRun) {
  makeDatabaseFolders();
  touch(base.hostPath("Datenbank/Akten.dat"));
  touch(base.hostPath("Datenbank/Temp/QX_Ergebnis.htm"));
  notAFirstRun();
  start();
  // The registry becomes unwritable only after start, so the start-up writes succeed and only the
  // closing's writes fail.
  const QByteArray registry = qgetenv("VARNIK_REGISTRY");
  qputenv("VARNIK_REGISTRY", base.hostPath("kein/Ordner/HKCU.reg").toUtf8());
  touch(base.hostPath("kein"));  // the registry can no longer be written
  dialogs.answer(platform::mrYes);
  const bool closed = mainForm->close();
  qputenv("VARNIK_REGISTRY", registry);
  EXPECT_TRUE(closed);
  // Seven values are stored in this order, and each refused write gives its own message after the
  // question. The list and bitmap are still null afterwards, and Temp is still emptied.
  QStringList expected{kCloseQuestion};
  for (const char* name : {"Ausgewaehlte_Datenbank", "Farbe", "SchriftsizeTextViewer", "Hoehe",
                           "Weite", "SHoehe", "SWeite"})
    expected << QString::fromUtf8("Konnte Daten für '%1' nicht setzen").arg(name);
  EXPECT_EQ(dialogs.texts(), expected);
  EXPECT_FALSE(mainModuleState().TitlePositionsList);
  EXPECT_FALSE(mainModuleState().DatabaseRowBitmap);
  EXPECT_FALSE(QFileInfo::exists(base.hostPath("Datenbank/Temp/QX_Ergebnis.htm")));
}

// With SearchWindowMaximized set, closing leaves SHoehe and SWeite at the values written before
// start. The main window's height is still stored.
TEST_F(MainWindow, ClosingWhileTheSearchWindowIsMaximizedKeepsItsStoredSize) {
  notAFirstRun();
  writeSetting("SHoehe", "555");
  writeSetting("SWeite", "1111");
  start();
  searchModuleState().SearchWindowMaximized = true;
  dialogs.answer(platform::mrYes);
  mainForm->close();
  EXPECT_EQ(readSetting("SHoehe"), "555");
  EXPECT_EQ(readSetting("SWeite"), "1111");
  EXPECT_EQ(readSetting("Hoehe"), QString::number(mainForm->height()));
}

// Stored sizes as a hand edit or another machine may leave them. The shown main window opens
// at a size that fits the screen and wholly on it, and the closing stores what it shows.
struct StoredSizesCase {
  // Printed as the case's name on failure.
  const char* what;
  const char* hoehe;
  const char* weite;
  const char* sHoehe;
  const char* sWeite;
  QSize main;  // an extent below 1 stands for the design extent
  // The same rule as for main, with 500 as the design height.
  QSize search;
};
// gtest prints a parameter with this operator, so a failing case is named by its what text.
std::ostream& operator<<(std::ostream& out, const StoredSizesCase& c) {
  return out << c.what;
}
class StoredWindowSizes : public MainWindow,
                          public ::testing::WithParamInterface<StoredSizesCase> {};
TEST_P(StoredWindowSizes, OpenOnTheScreenAndAreStoredSoAtClosing) {
  // Runs against the real primary screen. Its width and available area go into the start
  // environment, so the expectations hold for whatever screen the platform reports.
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_TRUE(screen);
  const QRect area = screen->availableGeometry();
  environment.screenWidth = screen->geometry().width();
  environment.screenArea = area.size();
  notAFirstRun();
  writeSetting("Hoehe", GetParam().hoehe);
  writeSetting("Weite", GetParam().weite);
  writeSetting("SHoehe", GetParam().sHoehe);
  writeSetting("SWeite", GetParam().sWeite);
  createWindows();
  // As the program starts it: centred at the design size, then the first paint restores.
  mainForm->move(area.center() - mainForm->rect().center());
  mainForm->show();
  // show() leads to the first paint through the event loop, so the test waits up to 20 seconds for
  // the set-up flag to clear.
  ASSERT_TRUE(QTest::qWaitFor([] { return !mainModuleState().MainFirstPaintPending; }, 20000));

  // The default width the program derives from this screen width. It stands in for any missing
  // expected width, while 506 and 500 stand in for the heights.
  const int designWidth = mainwindow::defaultWindowWidthFor(environment.screenWidth);
  auto orDesign = [&](QSize size, int designHeight) {
    return QSize(size.width() > 0 ? size.width() : designWidth,
                 size.height() > 0 ? size.height() : designHeight);
  };
  const QSize mainSize = orDesign(GetParam().main, 506);
  const QSize searchSize = orDesign(GetParam().search, 500);
  EXPECT_EQ(mainForm->outerSize(), mainSize);
  // The outer rectangle, placed at the frame's top-left corner, must lie wholly in the available
  // area, whatever size was stored.
  EXPECT_TRUE(area.contains(QRect(mainForm->frameGeometry().topLeft(), mainForm->outerSize())))
      << "frame at " << mainForm->frameGeometry().x() << ", " << mainForm->frameGeometry().y();
  EXPECT_EQ(suchForm->size(), searchSize);
  EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(u'|').toStdString();

  // Closing stores the sizes shown, not the values read, so bad stored values are replaced by
  // usable ones.
  dialogs.answer(platform::mrYes);
  ASSERT_TRUE(mainForm->close());
  EXPECT_EQ(readSetting("Hoehe"), QString::number(mainSize.height()));
  EXPECT_EQ(readSetting("Weite"), QString::number(mainSize.width()));
  EXPECT_EQ(readSetting("SHoehe"), QString::number(searchSize.height()));
  EXPECT_EQ(readSetting("SWeite"), QString::number(searchSize.width()));
}
// Worked example: "-40000" and "99999", and "0", fall back to the design size for both windows.
// "32767" and "40000" are too wide, so only the widths fall back and the heights 540 and 520 stay.
// "fits" keeps all four.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredWindowSizes,
    ::testing::Values(
        StoredSizesCase{"huge and negative", "-40000", "99999", "-40000", "99999", {}, {}},
        StoredSizesCase{"zero", "0", "0", "0", "0", {}, {}},
        StoredSizesCase{
            "wider than any screen", "540", "32767", "520", "40000", {0, 540}, {0, 520}},
        StoredSizesCase{"fits", "540", "760", "520", "780", {760, 540}, {780, 520}}));

// No leaves the window visible, the Temp file in place, and Hoehe unwritten.
TEST_F(MainWindow, NoToTheClosingQuestionKeepsEverything) {
  makeDatabaseFolders();
  touch(base.hostPath("Datenbank/Temp/QX_Ergebnis.htm"));
  notAFirstRun();
  start();
  mainForm->show();
  dialogs.answer(platform::mrNo);
  EXPECT_FALSE(mainForm->close());
  EXPECT_TRUE(mainForm->isVisible());
  EXPECT_TRUE(QFileInfo::exists(base.hostPath("Datenbank/Temp/QX_Ergebnis.htm")));
  EXPECT_EQ(readSetting("Hoehe"), QString());
}

// message and wParam go unchanged to ApplicationEvents1Message; asksToClose is the expected
// outcome.
struct PostedMessage {
  uint message;
  uint wParam;
  bool asksToClose;
};
class CloseMessage : public MainWindow, public ::testing::WithParamInterface<PostedMessage> {};
// Only the pair 5735 and 99 asks and closes. A different wParam (98, 0) or message (5736) does
// nothing and shows no dialog.
TEST_P(CloseMessage, OnlyMessage5735WithWParam99Closes) {
  notAFirstRun();
  start();
  mainForm->show();
  dialogs.answer(platform::mrYes);
  mainForm->ApplicationEvents1Message(GetParam().message, GetParam().wParam);
  // The Yes answer hides the window and stores Hoehe, as closing by the other paths does.
  if (GetParam().asksToClose) {
    EXPECT_EQ(dialogs.texts(), QStringList{kCloseQuestion});
    EXPECT_FALSE(mainForm->isVisible());
    EXPECT_EQ(readSetting("Hoehe"), QString::number(mainForm->height()));
  } else {
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(mainForm->isVisible());
  }
}
INSTANTIATE_TEST_SUITE_P(Messages, CloseMessage,
                         ::testing::Values(PostedMessage{5735, 99, true},
                                           PostedMessage{5735, 98, false},
                                           PostedMessage{5735, 0, false},
                                           PostedMessage{5736, 99, false}));

// During a build the button aborts without asking. It shows the abort text, sets AbortRequested,
// clears BuildRunning, disables itself and keeps the window open.
TEST_F(MainWindow, TheCloseButtonAbortsARunningBuild) {
  notAFirstRun();
  start();
  mainForm->show();
  mainModuleState().BuildRunning = true;
  mainForm->BitBtn2Click();
  EXPECT_TRUE(dialogs.shown().isEmpty());
  EXPECT_EQ(mainForm->Label1->text(),
            QStringLiteral("Indizierung wurde abgebrochen! Die Daten werden gespeichert"));
  EXPECT_TRUE(mainModuleState().AbortRequested);
  EXPECT_FALSE(mainModuleState().BuildRunning);
  EXPECT_FALSE(mainForm->BitBtn2->isEnabled());
  EXPECT_TRUE(mainModuleState().BuildAborted);  // the final status will tell of the abort
  EXPECT_TRUE(mainForm->isVisible());
}

// With an update running, the abort clears UpdateRunning and SearchPending, restores the closing
// text of the button and asks nothing. With nothing running, the next click asks the closing
// question, and No keeps the window.
TEST_F(MainWindow, TheCloseButtonAbortsUpdatesAndSearchesAndOtherwiseAsks) {
  notAFirstRun();
  start();
  mainForm->show();
  mainModuleState().UpdateRunning = true;
  mainModuleState().SearchPending = true;
  mainForm->BitBtn2->setText("&Abbruch");
  mainForm->BitBtn2Click();
  EXPECT_EQ(mainForm->Label1->text(), QStringLiteral("Aktualisierung wurde abgebrochen! "));
  EXPECT_EQ(mainForm->BitBtn2->text(), QString::fromUtf8("Schli&eßen"));
  EXPECT_FALSE(mainModuleState().UpdateRunning);
  EXPECT_FALSE(mainModuleState().SearchPending);
  EXPECT_TRUE(mainModuleState().AbortRequested);
  EXPECT_TRUE(dialogs.shown().isEmpty());

  dialogs.answer(platform::mrNo);
  mainForm->BitBtn2Click();
  EXPECT_EQ(dialogs.texts(), QStringList{kCloseQuestion});
  EXPECT_TRUE(mainForm->isVisible());
}

TEST_F(MainWindow, AReportedBuildEndMakesTheAbortFinalAndEnablesTheButtons) {
  notAFirstRun();
  start();
  mainForm->show();
  // All four buttons are disabled, and the label shows the build's end report before each click.
  for (QPushButton* button : {mainForm->SuchenBtn, mainForm->NeuErstellenBtn,
                              mainForm->ErneutIndiziereBtn, mainForm->BitBtn2})
    button->setEnabled(false);
  mainForm->Label1->setText("Fertig mit der Indizierung.");
  mainModuleState().UpdateRunning = true;
  mainForm->BitBtn2Click();
  // The update's abort text has replaced the report, so nothing is made final.
  EXPECT_FALSE(mainModuleState().BuildAborted);
  // The report is put back and only SearchPending is set. This time the click makes BuildAborted
  // true and enables all four buttons again.
  mainForm->Label1->setText("Fertig mit der Indizierung.");
  mainModuleState().SearchPending = true;
  mainForm->BitBtn2Click();
  EXPECT_TRUE(mainModuleState().BuildAborted);
  for (QPushButton* button : {mainForm->SuchenBtn, mainForm->NeuErstellenBtn,
                              mainForm->ErneutIndiziereBtn, mainForm->BitBtn2})
    EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
}

// Unlike the button, closing the window with BuildRunning set still asks, stores Weite and empties
// Temp.
TEST_F(MainWindow, ClosingThroughTheTitleBarDuringABuildStillAsksAndStores) {
  makeDatabaseFolders();
  touch(base.hostPath("Datenbank/Temp/Teil1.txt"));
  notAFirstRun();
  start();
  mainForm->show();
  mainModuleState().BuildRunning = true;
  mainForm->BitBtn2->setText("&Abbruch");
  dialogs.answer(platform::mrYes);
  EXPECT_TRUE(mainForm->close());
  EXPECT_EQ(dialogs.texts(), QStringList{kCloseQuestion});
  EXPECT_EQ(readSetting("Weite"), QString::number(mainForm->width()));
  EXPECT_FALSE(QFileInfo::exists(base.hostPath("Datenbank/Temp/Teil1.txt")));
}

TEST_F(MainWindow, PatienceAnimationCountsToFiveAndStartsAgain) {
  start();
  QStringList shown;
  // Seven ticks: the first five each show one more degree sign, the sixth empties the label, and
  // the seventh starts again with one.
  for (int tick = 0; tick < 7; ++tick) {
    mainForm->GedultTimerTimer();
    shown << mainForm->GeduldLabel->text();
  }
  EXPECT_EQ(shown,
            (QStringList{QString::fromUtf8("°"), QString::fromUtf8("° °"),
                         QString::fromUtf8("° ° °"), QString::fromUtf8("° ° ° °"),
                         QString::fromUtf8("° ° ° ° °"), QString(), QString::fromUtf8("°")}));
  // The label sits 20 pixels left of the close button's centre and 2 pixels below Label1's top.
  EXPECT_EQ(mainForm->GeduldLabel->x(),
            mainForm->BitBtn2->x() + mainForm->BitBtn2->width() / 2 - 20);
  EXPECT_EQ(mainForm->GeduldLabel->y(), mainForm->Label1->y() + 2);
}

TEST_F(MainWindow, ListsEveryDatFileExceptMhtAndStripsTheEnding) {
  makeDatabaseFolders();
  // The names probe the filter: an upper-case ending, a name with mht, a double ending, files that
  // are not .dat, and below, a folder and a hidden file.
  for (const char* name :
       {"Akten.dat", "Post.DAT", "Alt_mht.dat", "Bericht.data.dat", "Notizen.txt",
        "Haupt_Dateinamen_Liste_Laufwerk_C.txt", "Akten_UTF8Dokument.txt"})
    touch(base.hostPath(QString("Datenbank/") + name));
  QDir().mkpath(base.hostPath("Datenbank/Ordner.dat"));
  touch(base.hostPath("Datenbank/.Versteckt.dat"));
  notAFirstRun();
  start();
  // Sorted because the test does not fix the listing order.
  QStringList entries = listEntries();
  entries.sort();
  // Only the last ".dat" is stripped ("Bericht.data"), the ending matches regardless of case, the
  // folder and the hidden file are listed, and "Alt_mht" is left out.
  EXPECT_EQ(entries, (QStringList{".Versteckt", "Akten", "Bericht.data", "Ordner", "Post"}));
  // Every entry carries true as its user data.
  for (int i = 0; i < mainForm->ListBox1->count(); ++i)
    EXPECT_TRUE(mainForm->ListBox1->item(i)->data(Qt::UserRole).toBool());
  // The stored selection "0" from notAFirstRun makes the first row current.
  EXPECT_EQ(mainForm->ListBox1->currentRow(), 0);
}

TEST_F(MainWindow, AfterABuildTheNewDatabaseIsSelected) {
  makeDatabaseFolders();
  for (const char* name : {"Akten.dat", "Akten2.dat", "Post.dat"})
    touch(base.hostPath(QString("Datenbank/") + name));
  notAFirstRun();
  start();
  // LiesNamenDatenbanken uses the name field of dialog: it selects the entry that contains that
  // name and sets SelectedDatabaseName.
  dialog->Edit1->setText("Post");
  mainForm->LiesNamenDatenbanken();
  EXPECT_EQ(mainForm->ListBox1->currentItem()->text(), "Post");
  EXPECT_EQ(mainModuleState().SelectedDatabaseName, "Post");
  // Several entries contain the name: the last of them stays selected.
  dialog->Edit1->setText("Akten");
  mainForm->LiesNamenDatenbanken();
  QStringList entries = listEntries();
  // Which of the two entries is listed later depends on the listing order, so the expectation
  // takes it from the list.
  EXPECT_EQ(mainForm->ListBox1->currentItem()->text(),
            entries.indexOf("Akten2") > entries.indexOf("Akten") ? "Akten2" : "Akten");
  // A name that no entry contains leaves no row selected.
  dialog->Edit1->setText("Fehlt");
  mainForm->LiesNamenDatenbanken();
  EXPECT_EQ(mainForm->ListBox1->currentRow(), -1);
}

TEST_F(MainWindow, ReindexModeSelectsTheStoredEntryWithoutAClick) {
  makeDatabaseFolders();
  for (const char* name : {"Akten.dat", "Post.dat"})
    touch(base.hostPath(QString("Datenbank/") + name));
  notAFirstRun();
  start();
  // Written after start, so the relisting reads 1 instead of the "0" from notAFirstRun.
  writeSetting("Ausgewaehlte_Datenbank", "1");
  mainModuleState().ReindexMode = true;
  mainModuleState().SelectedDatabaseName = "vorher";
  // In ReindexMode the stored row is selected without running the click handler, so
  // SelectedDatabaseName keeps its earlier value.
  mainForm->LiesNamenDatenbanken();
  EXPECT_EQ(mainForm->ListBox1->currentRow(), 1);
  EXPECT_EQ(mainModuleState().SelectedDatabaseName, "vorher");
}

TEST_F(MainWindow, AClickStoresTheSelectionAndLoadsTheHistoryWithoutDocument) {
  makeDatabaseFolders();
  for (const char* name : {"Akten.dat", "Post.dat"})
    touch(base.hostPath(QString("Datenbank/") + name));
  notAFirstRun();
  start();
  // Rows are looked up by name because the order is not fixed. With two entries, 1 - postRow is
  // the other row.
  const int postRow = listEntries().indexOf("Post");
  // Starting on the other row makes the later setCurrentRow(postRow) a real change of row.
  mainForm->ListBox1->setCurrentRow(1 - postRow);
  // The history of the Post database is this file in Suchwoerterlisten.
  QFile history(
      base.hostPath("Datenbank/Suchwoerterlisten/Post_Gesamt_OhneDB_Suchwoerterliste.txt"));
  ASSERT_TRUE(history.open(QIODevice::WriteOnly));
  // The FF FE byte-order mark, then "Haus\r\nBär\r\n" as eleven 16-bit units (22 bytes), without
  // the literal's terminating zero. The raw copy gives these little-endian bytes only on a
  // little-endian host.
  history.write(QByteArray("\xFF\xFE", 2) +
                QByteArray(reinterpret_cast<const char*>(u"Haus\r\nB\u00e4r\r\n"), 22));
  history.close();
  // The state of a shown document that the click must reset.
  suchForm->Label8->setText("UTF8-DB: \"Akten\"");
  suchForm->Label2->setText("Seite");
  suchForm->ZeilenAlsListeSortieren->setEnabled(true);
  searchModuleState().Utf8DocumentShown = true;
  searchModuleState().BookmarkPosition = 4711;
  searchModuleState().ViewerPageDrawn = true;

  mainForm->ListBox1->setCurrentRow(postRow);  // as a click on the entry does
  // The click stores the name, the index and the setting, and clears the labels, the sort option
  // and the viewer flags.
  EXPECT_EQ(mainModuleState().SelectedDatabaseName, "Post");
  EXPECT_EQ(mainModuleState().SelectedDatabaseIndex, postRow);
  EXPECT_EQ(readSetting("Ausgewaehlte_Datenbank"), QString::number(postRow));
  EXPECT_TRUE(suchForm->Label8->text().isEmpty());
  EXPECT_TRUE(suchForm->Label2->text().isEmpty());
  EXPECT_FALSE(suchForm->ZeilenAlsListeSortieren->isEnabled());
  EXPECT_FALSE(searchModuleState().Utf8DocumentShown);
  EXPECT_FALSE(searchModuleState().ViewerPageDrawn);
  EXPECT_EQ(searchModuleState().BookmarkPosition, 0);
  // The two history lines become two entries with the umlaut decoded, shown on a gray background.
  ASSERT_EQ(suchForm->TntListBox2->count(), 2);
  EXPECT_EQ(suchForm->TntListBox2->item(1)->text(), QString::fromUtf8("Bär"));
  EXPECT_EQ(design::color(suchForm->TntListBox2), platform::clGray);

  // Akten has no history file, so switching back empties the list.
  mainForm->ListBox1->setCurrentRow(1 - postRow);
  EXPECT_EQ(suchForm->TntListBox2->count(), 0);
}

// A double click as the window system delivers it: press, release, press, double click, release.
void doubleClick(QWidget* widget, const QPoint& at) {
  // Every event gets the local point and its global counterpart. Each names the left button, while
  // buttons holds the pressed state after the event.
  const QPoint global = widget->mapToGlobal(at);
  for (auto [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                               std::pair{QEvent::MouseButtonRelease, Qt::NoButton},
                               std::pair{QEvent::MouseButtonPress, Qt::LeftButton},
                               std::pair{QEvent::MouseButtonDblClick, Qt::LeftButton},
                               std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
    QMouseEvent event(type, at, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
}

// Real clicks and keys on the list: every click runs ListBox1Click once, also the first click
// on the current entry after the keyboard moved the selection there; a double click is one click.
TEST_F(MainWindow, EveryClickOnTheListRunsTheClickHandlerOnce) {
  makeDatabaseFolders();
  for (const char* name : {"Akten.dat", "Post.dat", "Rechnungen.dat"})
    touch(base.hostPath(QString("Datenbank/") + name));
  notAFirstRun();
  start();
  mainForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(mainForm.get()));
  // The list starts with three entries and keyboard focus, so key presses move its selection.
  QListWidget* list = mainForm->ListBox1;
  ASSERT_EQ(list->count(), 3);
  list->setFocus();
  // ListBox1Click empties the search history list once per run.
  QSignalSpy runs(suchForm->TntListBox2->model(), &QAbstractItemModel::modelReset);
  // A double click opens the search window: it is closed again at once.
  QTimer closer;
  // The timer fires every 10 ms, so a search window opened by a double click is closed before the
  // next step.
  QObject::connect(&closer, &QTimer::timeout, suchForm.get(), [this] {
    if (suchForm->isVisible()) suchForm->close();
  });
  closer.start(10);
  // key 0 is a click, key 1 is a double click, and any other value is a Qt key code sent to the
  // list. row is the expected current row afterwards.
  struct Step {
    const char* what;
    int key;  // 0: a left click on row `row`, 1: a double click on it
    int row;
  };
  // The steps cover clicks on the current entry, clicks right after a keyboard move, and double
  // clicks. Each step must produce exactly one modelReset of the history list.
  const Step steps[] = {{"click on another entry", 0, 1},
                        {"click on the current entry", 0, 1},
                        {"key down", Qt::Key_Down, 2},
                        {"click on the entry the key selected", 0, 2},
                        {"second click on it", 0, 2},
                        {"key up", Qt::Key_Up, 1},
                        {"click on another entry after a key", 0, 0},
                        {"double click on another entry", 1, 2},
                        {"double click on the current entry", 1, 2},
                        {"click after a double click", 0, 2}};
  for (const Step& step : steps) {
    // Counts only this step's reset.
    runs.clear();
    // The centre of the target row in viewport coordinates, where the mouse events are sent.
    const QPoint centre = list->visualItemRect(list->item(step.row)).center();
    // Qt key codes are far above 1, so this branch handles the key steps.
    if (step.key > 1) {
      QTest::keyClick(list, Qt::Key(step.key));
    } else if (step.key == 1) {
      doubleClick(list->viewport(), centre);
    } else {
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    }
    EXPECT_EQ(list->currentRow(), step.row) << step.what;
    EXPECT_EQ(runs.count(), 1) << step.what;
    EXPECT_EQ(mainModuleState().SelectedDatabaseIndex, step.row) << step.what;
  }
}

TEST_F(MainWindow, TheRightButtonOpensTheMenuOnlyOverAFilledList) {
  makeDatabaseFolders();
  notAFirstRun();
  start();
  mainForm->show();
  // A right click on an empty list opens no menu.
  QTest::mouseClick(mainForm->ListBox1->viewport(), Qt::RightButton, {}, QPoint(20, 10));
  EXPECT_FALSE(mainForm->PopupMenu1->isVisible());

  touch(base.hostPath("Datenbank/Akten.dat"));
  touch(base.hostPath("Datenbank/Post.dat"));
  // After relisting two entries, a right click over the second opens the menu at the click's
  // global position moved by 10,10, and the selection stays.
  mainForm->LiesNamenDatenbanken();
  mainForm->ListBox1->setCurrentRow(0);
  const QPoint overSecond =
      mainForm->ListBox1->visualItemRect(mainForm->ListBox1->item(1)).center();
  QTest::mouseClick(mainForm->ListBox1->viewport(), Qt::RightButton, {}, overSecond);
  EXPECT_TRUE(mainForm->PopupMenu1->isVisible());
  EXPECT_EQ(mainForm->PopupMenu1->pos(),
            mainForm->ListBox1->viewport()->mapToGlobal(overSecond) + QPoint(10, 10));
  EXPECT_EQ(mainForm->ListBox1->currentRow(), 0);  // the selection stays
  mainForm->PopupMenu1->hide();
}

TEST_F(MainWindow, AShownWindowRunsTheSetUpOnItsFirstPaint) {
  makeDatabaseFolders();
  touch(base.hostPath("Datenbank/Akten.dat"));
  notAFirstRun();
  createWindows();
  // createWindows alone leaves the first paint pending. show() and the event loop run it, which
  // lists Akten and sets the title, waiting at most kStateWaitMs.
  EXPECT_TRUE(mainModuleState().MainFirstPaintPending);
  mainForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(mainForm.get()));
  QTRY_VERIFY_WITH_TIMEOUT(!mainModuleState().MainFirstPaintPending, testing_support::kStateWaitMs);
  EXPECT_EQ(listEntries(), QStringList{"Akten"});
  EXPECT_FALSE(mainForm->windowTitle().isEmpty());
}

TEST_F(MainWindow, EntriesShowTheRowPictureWithItsRedInTheBrushColour) {
  makeDatabaseFolders();
  touch(base.hostPath("Datenbank/Akten.dat"));
  touch(base.hostPath("Datenbank/Post.dat"));
  notAFirstRun();
  // The stored Farbe has the same value as the design colour 37119.
  writeSetting("Farbe", "$000090FF");
  start();
  mainForm->show();
  mainForm->ListBox1->setCurrentRow(0);
  QApplication::processEvents();
  // grab() renders in device pixels, so the pixel lambda scales logical points by devicePixelRatio
  // before reading.
  const QImage list = mainForm->ListBox1->viewport()->grab().toImage();
  const QRect selected = mainForm->ListBox1->visualItemRect(mainForm->ListBox1->item(0));
  const QRect other = mainForm->ListBox1->visualItemRect(mainForm->ListBox1->item(1));
  EXPECT_EQ(selected.height(), 23);
  const double ratio = list.devicePixelRatio();
  auto pixel = [&](QPoint p) { return QColor(list.pixel(int(p.x() * ratio), int(p.y() * ratio))); };
  // 37119 darker by 7 %: the selection colour fills the entry and the picture's red.
  EXPECT_EQ(pixel(selected.topLeft() + QPoint(1, 1)), QColor(237, 133, 0));
  // Both ends of the selected row's top line carry the selection colour, so it fills the entry's
  // full width.
  EXPECT_EQ(pixel(selected.topLeft() + QPoint(selected.width() - 2, 1)), QColor(237, 133, 0));
  const QColor base = mainForm->ListBox1->palette().color(QPalette::Base);
  // A corner of the unselected row shows the list's base colour, while a point inside its picture
  // does not.
  EXPECT_EQ(pixel(other.topLeft() + QPoint(1, 1)), base);
  EXPECT_NE(pixel(other.topLeft() + QPoint(12, 11)), base);  // the drum itself
}

TEST_F(MainWindow, HelpOpensTheHelpDocumentOfTheBaseFolder) {
  touch(base.hostPath("Hilfe_Varnik_PDF.pdf"), "%PDF-1.4");
  start();
  // Records the shell starts made while it exists. The help button must cause exactly one, with
  // the PDF's host path among its arguments.
  platform::ShellRecorder shell;
  mainForm->SpeedButton1->click();
  ASSERT_EQ(shell.starts().size(), 1);
  EXPECT_TRUE(shell.starts().first().argv.join(' ').contains(base.hostPath("Hilfe_Varnik_PDF.pdf")))
      << shell.starts().first().argv.join(' ').toStdString();
}

TEST_F(MainWindow, TheSettingsButtonShowsTheSettingsWindowModally) {
  start();
  bool wasModal = false;
  // The single shot runs inside the modal loop that click() starts. It records whether the window
  // is visible and modal, then ends it with mrCancel so click() returns.
  QTimer::singleShot(0, [&] {
    wasModal = einstellform->isVisible() && einstellform->isModal();
    einstellform->done(platform::mrCancel);
  });
  mainForm->SpeedButton2->click();
  EXPECT_TRUE(wasModal);
  EXPECT_FALSE(einstellform->isVisible());
}

class Deletion : public MainWindow {
 protected:
  // The fifteen files a database name owns: eleven in Datenbank and four search word lists in
  // Suchwoerterlisten.
  QStringList allFiles(const QString& name) {
    return {"Datenbank/" + name + ".log",
            "Datenbank/" + name + ".dat",
            "Datenbank/" + name + "_AnsiDokument.txt",
            "Datenbank/" + name + "_UTF8Dokument.txt",
            "Datenbank/" + name + "_UnicodeDokument.txt",
            "Datenbank/" + name + "_Ansi_TitelPositionen.txt",
            "Datenbank/" + name + "_Utf8_TitelPositionen.txt",
            "Datenbank/" + name + "_Unicode_TitelPositionen.txt",
            "Datenbank/" + name + "_Phrasen_Woerter_AnsiListe.txt",
            "Datenbank/" + name + "_Phrasen_Woerter_UnicodeListe.txt",
            "Datenbank/" + name + "_Phrasen_Woerter_Utf8Liste.txt",
            "Datenbank/Suchwoerterlisten/" + name + "_Ansi_Suchwoerterliste.txt",
            "Datenbank/Suchwoerterlisten/" + name + "_Utf8_Suchwoerterliste.txt",
            "Datenbank/Suchwoerterlisten/" + name + "_Unicode_Suchwoerterliste.txt",
            "Datenbank/Suchwoerterlisten/" + name + "_Gesamt_OhneDB_Suchwoerterliste.txt"};
  }
  // Every deletion test starts with all fifteen files of both Akten and Post, three other files
  // that must survive, and a started window that lists both databases.
  void SetUp() override {
    MainWindow::SetUp();
    makeDatabaseFolders();
    for (const QString& file : allFiles("Akten") + allFiles("Post")) touch(base.hostPath(file));
    // What the deletion leaves: the drive list, pieces in Temp, a file of a similar name.
    for (const char* other : {"Datenbank/Haupt_Dateinamen_Liste_Laufwerk_C.txt",
                              "Datenbank/Temp/Akten_Teil1.txt", "Datenbank/Akten_alt.txt"})
      touch(base.hostPath(other));
    notAFirstRun();
    start();
  }
  // setCurrentRow acts like a click here, as AClickStoresTheSelection shows.
  void selectEntry(const QString& name) {
    mainForm->ListBox1->setCurrentRow(listEntries().indexOf(name));
  }
  // Clears earlier dialogs, scripts the answer to the confirmation, and triggers the delete action
  // of the menu.
  void answerDeletion(int answer) {
    dialogs.clear();
    dialogs.answer(answer);
    mainForm->Datenbankloeschen1->trigger();
  }
};

TEST_F(Deletion, YesDeletesTheFifteenFilesOfTheSelectedDatabase) {
  selectEntry("Post");
  // Set to 1 so the test can check that the deletion leaves the stored value unchanged.
  writeSetting("Ausgewaehlte_Datenbank", "1");
  answerDeletion(platform::mrYes);
  EXPECT_EQ(dialogs.texts(),
            QStringList{QString::fromUtf8("Möchten Sie die Datenbank \"Post\" wirklich löschen?")});
  EXPECT_EQ(dialogs.shown().first().kind, platform::DialogKind::Confirmation);
  EXPECT_EQ(dialogs.shown().first().buttons, unsigned(platform::mbYes | platform::mbNo));
  EXPECT_EQ(mainModuleState().CurrentDatabaseName, "Post");
  // All fifteen Post files are gone. Akten's files, the drive list and the Temp piece stay.
  for (const QString& file : allFiles("Post"))
    EXPECT_FALSE(QFileInfo::exists(base.hostPath(file))) << file.toStdString();
  for (const QString& file : allFiles("Akten"))
    EXPECT_TRUE(QFileInfo::exists(base.hostPath(file))) << file.toStdString();
  EXPECT_TRUE(QFileInfo::exists(base.hostPath("Datenbank/Haupt_Dateinamen_Liste_Laufwerk_C.txt")));
  EXPECT_TRUE(QFileInfo::exists(base.hostPath("Datenbank/Temp/Akten_Teil1.txt")));
  // The list is read again and holds only Akten, as row 0.
  EXPECT_EQ(listEntries(), QStringList{"Akten"});
  EXPECT_EQ(mainForm->ListBox1->currentRow(), 0);
  // Selected without a click: the stored selection stays until the next click.
  EXPECT_EQ(readSetting("Ausgewaehlte_Datenbank"), "1");
}

// No shows only the question and keeps every file. The list is read again with both entries and
// row 0 current, and the search window is left as it was.
TEST_F(Deletion, NoDeletesNothingButListsAgainAndSelectsTheFirstEntry) {
  selectEntry("Post");
  suchForm->Label8->setText("bleibt");
  answerDeletion(platform::mrNo);
  EXPECT_EQ(dialogs.shown().size(), 1);
  for (const QString& file : allFiles("Akten") + allFiles("Post"))
    EXPECT_TRUE(QFileInfo::exists(base.hostPath(file))) << file.toStdString();
  EXPECT_EQ(listEntries().size(), 2);
  EXPECT_EQ(mainForm->ListBox1->currentRow(), 0);
  EXPECT_EQ(suchForm->Label8->text(), "bleibt");
}

// Kurz has only two of the fifteen files, and the missing ones produce no message, so the question
// is the only dialog. The search window state showing Kurz is reset.
TEST_F(Deletion, ADatabaseWithOnlySomeFilesLosesThoseAndNothingIsReported) {
  touch(base.hostPath("Datenbank/Kurz.dat"));
  touch(base.hostPath("Datenbank/Kurz_UTF8Dokument.txt"));
  mainForm->LiesNamenDatenbanken();
  selectEntry("Kurz");
  suchForm->Label8->setText("UTF8-DB: \"Kurz\"");
  suchForm->ZeilenAlsListeSortieren->setEnabled(true);
  answerDeletion(platform::mrYes);
  EXPECT_EQ(dialogs.shown().size(), 1);
  EXPECT_FALSE(QFileInfo::exists(base.hostPath("Datenbank/Kurz.dat")));
  EXPECT_FALSE(QFileInfo::exists(base.hostPath("Datenbank/Kurz_UTF8Dokument.txt")));
  EXPECT_TRUE(suchForm->Label8->text().isEmpty());
  EXPECT_FALSE(suchForm->ZeilenAlsListeSortieren->isEnabled());
  EXPECT_FALSE(listEntries().contains("Kurz"));
}

// With row -1 the action asks nothing and deletes nothing.
TEST_F(Deletion, WithoutASelectedEntryNothingIsAskedOrDeleted) {
  mainForm->ListBox1->setCurrentRow(-1);
  answerDeletion(platform::mrYes);
  EXPECT_TRUE(dialogs.shown().isEmpty());
  for (const QString& file : allFiles("Akten") + allFiles("Post"))
    EXPECT_TRUE(QFileInfo::exists(base.hostPath(file))) << file.toStdString();
}

}  // namespace
