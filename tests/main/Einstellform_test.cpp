// The settings window with the program's real windows on the offscreen platform: browser
// pictures from desktop entries, picture clicks, the two colour sets in all four windows, the
// viewer font, the restore of the standard settings, the sorted-list panel, OK and Abbruch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <ostream>

#include "app/DesignControls.h"
#include "app/Settings.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/MessageBoxes.h"
#include "tests/support/ProgramWindows.h"
#include "viewer/KvBinHex.h"

using testing_support::ProgramWindows;

namespace {

// Compares the two pictures pixel by pixel through QImage, so two labels showing the same picture
// count as equal even when each holds its own pixmap.
bool samePicture(const QLabel* a, const QLabel* b) {
  return a->pixmap().toImage() == b->pixmap().toImage();
}

// Every control that takes the window colour, in all four windows.
QList<QWidget*> windowColourSet(const ProgramWindows& w) {
  // The ten controls that FarbenAendernButton must recolour: the main window and its panel, the
  // search window and five of its parts, the settings window and the dialog.
  return {w.main.get(),         w.main->Panel1,        w.search.get(),       w.search->Panel2,
          w.search->PanelLinks, w.search->PanelRechts, w.search->PanelUnten, w.search->ToolBar1,
          w.settings.get(),     w.dialog.get()};
}

// Every control that takes the hint-text colour, in all four windows.
QList<QWidget*> hintColourSet(const ProgramWindows& w) {
  // Five hint controls of the main window come first; the settings window adds seven and the
  // search window fifteen below.
  QList<QWidget*> set = {w.main->SpeedButton1, w.main->SpeedButton2, w.main->Label1, w.main->Label2,
                         w.main->GeduldLabel};
  TEinstellform* s = w.settings.get();
  set << s->SuchtextInClipbrdCheckBox << s->KurzhinweisImViewerZeigenCheckBox << s->Label1
      << s->Label2 << s->Label3 << s->Label4 << s->Label5;
  TSuchForm* f = w.search.get();
  set << f->GrossKleinBeachten << f->NurGanzeWoerterCheckBox << f->nurWoerterButton
      << f->nurSaetzeButton << f->WoerterUndSaetzeButton << f->Label1 << f->Label2 << f->Label3
      << f->Label5 << f->TntLabel1 << f->Label8 << f->OderCheckBox << f->PhraseCheckBox
      << f->SpeedButton1 << f->SpeedButton2;
  // The dialog supplies its own hint controls; the size check below passes only when it gives
  // exactly six.
  set << w.dialog->hintColorControls();
  // 5 main + 7 settings + 15 search + 6 dialog = 33 controls, so a control added to or dropped
  // from any window fails here before the colour checks run.
  EXPECT_EQ(set.size(), 5 + 7 + 15 + 6);
  return set;
}

// Runs the settings window modally and lets `act` work on it once it is open.
int runModal(TEinstellform& settings, const std::function<void()>& act) {
  // The zero timer is queued before ShowModal and fires inside the modal event loop, so `act` runs
  // while the window is open. ShowModal returns the result code that closed the window (mrOk,
  // mrCancel).
  QTimer::singleShot(0, &settings, act);
  return platform::ShowModal(settings);
}

// One set of program windows per test, with the dialog script answering the message, colour and
// other dialogs instead of showing them.
class SettingsWindow : public ::testing::Test {
 protected:
  ProgramWindows windows;
  platform::DialogScript dialogs;
};

}  // namespace

// ----- browser pictures ------------------------------------------------------------------------

