// The search window as a frame, on the offscreen platform: sizes, the stored splitter
// position, the load buttons, the paint rules, cancel, help, the settings button, the wheel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <memory>

#include "app/DesignControls.h"
#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "app/SearchWindowHost.h"
#include "app/Settings.h"
#include "platform/classlib/Dialogs.h"
#include "platform/processes/Shell.h"
#include "search/SuchForm.h"
#include "tests/support/FakeMainWindow.h"
#include "tests/support/HostFileWriting.h"
#include "tests/support/TempFolder.h"
#include "viewer/KvBinHex.h"

namespace {

using testing_support::writeBytes;

// What the search window asks of the main window, recorded.
struct RecordingMainWindow : testing_support::FakeMainWindow {
  // Counts the calls. A cancel during a running search expects one, and a cancel without a search
  // expects none.
  void stopPatienceDisplay() override { ++patienceStops; }
  // Counts the requests and answers with a fixed 2 without showing any window.
  int showSettingsWindow() override {
    ++settingsShown;
    return 2;
  }
  int patienceStops = 0;
  int settingsShown = 0;
};

// Removes the file named by VARNIK_REGISTRY so stored settings such as SplitterPos start empty. It
// also creates Datenbank/Suchwoerterlisten under the base folder and installs the recording main
// window so the form's requests reach its counters.
class SearchWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::remove(qEnvironmentVariable("VARNIK_REGISTRY"));
    mainModuleState() = MainModuleState();
    searchModuleState() = SearchModuleState();
    QDir().mkpath(base.hostPath("Datenbank/Suchwoerterlisten"));
    mainModuleState().BaseFolder = base.windowsPath();
    mainModuleState().CurrentDatabaseName = "Akten";
    mainModuleState().HintColorText = "clBlack";
    mainWindow.install();
  }
  void TearDown() override {
    form.reset();
    // Resets the shared host record so nothing from this test reaches the next.
    searchWindowHost() = SearchWindowHost{};
  }
  // A fresh window as a new program run makes it, shown and painted once.
  void open(int width = 900, int height = 500) {
    // The old form goes first. SearchFirstPaintPending and the stored size are set before
    // construction, as a new program run would find them.
    form.reset();
    searchModuleState().SearchFirstPaintPending = true;
    mainModuleState().SearchWindowWidth = width;
    mainModuleState().SearchWindowHeight = height;
    form = std::make_unique<TSuchForm>();
    form->open();
    form->FormPaint();
  }
  testing_support::TempFolder base;
  platform::DialogScript dialogs;
  RecordingMainWindow mainWindow;
  std::unique_ptr<TSuchForm> form;
};

struct SizeCase {
  const char* name;
  QSize stored;
  QSize shown;
};
class SearchWindowSize : public SearchWindow, public ::testing::WithParamInterface<SizeCase> {};
// The minimum is 1043 by 500. 900x500 opens as 1043x500, 480 high becomes 500, and 1300x747 is
// kept. ToolButton1 is 296 narrower than the window, so 1043 - 296 = 747. FormResize snaps a
// resize to 800x300 back to the minimum.
TEST_P(SearchWindowSize, NeverBelowTheMinimum) {
  open(GetParam().stored.width(), GetParam().stored.height());
  EXPECT_EQ(form->size(), GetParam().shown);
  EXPECT_EQ(form->ToolButton1->width(), GetParam().shown.width() - 296);
  // The user cannot make it smaller either.
  form->resize(800, 300);
  form->FormResize();
  EXPECT_EQ(form->size(), QSize(1043, 500));
  EXPECT_EQ(form->ToolButton1->width(), 747);
  EXPECT_EQ(form->ViewerMemo->height(), form->Viewer->height());
}
INSTANTIATE_TEST_SUITE_P(Table, SearchWindowSize,
                         ::testing::Values(SizeCase{"DefaultWidth", {900, 500}, {1043, 500}},
                                           SizeCase{"LowHeight", {1200, 480}, {1200, 500}},
                                           SizeCase{"Larger", {1300, 747}, {1300, 747}}),
                         [](const auto& info) { return std::string(info.param.name); });