struct BrowserRowCase {
  const char* name;
  // Each pair is registered through installBrowser before the windows are created.
  QList<QPair<QString, QString>> installed;  // desktop id, display name
  QString shown;                             // the pictures that can be chosen: S I E C O A F
};
// Lets gtest print the case's name in failure messages instead of a dump of the struct's bytes.
void PrintTo(const BrowserRowCase& c, std::ostream* os) {
  *os << c.name;
}
class BrowserRow : public ::testing::TestWithParam<BrowserRowCase> {};
TEST_P(BrowserRow, ShowsTheInstalledBrowsersAndEmptyPicturesForTheRest) {
  ProgramWindows windows;
  for (const auto& [id, name] : GetParam().installed) windows.installBrowser(id, name);
  windows.create();
  // Seven pictures, in the order of the letters "SIECOAF" in `shown`.
  const auto pictures = windows.settings->browserPictures();
  QString choosable;
  for (int i = 0; i < 7; ++i) {
    EXPECT_TRUE(pictures[i]->isVisibleTo(windows.settings.get())) << i;
    // A picture counts as choosable when it has a tooltip; an empty tooltip means no installed
    // browser backs it.
    const bool canChoose = !pictures[i]->toolTip().isEmpty();
    // Builds the row as text: for "two" (firefox-esr and chromium) positions 0, 3 and 6 have
    // tooltips, giving "S--C--F".
    choosable += canChoose ? QChar(u"SIECOAF"[i]) : QChar(u'-');
    // A picture that cannot be chosen shows the empty picture.
    EXPECT_EQ(samePicture(pictures[i], windows.settings->leer_Image), !canChoose) << i;
  }
  // In every case position 0 is choosable, even with nothing installed ("S------").
  EXPECT_EQ(choosable, GetParam().shown);
  // Without a stored choice the current picture is the first of the row.
  EXPECT_TRUE(samePicture(windows.settings->AktuellerBrowser_Image, pictures[0]));
}
INSTANTIATE_TEST_SUITE_P(
    Installed, BrowserRow,
    ::testing::Values(
        BrowserRowCase{"none", {}, "S------"},
        BrowserRowCase{
            "two", {{"firefox-esr", "Firefox ESR"}, {"chromium", "Chromium"}}, "S--C--F"},
        BrowserRowCase{"Internet Explorer", {{"ie", "Internet Explorer"}}, "SIE----"},
        BrowserRowCase{"only Google Chrome", {{"google-chrome", "Google Chrome"}}, "S--C---"}));

// A stored "Browser" value must pick its picture while the window is built, before any click.
TEST_F(SettingsWindow, StoredChoiceShowsItsPictureAtCreation) {
  windows.installBrowser("firefox-esr", "Firefox ESR");
  writeSetting("Ausgewaehlte_Datenbank", "0");
  writeSetting("Browser", "firefox");
  windows.create();
  EXPECT_TRUE(
      samePicture(windows.settings->AktuellerBrowser_Image, windows.settings->firefox_Image));
  // Guards the check above: with firefox-esr installed the firefox picture is real, so matching it
  // does not just mean matching the empty picture.
  EXPECT_FALSE(samePicture(windows.settings->firefox_Image, windows.settings->leer_Image));
}

// Each click writes "Browser" to the settings at once, without OK. Only firefox-esr and chromium
// are installed, so the opera and edge pictures are empty and clicking them keeps the previous
// value and picture.
TEST_F(SettingsWindow, PictureClicksWriteTheBrowserAtOnce) {
  windows.installBrowser("firefox-esr", "Firefox ESR");
  windows.installBrowser("chromium", "Chromium");
  windows.create();
  TEinstellform& s = *windows.settings;
  s.show();
  struct Click {
    QLabel* picture;
    QString stored;   // "Browser" afterwards
    QLabel* current;  // the picture AktuellerBrowser_Image then shows
  };
  const Click clicks[] = {
      {s.firefox_Image, "firefox", s.firefox_Image},
      {s.opera_Image, "firefox", s.firefox_Image},  // empty picture: nothing changes
      {s.chrome_Image, "chrome", s.chrome_Image},
      {s.edge_Image, "chrome", s.chrome_Image},
      {s.standard_Image, "standard", s.standard_Image},
  };
  for (const Click& click : clicks) {
    QTest::mouseClick(click.picture, Qt::LeftButton);
    EXPECT_EQ(readSetting("Browser"), click.stored) << click.picture->objectName().toStdString();
    EXPECT_TRUE(samePicture(s.AktuellerBrowser_Image, click.current))
        << click.picture->objectName().toStdString();
  }
  // Abbruch undoes no browser choice.
  s.firefox_ImageClick();
  // Abbruch after a browser click leaves the written value in place: the choice is not undone.
  s.AbbruchButtonClick();
  EXPECT_EQ(readSetting("Browser"), "firefox");
}

// ----- colours ---------------------------------------------------------------------------------

struct ColourCase {
  platform::TColor color;
  const char* text;
};
// Prints the colour's text form as the test name suffix in messages.
void PrintTo(const ColourCase& c, std::ostream* os) {
  *os << c.text;
}
class WindowColour : public ::testing::TestWithParam<ColourCase> {};
// Both colour buttons run the colour dialog once each; the script answers them in order.
TEST_P(WindowColour, GoesToEveryControlOfTheSetAndIsStoredAsColourText) {
  ProgramWindows windows;
  windows.start();
  platform::DialogScript dialogs;
  dialogs.answerColor(GetParam().color);
  windows.settings->FarbenAendernButton->click();
  for (QWidget* control : windowColourSet(windows))
    EXPECT_EQ(design::color(control), GetParam().color) << control->objectName().toStdString();
  // The main window's picture must be transparent so the new window colour shows through it.
  EXPECT_TRUE(windows.main->Image1->property("Transparent").toBool());
  // The chosen colour is kept in the main module state and in the "Farbe" setting as the same
  // text, e.g. clRed becomes "clRed" and 0x00123456 becomes "$00123456".
  EXPECT_EQ(mainModuleState().WindowColorText, GetParam().text);
  EXPECT_TRUE(mainModuleState().WindowColorChosen);
  EXPECT_EQ(readSetting("Farbe"), GetParam().text);
  EXPECT_EQ(windows.main->outerSize(), QSize(900, 506));  // widened and narrowed again

  // XOR with 0x00FFFFFF flips every RGB bit, so the hint colour always differs from the window
  // colour: 0x00123456 becomes 0x00EDCBA9.
  dialogs.answerColor(GetParam().color ^ 0x00FFFFFF);
  windows.settings->HinweistexteFarbenAendernButton->click();
  for (QWidget* control : hintColourSet(windows))
    EXPECT_EQ(design::fontColor(control), GetParam().color ^ 0x00FFFFFF)
        << control->objectName().toStdString();
  // The hint colour text in memory and the stored one must match, and both must be what
  // ColorToString makes of the colour.
  EXPECT_EQ(readSetting("HinweistextFarbe"), mainModuleState().HintColorText);
  EXPECT_EQ(readSetting("HinweistextFarbe"),
            platform::ColorToString(GetParam().color ^ 0x00FFFFFF));
  // The second dialog started with the colour chosen in the first.
  EXPECT_EQ(dialogs.colorDialogs().last(), GetParam().color);
}
// Two named colours and one without a name, so both text forms of the colour are checked.
INSTANTIATE_TEST_SUITE_P(Colours, WindowColour,
                         ::testing::Values(ColourCase{platform::clRed, "clRed"},
                                           ColourCase{0x00123456, "$00123456"},
                                           ColourCase{platform::clWhite, "clWhite"}));

TEST_F(SettingsWindow, CancelledColourDialogsChangeNothing) {
  windows.start();
  const QString storedColour = readSetting("Farbe"), storedHint = readSetting("HinweistextFarbe");
  // Only one answer is queued, and it is a cancel.
  dialogs.answerColor(std::nullopt);
  windows.settings->FarbenAendernButton->click();
  windows.settings->HinweistexteFarbenAendernButton->click();  // nothing queued: cancelled
  // Both dialogs did open, so nothing below is unchanged merely because a dialog was skipped.
  EXPECT_EQ(dialogs.colorDialogs().size(), 2);
  for (QWidget* control : windowColourSet(windows))
    EXPECT_EQ(design::color(control), 37119) << control->objectName().toStdString();
  for (QWidget* control : hintColourSet(windows))
    EXPECT_EQ(design::fontColor(control), platform::clBlack) << control->objectName().toStdString();
  // No colour chosen, so a later Abbruch has no chosen colour to reset.
  EXPECT_FALSE(mainModuleState().WindowColorChosen);
  EXPECT_EQ(readSetting("Farbe"), storedColour);
  EXPECT_EQ(readSetting("HinweistextFarbe"), storedHint);
}

// ----- viewer font and the restore ------------------------------------------------------------