// At 1200x600 with nothing stored, the left panel is 483 wide. Dragging the handle from x=1 to
// x=118 adds about 117, so it becomes about 600. The new width is written to SplitterPos at once
// and restored by the next open.
TEST_F(SearchWindow, SplitterPositionIsStoredAndRestored) {
  open(1200, 600);
  EXPECT_EQ(form->PanelLinks->width(), 483);
  EXPECT_EQ(readSetting("SplitterPos"), "");
  // Drag the handle about 117 pixels to the right.
  QWidget* handle = form->Splitter1->handle(1);
  QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(1, 20));
  // The move carries LeftButton in its buttons so the handle treats it as a drag in progress.
  QMouseEvent move(QEvent::MouseMove, QPointF(118, 20), handle->mapToGlobal(QPointF(118, 20)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &move);
  QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(118, 20));
  const int dragged = form->PanelLinks->width();
  EXPECT_NEAR(dragged, 600, 2);
  EXPECT_EQ(readSetting("SplitterPos"), QString::number(dragged));
  // The next program run.
  open(1200, 600);
  EXPECT_EQ(form->PanelLinks->width(), dragged);
}

struct StoredSplitter {
  const char* name;
  QString stored;
  int left;
};
class StoredSplitterPos : public SearchWindow,
                          public ::testing::WithParamInterface<StoredSplitter> {};
// A stored value that is not a number gives the default 483, and a negative one gives 460. With
// 3000 in a window 1043 wide, the left pane is held to 581. In each case the right pane keeps at
// least 460 pixels.
TEST_P(StoredSplitterPos, OpensWithAUsablePane) {
  writeSetting("SplitterPos", GetParam().stored);
  open();
  EXPECT_EQ(form->PanelLinks->width(), GetParam().left);
  EXPECT_GE(form->PanelRechts->width(), 460);
}
INSTANTIATE_TEST_SUITE_P(Table, StoredSplitterPos,
                         ::testing::Values(StoredSplitter{"NoNumber", "breit", 483},
                                           StoredSplitter{"Negative", "-40", 460},
                                           StoredSplitter{"WiderThanTheWindow", "3000", 581}),
                         [](const auto& info) { return std::string(info.param.name); });

// A load button is enabled only if its document file has at least four bytes. "abc" is too short,
// "abcd" is enough, and a missing file disables it. Each paint checks again.
TEST_F(SearchWindow, LoadButtonsNeedFourBytes) {
  writeBytes(base.hostPath("Datenbank/Akten_UTF8Dokument.txt"), "abc");
  writeBytes(base.hostPath("Datenbank/Akten_AnsiDokument.txt"), "abcd");
  open();
  EXPECT_FALSE(form->UTF8LadenButton->isEnabled());
  EXPECT_TRUE(form->AnsiLadenButton->isEnabled());
  EXPECT_FALSE(form->UnicodeLadenButton->isEnabled());
  writeBytes(base.hostPath("Datenbank/Akten_UTF8Dokument.txt"), "abcd");
  form->FormPaint();
  EXPECT_TRUE(form->UTF8LadenButton->isEnabled());

  // While the sorted lists are built, painting leaves the buttons and the field alone.
  mainModuleState().SortedListsRunning = true;
  // The file is removed while SortedListsRunning is set, so the paint keeps the stale enabled
  // state. Once the flag is cleared, the next paint disables the button and enables the field
  // again.
  QFile::remove(base.hostPath("Datenbank/Akten_UTF8Dokument.txt"));
  form->TntEdit2->setEnabled(false);
  form->FormPaint();
  EXPECT_TRUE(form->UTF8LadenButton->isEnabled());
  EXPECT_FALSE(form->TntEdit2->isEnabled());
  mainModuleState().SortedListsRunning = false;
  form->FormPaint();
  EXPECT_FALSE(form->UTF8LadenButton->isEnabled());
  EXPECT_TRUE(form->TntEdit2->isEnabled());
}