TEST_F(SettingsWindow, FontButtonsChangeViewerAndMemoWithinOneTo72Points) {
  windows.start();
  TSuchForm& search = *windows.search;
  // Starts at 3 so the first click shows the step of one point on both viewer and memo.
  search.setViewerFontSize(3);
  windows.settings->SpeedButton1Click();
  EXPECT_EQ(search.ViewerMemo->font().pointSize(), 4);
  EXPECT_EQ(search.Viewer->font().pointSize(), 4);
  // Six steps down from 4 go 3, 2, 1 and then stay at 1 three times.
  for (int i = 0; i < 6; ++i) windows.settings->SpeedButton2Click();
  // The sizes offered are those of the viewer's zoom, 1..72 points: the buttons stop there, so
  // what the closing stores is read back at the next start.
  EXPECT_EQ(search.ViewerMemo->font().pointSize(), 1);
  EXPECT_EQ(search.Viewer->font().pointSize(), 1);
  windows.settings->SpeedButton1Click();
  EXPECT_EQ(search.Viewer->font().pointSize(), 2);
  // From 71 three steps up reach 72 and stay there.
  search.setViewerFontSize(71);
  for (int i = 0; i < 3; ++i) windows.settings->SpeedButton1Click();
  EXPECT_EQ(search.ViewerMemo->font().pointSize(), 72);
  EXPECT_EQ(search.Viewer->font().pointSize(), 72);
  // The buttons change the fonts only; the size reaches the settings later, at closing.
  EXPECT_EQ(readSetting("SchriftsizeTextViewer"), "");  // nothing written here
}

// A stored size the settings window does not offer (a hostile or damaged 500) counts as absent:
// the pane opens in 10 points and shows its page instead of staying blank.
TEST_F(SettingsWindow, AStoredFontSizeBeyondTheOfferedOnesOpensThePaneInTenPoints) {
  // The search window expects these two folders below the database folder.
  QDir().mkpath(windows.base.hostPath("Datenbank/Suchwoerterlisten"));
  QDir().mkpath(windows.base.hostPath("Datenbank/Temp"));
  QByteArray document;
  // 200 short CRLF lines, enough for the viewer to have lines to draw on its first page.
  for (int i = 0; i < 200; ++i) document += "Zeile " + QByteArray::number(i) + "\r\n";
  QFile file(windows.base.hostPath("Datenbank/Akten_UTF8Dokument.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(document);
  file.close();
  writeSetting("Ausgewaehlte_Datenbank", "0");
  // 500 is past the 72-point limit of the buttons' range.
  writeSetting("SchriftsizeTextViewer", "500");
  windows.start();
  TSuchForm& search = *windows.search;
  EXPECT_EQ(search.ViewerMemo->font().pointSize(), 10);
  EXPECT_EQ(search.Viewer->font().pointSize(), 10);

  // Names the database whose "Akten_UTF8Dokument.txt" the load button reads.
  mainModuleState().CurrentDatabaseName = QStringLiteral("Akten");
  search.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&search));
  search.UTF8LadenButtonClick();
  // The page was drawn in the 10-point font instead of being left blank by the out-of-range size.
  EXPECT_TRUE(searchModuleState().ViewerPageDrawn);
  EXPECT_GT(search.Viewer->LinesNum(), 0);
  EXPECT_TRUE(search.ViewerMemo->toPlainText().startsWith(QStringLiteral("Zeile 0")))
      << search.ViewerMemo->toPlainText().left(40).toStdString();
  // The load raised no message box.
  EXPECT_TRUE(dialogs.shown().isEmpty());
}

// After a Ctrl+wheel zoom of the viewer its font and the memo's differ; each button then moves
// each font from its own size.
TEST_F(SettingsWindow, FontButtonsMoveEachFontFromItsOwnSizeAfterAViewerZoom) {
  windows.start();
  TSuchForm& search = *windows.search;
  const struct {
    int wheelDelta;  // the zoom of the viewer before the button
    bool larger;     // SpeedButton1 (larger) or SpeedButton2 (smaller)
  } cases[] = {{120, true}, {120, false}, {-120, true}, {-120, false}};
  for (const auto& c : cases) {
    // Each case starts from the same 12 points on both fonts, undoing the previous case's steps.
    search.setViewerFontSize(12);
    const QPointF at = search.Viewer->rect().center();
    // A Ctrl+wheel step of one notch (120) up or down, sent to the viewer alone.
    QWheelEvent wheel(at, search.Viewer->mapToGlobal(at), QPoint(), QPoint(0, c.wheelDelta),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(search.Viewer, &wheel);
    const int viewerSize = search.Viewer->font().pointSize();
    // Confirms the zoom changed the viewer's size and left the memo's, so the two differ before
    // the button.
    ASSERT_NE(viewerSize, 12) << c.wheelDelta;  // the zoom moved the viewer alone
    ASSERT_EQ(search.ViewerMemo->font().pointSize(), 12);
    if (c.larger)
      windows.settings->SpeedButton1Click();
    else
      windows.settings->SpeedButton2Click();
    const int step = c.larger ? 1 : -1;
    // The viewer moves one step from its zoomed size, not from the memo's 12: if the zoom left it
    // at 13, the larger button gives 14 while the memo goes to 13.
    EXPECT_EQ(search.Viewer->font().pointSize(), viewerSize + step) << c.wheelDelta << c.larger;
    EXPECT_EQ(search.ViewerMemo->font().pointSize(), 12 + step) << c.wheelDelta << c.larger;
  }
}

// Changes every setting the restore covers, plus two it does not (browser and clipboard switch),
// then presses the restore button.
TEST_F(SettingsWindow, RestoreBringsBackTheStandardSettings) {
  windows.installBrowser("firefox", "Firefox");
  windows.start();
  dialogs.answerColor(platform::clRed);
  dialogs.answerColor(platform::clLime);
  windows.settings->FarbenAendernButtonClick();
  windows.settings->HinweistexteFarbenAendernButtonClick();
  windows.settings->firefox_ImageClick();
  // Sizes different from the standard ones, so the restore must visibly set them back.
  windows.main->resizeOuter(QSize(1000, 700));
  windows.search->resize(1200, 800);
  windows.search->setViewerFontSize(17);
  windows.settings->SuchtextInClipbrdCheckBox->setChecked(false);

  windows.settings->Button1->click();
  const struct {
    const char* name;
    const char* value;
  } stored[] = {{"Hoehe", "506"},
                {"Weite", "900"},
                {"SHoehe", "500"},
                {"SWeite", "900"},
                {"SchriftsizeTextViewer", "10"},
                {"HinweistextFarbe", "clBlack"},
                {"Farbe", "$000090FF"}};
  // Each standard value must be written back to the settings as text.
  for (const auto& value : stored) EXPECT_EQ(readSetting(value.name), value.value) << value.name;
  for (QWidget* control : windowColourSet(windows))
    EXPECT_EQ(design::color(control), 37119) << control->objectName().toStdString();
  for (QWidget* control : hintColourSet(windows))
    EXPECT_EQ(design::fontColor(control), platform::clBlack) << control->objectName().toStdString();
  const MainModuleState& state = mainModuleState();
  EXPECT_EQ(state.WindowColorText, "$000090FF");
  EXPECT_EQ(state.HintColorText, "clBlack");
  EXPECT_EQ(state.MainWindowHeight, 506);
  EXPECT_EQ(state.MainWindowWidth, 900);
  EXPECT_EQ(state.SearchWindowHeight, 500);
  EXPECT_EQ(state.SearchWindowWidth, 900);
  EXPECT_EQ(windows.main->outerSize(), QSize(900, 506));
  EXPECT_EQ(windows.search->ViewerMemo->font().pointSize(), 10);
  EXPECT_EQ(windows.search->Viewer->font().pointSize(), 10);
  // Both windows centred on the screen by their sizes.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The main window's standard size is 900 x 506, so its corner lies 450 left and 253 above the
  // screen centre.
  EXPECT_EQ(windows.main->pos(), QPoint(screen.width() / 2 - 450, screen.height() / 2 - 253));
  const QSize searchSize = windows.search->size();
  // The search window is centred by whatever size it ended with, so its expected corner is taken
  // from its actual size.
  EXPECT_EQ(windows.search->pos(), QPoint(screen.width() / 2 - searchSize.width() / 2,
                                          screen.height() / 2 - searchSize.height() / 2));
  // The browser choice and the switches are not restored.
  EXPECT_EQ(readSetting("Browser"), "firefox");
  EXPECT_FALSE(windows.settings->SuchtextInClipbrdCheckBox->isChecked());
}

// ----- OK, Abbruch and the sorted-list panel ----------------------------------------------------

struct SwitchCase {
  // The wished state of the clipboard switch and of the viewer-hint switch.
  bool clipboard, viewerHints;
};
// Prints both switch states so each case is told apart in messages.
void PrintTo(const SwitchCase& c, std::ostream* os) {
  *os << "clipboard " << c.clipboard << ", hints " << c.viewerHints;
}
class Switches : public ::testing::TestWithParam<SwitchCase> {};
// One modal run with Abbruch, then one with OK, on the same window.
TEST_P(Switches, OkWritesThemAbbruchKeepsThemInMemoryOnly) {
  ProgramWindows windows;
  windows.start();
  platform::DialogScript dialogs;
  TEinstellform& s = *windows.settings;
  const SwitchCase c = GetParam();
  const int cancelled = runModal(s, [&] {
    s.SuchtextInClipbrdCheckBox->setChecked(c.clipboard);
    s.KurzhinweisImViewerZeigenCheckBox->setChecked(c.viewerHints);
    s.AbbruchButton->click();
  });
  EXPECT_EQ(cancelled, platform::mrCancel);
  // After Abbruch both stored values are still "1" whatever the check boxes show.
  EXPECT_EQ(readSetting("Suchwort_in_Zwischenablage_kopieren"), "1");
  EXPECT_EQ(readSetting("Kurzhinweis_imViewer_anzeigen"), "1");
  // The search window's hints are not touched by Abbruch either.
  EXPECT_TRUE(windows.search->viewerMemoHintsShown());
  // Abbruch leaves the check box state in memory, and the main window already reflects the
  // clipboard switch.
  EXPECT_EQ(s.SuchtextInClipbrdCheckBox->isChecked(), c.clipboard);
  EXPECT_EQ(windows.main->searchTextToClipboardChecked(), c.clipboard);

  // The second opening starts with the boxes as Abbruch left them, so OK writes exactly the case's
  // states.
  const int confirmed = runModal(s, [&] { s.OkButton->click(); });
  EXPECT_EQ(confirmed, platform::mrOk);
  EXPECT_EQ(readSetting("Suchwort_in_Zwischenablage_kopieren"), c.clipboard ? "1" : "0");
  EXPECT_EQ(readSetting("Kurzhinweis_imViewer_anzeigen"), c.viewerHints ? "1" : "0");
  // OK applies the hint switch to the search window.
  EXPECT_EQ(windows.search->viewerMemoHintsShown(), c.viewerHints);
}
INSTANTIATE_TEST_SUITE_P(States, Switches,
                         ::testing::Values(SwitchCase{false, false}, SwitchCase{true, false},
                                           SwitchCase{false, true}));

// Abbruch resets the window colour only once a colour has been chosen; from then on it does so at
// every Abbruch.
TEST_F(SettingsWindow, AbbruchAfterAChosenColourSetsTheStandardColourEveryTime) {
  windows.start();
  TEinstellform& s = *windows.settings;
  // Without a chosen colour Abbruch leaves the stored colour alone.
  writeSetting("Farbe", "clNavy");
  EXPECT_EQ(runModal(s, [&] { s.AbbruchButton->click(); }), platform::mrCancel);
  EXPECT_EQ(readSetting("Farbe"), "clNavy");

  dialogs.answerColor(platform::clRed);
  // A colour chosen and cancelled in the same opening.
  runModal(s, [&] {
    s.FarbenAendernButton->click();
    s.AbbruchButton->click();
  });
  for (QWidget* control : windowColourSet(windows))
    EXPECT_EQ(design::color(control), 37119) << control->objectName().toStdString();
  // The stored colour and the one in memory are the standard one, not red and not the earlier
  // clNavy.
  EXPECT_EQ(readSetting("Farbe"), "$000090FF");
  EXPECT_EQ(mainModuleState().WindowColorText, "$000090FF");

  // A later opening: Abbruch sets the standard colour again, without a colour change.
  writeSetting("Farbe", "clNavy");
  runModal(s, [&] {
    QTest::keyClick(&s, Qt::Key_Escape);  // Escape is the cancel button
  });
  EXPECT_EQ(readSetting("Farbe"), "$000090FF");
}

// The sorting button asks first; only a Yes shows the sorting panel of the search window and
// closes the settings window.
TEST_F(SettingsWindow, SortedListsAskAndOpenThePanelOnYes) {
  windows.start();
  TEinstellform& s = *windows.settings;
  TSuchForm& search = *windows.search;
  // The database name goes into the question text; AbortRequested is set so the test can see
  // whether Yes clears it.
  mainModuleState().CurrentDatabaseName = "Akten";
  mainModuleState().AbortRequested = true;
  const QList<QWidget*> panel = {search.Bevel5,
                                 search.Label4,
                                 search.ProgressBar1,
                                 search.SortierteListenErstellenButton,
                                 search.SortAbbrechenButton,
                                 search.nurWoerterButton,
                                 search.nurSaetzeButton,
                                 search.WoerterUndSaetzeButton,
                                 search.RadioGroup1};
  // Starts with the panel hidden and Panel2 shown, the reverse of what Yes should leave.
  for (QWidget* control : panel) control->hide();
  search.Panel2->show();

  dialogs.answer(platform::mrNo);
  // Called outside a modal run: with No the settings window does nothing more.
  s.SortierungAnzeigenBitBtnClick();
  ASSERT_EQ(dialogs.shown().size(), 1);
  // The question contains CRLF line breaks and quotes the current database's name.
  EXPECT_EQ(dialogs.shown()[0].text,
            "Möchten Sie die Dokumente von \"Akten\" sortieren?\r\nVorhandene sortierte Listen "
            "werden überschrieben! Wenn JA, dann \r\nklicken Sie anschließend auf den Schalter "
            "\"Sortierte Listen erstellen\"");
  EXPECT_EQ(dialogs.shown()[0].kind, platform::DialogKind::Confirmation);
  // Only Yes and No are offered.
  EXPECT_EQ(dialogs.shown()[0].buttons, unsigned(platform::mbYes | platform::mbNo));
  EXPECT_TRUE(mainModuleState().AbortRequested);
  // No leaves both the abort flag and the panels as they were.
  EXPECT_FALSE(search.Panel2->isHidden());

  dialogs.answer(platform::mrYes);
  const int result = runModal(s, [&] { s.SortierungAnzeigenBitBtnClick(); });
  // Yes closes the modal settings window with mrCancel.
  EXPECT_EQ(result, platform::mrCancel);
  EXPECT_FALSE(mainModuleState().AbortRequested);
  for (QWidget* control : panel)
    EXPECT_FALSE(control->isHidden()) << control->objectName().toStdString();
  EXPECT_TRUE(search.Panel2->isHidden());
}

// FormPaint decides the state of the font and sort buttons by whether the search window is
// visible.
TEST_F(SettingsWindow, FontAndSortButtonsOnlyWhileTheSearchWindowIsOpen) {
  windows.start();
  TEinstellform& s = *windows.settings;
  s.FormPaint();
  EXPECT_FALSE(s.SortierungAnzeigenBitBtn->isEnabled());
  EXPECT_FALSE(s.SpeedButton1->isEnabled());
  EXPECT_FALSE(s.SpeedButton2->isEnabled());
  // While disabled, the buttons carry the texts "+    " and "-    "; while enabled the texts are
  // empty.
  EXPECT_EQ(s.SpeedButton1->text(), "+    ");
  EXPECT_EQ(s.SpeedButton2->text(), "-    ");
  windows.search->show();
  s.FormPaint();
  EXPECT_TRUE(s.SortierungAnzeigenBitBtn->isEnabled());
  EXPECT_TRUE(s.SpeedButton1->isEnabled());
  EXPECT_TRUE(s.SpeedButton2->isEnabled());
  EXPECT_EQ(s.SpeedButton1->text(), "");
  EXPECT_EQ(s.SpeedButton2->text(), "");
  // Hides the search window again so the windows end as they began.
  windows.search->hide();
}

// Each opening is modal, so the closing timer is queued before every click and fires inside the
// modal loop that click starts.
TEST_F(SettingsWindow, OpenedFromBothWindows) {
  windows.start();
  TEinstellform& s = *windows.settings;
  int openings = 0;
  const auto closeWhenOpen = [&] {
    QTimer::singleShot(0, &s, [&] {
      // Counts only if the window is really open when the timer fires, then closes it so the click
      // returns.
      if (s.isVisible()) ++openings;
      s.AbbruchButton->click();
    });
  };
  closeWhenOpen();
  windows.main->SpeedButton2->click();
  closeWhenOpen();
  windows.search->SpeedButton2->click();
  // Both the main window's and the search window's SpeedButton2 open the settings window.
  EXPECT_EQ(openings, 2);
}