// The text is set before open, when the internet button is still enabled. The first paint with
// SearchFirstPaintPending then disables the internet controls but keeps OK, disables the sort
// button, hides the sort labels and sets the instruction text.
TEST_F(SearchWindow, FirstPaintWithATextAlreadyInTheField) {
  searchModuleState().SearchFirstPaintPending = true;
  form = std::make_unique<TSuchForm>();
  form->TntEdit2->setText("Haus");
  EXPECT_TRUE(form->SuchImInternetBtn->isEnabled());
  form->open();
  form->FormPaint();
  EXPECT_FALSE(form->SuchImInternetBtn->isEnabled());
  EXPECT_FALSE(form->TntComboBox1->isEnabled());
  EXPECT_EQ(design::color(form->TntComboBox1), platform::clScrollBar);
  EXPECT_TRUE(form->OKBtn->isEnabled());
  EXPECT_FALSE(form->ZeilenAlsListeSortieren->isEnabled());
  EXPECT_FALSE(form->Label2->isVisible());
  EXPECT_FALSE(form->SortAbbrechenButton->isVisible());
  EXPECT_TRUE(
      form->Label1->text().startsWith("Geben Sie oben den Text ein, den Sie suchen.   "
                                      "Bei der Suche\r\nnach einem Pfadeintrag"));
  EXPECT_TRUE(form->Label1->text().endsWith(
      "Zeichen # davor:     #C:\\Windows\\Dies ist ein Beispiel.txt"));
  EXPECT_TRUE(form->ViewerMemo->toolTip().startsWith("Markieren Sie den Text"));
  // The next change of the text brings the internet controls back.
  form->TntEdit2->setText("Haus ");
  EXPECT_TRUE(form->SuchImInternetBtn->isEnabled());
  // The combo box's colour goes back from clScrollBar to clWindow.
  EXPECT_EQ(design::color(form->TntComboBox1), platform::clWindow);
}

// A tab alone counts as empty after trimming, so OK stays off. A paint never switches OK off,
// since only the field's change handling does.
TEST_F(SearchWindow, SearchButtonFollowsTheTrimmedText) {
  open();
  EXPECT_FALSE(form->OKBtn->isEnabled());
  form->TntEdit2->setText("\t");
  form->FormPaint();
  EXPECT_FALSE(form->OKBtn->isEnabled());
  form->TntEdit2->setText("x");
  EXPECT_TRUE(form->OKBtn->isEnabled());
  EXPECT_EQ(design::fontColor(form->OKBtn), platform::clGreen);
  // The paint does not switch it off; the field's rules do.
  form->OKBtn->setEnabled(false);
  form->FormPaint();
  EXPECT_TRUE(form->OKBtn->isEnabled());
}

// The paint switches WeiterSuche off when TntEdit1 is empty but never switches it on, which is why
// the test enables it by hand.
TEST_F(SearchWindow, InDocumentSearchButtonOffWithoutText) {
  open();
  form->WeiterSuche->setEnabled(true);
  form->TntEdit1->setText("Wort");
  form->FormPaint();
  EXPECT_TRUE(form->WeiterSuche->isEnabled());
  form->TntEdit1->clear();
  form->FormPaint();
  EXPECT_FALSE(form->WeiterSuche->isEnabled());
}

// With no search running, Cancel closes with mrCancel, leaves SearchCancelled unset and does not
// stop the patience display. It clears SearchPending, hides SortAbbrechenButton and sets
// AbortRequested.
TEST_F(SearchWindow, CancelWithoutSearch) {
  open();
  form->SortAbbrechenButton->show();
  mainModuleState().SearchPending = true;
  form->CancelBtn->click();
  EXPECT_EQ(form->result(), platform::mrCancel);
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->SearchCancelled);
  EXPECT_FALSE(mainModuleState().SearchPending);
  EXPECT_FALSE(form->SortAbbrechenButton->isVisibleTo(form.get()));
  EXPECT_EQ(mainWindow.patienceStops, 0);
  EXPECT_TRUE(mainModuleState().AbortRequested);
}

// With SearchRunning set, Escape cancels: it sets SearchCancelled, stops the patience display once
// and closes with mrCancel.
TEST_F(SearchWindow, CancelDuringASearch) {
  open();
  searchModuleState().SearchRunning = true;
  QTest::keyClick(form->TntEdit2, Qt::Key_Escape);
  EXPECT_TRUE(form->SearchCancelled);
  EXPECT_EQ(mainWindow.patienceStops, 1);
  EXPECT_EQ(form->result(), platform::mrCancel);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(SearchWindow, CloseBoxGivesCancelThroughShowModal) {
  open();
  form->hide();
  // The zero-delay timer fires only once showModalForSearch runs its event loop, so the close
  // reaches the window while it is shown modally.
  QTimer::singleShot(0, form.get(), [&] { form->close(); });
  EXPECT_EQ(form->showModalForSearch(), platform::mrCancel);
}

// Help starts exactly two arguments, xdg-open and the host path of Hilfe_Varnik_PDF.pdf in the
// base folder, with no dialog. The settings button asks the main window exactly once.
TEST_F(SearchWindow, HelpOpensThePdfAndSettingsAsksTheMainWindow) {
  writeBytes(base.hostPath("Hilfe_Varnik_PDF.pdf"), "%PDF-1.4\n");
  open();
  platform::ShellRecorder shell;
  form->SpeedButton1->click();
  ASSERT_EQ(shell.starts().size(), 1);
  const QStringList argv = shell.starts()[0].argv;
  ASSERT_EQ(argv.size(), 2);
  EXPECT_TRUE(argv[0].endsWith("/xdg-open"));
  EXPECT_EQ(argv[1], base.hostPath("Hilfe_Varnik_PDF.pdf"));
  EXPECT_TRUE(dialogs.shown().isEmpty());
  form->SpeedButton2->click();
  EXPECT_EQ(mainWindow.settingsShown, 1);
}

TEST_F(SearchWindow, MaximizedIsRecorded) {
  open();
  form->showMaximized();
  // The change of window state is delivered through the event queue, so events are processed
  // before the recorded flag is read.
  QCoreApplication::processEvents();
  EXPECT_TRUE(searchModuleState().SearchWindowMaximized);
  form->showNormal();
  QCoreApplication::processEvents();
  EXPECT_FALSE(searchModuleState().SearchWindowMaximized);
}

TEST_F(SearchWindow, ClickOnTheWindowHidesTheHistory) {
  open();
  form->TntListBox2->addItem("Haus");
  form->TntEdit2Click();
  ASSERT_TRUE(form->TntListBox2->isVisible());
  // The point (470, 380) lies on the left panel away from the field and the list.
  QTest::mouseClick(form->PanelLinks, Qt::LeftButton, {}, QPoint(470, 380));
  EXPECT_FALSE(form->TntListBox2->isVisible());
}

TEST_F(SearchWindow, WheelGivesTheFocusToThePaneUnderThePointer) {
  open();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->TntEdit2->setFocus();
  // The delta of -120 is one notch of the wheel downward, and the cursor is placed at the event's
  // global position.
  const QPoint overViewer = form->Viewer->mapToGlobal(form->Viewer->rect().center());
  QCursor::setPos(overViewer);
  QWheelEvent wheel(form->Viewer->rect().center(), overViewer, {}, {0, -120}, Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(form->Viewer, &wheel);
  EXPECT_TRUE(form->Viewer->hasFocus());
  // Over the left pane the focus stays where it is.
  form->TntEdit2->setFocus();
  const QPoint overLeft = form->GrossKleinBeachten->mapToGlobal(QPoint(2, 2));
  QCursor::setPos(overLeft);
  QWheelEvent leftWheel(QPointF(2, 2), overLeft, {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
  QApplication::sendEvent(form->GrossKleinBeachten, &leftWheel);
  EXPECT_TRUE(form->TntEdit2->hasFocus());
  // A hidden window takes no focus from the wheel.
  form->hide();
  QCursor::setPos(overViewer);
  QApplication::sendEvent(form->Viewer, &wheel);
  EXPECT_FALSE(form->Viewer->hasFocus());
}

}  // namespace
