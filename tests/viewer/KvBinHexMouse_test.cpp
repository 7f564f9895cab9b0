// Selecting in the real viewer control with the mouse: presses on either half of a character,
// drags in both directions and beyond the edges, shift-clicks, double and triple clicks, the
// middle-button auto-scroll and the scroll bars.
#include <gtest/gtest.h>

#include <QCursor>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "platform/classlib/ClassLib.h"
#include "platform/classlib/Dialogs.h"
#include "tests/support/TempFolder.h"
#include "viewer/KvBinHex.h"

namespace {

uint32_t testTicks = 5000;
uint32_t testTickCount() {
  return testTicks;
}

class ViewerMouse : public ::testing::Test {
 protected:
  void SetUp() override { TKvBinHex::SetTickSource(&testTickCount); }
  void TearDown() override { TKvBinHex::SetTickSource(nullptr); }

  void open(const QByteArray& bytes, bool wrap = true, QSize size = QSize(420, 200)) {
    QFile file(folder.hostPath("doc.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    viewer = std::make_unique<TKvBinHex>();
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(14);
    viewer->setFont(font);
    viewer->SetTextWrap(wrap);
    viewer->resize(size);
    viewer->show();
    ASSERT_TRUE(viewer->OpenFile(folder.windowsPath("doc.txt"), true));
    ASSERT_GT(viewer->model().StrPositions().Count(), 0);
  }
  // The widget point a few pixels into character `offset` (dx > 0: its left half) or before
  // its end (dx < 0, taken from the next boundary: its right half), in the middle of its line.
  QPoint at(int64_t offset, int dx) {
    QPoint p;
    EXPECT_TRUE(viewer->CoordFromPos(offset, p)) << offset;
    return p + viewer->ClientArea().topLeft() + QPoint(dx, viewer->model().LineHeight() / 2);
  }
  QPoint leftHalf(int64_t offset) { return at(offset, 2); }
  QPoint rightHalf(int64_t offset) { return at(offset + 1, -2); }
  QPoint client(int x, int y) { return viewer->ClientArea().topLeft() + QPoint(x, y); }
  void setCursorTo(QPoint widgetPoint) { QCursor::setPos(viewer->mapToGlobal(widgetPoint)); }

  testing_support::TempFolder folder;
  platform::DialogScript dialogs;
  std::unique_ptr<TKvBinHex> viewer;
};

QByteArray numberedLines(int count, int width = 0) {
  QByteArray text;
  for (int i = 0; i < count; ++i) {
    QByteArray line = "Zeile " + QByteArray::number(i).rightJustified(5, '0');
    if (width > line.size()) line += QByteArray(width - line.size(), 'x');
    text += line + "\r\n";
  }
  return text;
}

const QByteArray kWords = "eins zwei, drei vier\r\nfuenf sechs\r\nsieben";

struct DragCase {
  const char* name;
  int64_t pressAt;
  bool pressRightHalf;
  int64_t releaseAt;
  bool releaseRightHalf;
  int64_t start, length;
};

class ViewerDrag : public ViewerMouse, public ::testing::WithParamInterface<DragCase> {};

// A drag selects exactly the characters between the boundary nearest the press and the one
// nearest the pointer; the change is reported once, when the button comes up.
TEST_P(ViewerDrag, SelectsBetweenTheNearestBoundaries) {
  const DragCase& c = GetParam();
  open(kWords);
  QSignalSpy reports(viewer.get(), &TKvBinHex::OnSelectionChange);
  const QPoint press = c.pressRightHalf ? rightHalf(c.pressAt) : leftHalf(c.pressAt);
  const QPoint release = c.releaseRightHalf ? rightHalf(c.releaseAt) : leftHalf(c.releaseAt);
  QTest::mousePress(viewer.get(), Qt::LeftButton, {}, press);
  EXPECT_TRUE(viewer->MouseState().MouseSelecting);
  QTest::mouseMove(viewer.get(), (press + release) / 2);
  QTest::mouseMove(viewer.get(), release);
  EXPECT_EQ(reports.count(), 0);
  QTest::mouseRelease(viewer.get(), Qt::LeftButton, {}, release);
  EXPECT_EQ(viewer->SelStart(), c.start);
  EXPECT_EQ(viewer->SelLength(), c.length);
  EXPECT_EQ(reports.count(), 1);
  EXPECT_FALSE(viewer->MouseState().MouseSelecting);
  EXPECT_EQ(viewer->MouseState().SelAnchor, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Drags, ViewerDrag,
    ::testing::Values(DragCase{"RightwardsFromALeftHalf", 5, false, 8, true, 5, 4},
                      DragCase{"RightwardsFromARightHalf", 5, true, 8, true, 6, 3},
                      DragCase{"LeftwardsToALeftHalf", 8, true, 5, false, 5, 4},
                      DragCase{"LeftwardsToARightHalf", 8, false, 5, true, 6, 2},
                      DragCase{"OntoTheNextLine", 16, false, 24, false, 16, 8},
                      DragCase{"BackToThePress", 10, false, 10, false, 10, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerMouse, DoubleClickSelectsTheWordAndAThirdPressInTimeTheLine) {
  open(kWords);
  // "zwei" is 5..8: a double click on the right half of its second character.
  const QPoint point = rightHalf(6);
  QTest::mouseClick(viewer.get(), Qt::LeftButton, {}, point);
  QTest::mouseDClick(viewer.get(), Qt::LeftButton, {}, point);
  QTest::mouseRelease(viewer.get(), Qt::LeftButton, {}, point);
  EXPECT_EQ(viewer->SelStart(), 5);
  EXPECT_EQ(viewer->SelLength(), 4);
  testTicks += 100;
  QTest::mouseClick(viewer.get(), Qt::LeftButton, {}, point);
  EXPECT_EQ(viewer->SelStart(), 0);
  EXPECT_EQ(viewer->SelLength(), 20);  // "eins zwei, drei vier" without its break
}

TEST_F(ViewerMouse, AThirdPressAfterTheDoubleClickTimeOnlyClears) {
  open(kWords);
  const QPoint point = rightHalf(6);
  QTest::mouseClick(viewer.get(), Qt::LeftButton, {}, point);
  QTest::mouseDClick(viewer.get(), Qt::LeftButton, {}, point);
  QTest::mouseRelease(viewer.get(), Qt::LeftButton, {}, point);
  testTicks += uint32_t(QApplication::doubleClickInterval()) + 1;
  QTest::mouseClick(viewer.get(), Qt::LeftButton, {}, point);
  EXPECT_EQ(viewer->SelLength(), 0);
}

TEST_F(ViewerMouse, DoubleClickOnABlankSelectsTheBlankAndBothWords) {
  open(kWords);
  // The blank between "drei" and "vier" is at 15.
  const QPoint point = rightHalf(15);
  QTest::mouseClick(viewer.get(), Qt::LeftButton, {}, point);
  QTest::mouseDClick(viewer.get(), Qt::LeftButton, {}, point);
  QTest::mouseRelease(viewer.get(), Qt::LeftButton, {}, point);
  EXPECT_EQ(viewer->SelStart(), 11);
  EXPECT_EQ(viewer->SelLength(), 9);
}

// In the Unicode mode every character is two bytes: boundaries, words and lines in bytes.
TEST_F(ViewerMouse, UnicodeModeSelectsWholeCharacters) {
  const QString text = QStringLiteral(u"eins zwei drei\r\nvier f\u00fcnf");
  QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  QFile file(folder.hostPath("wide.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  viewer = std::make_unique<TKvBinHex>();
  viewer->resize(420, 200);
  viewer->show();
  viewer->SetMode(vbmodeUnicode);
  ASSERT_TRUE(viewer->OpenFile(folder.windowsPath("wide.txt"), true));
  // Drag from the left half of "i" (1) to the right half of "s" (3): characters 1..3.
  QTest::mousePress(viewer.get(), Qt::LeftButton, {}, at(2, 2));
  QTest::mouseMove(viewer.get(), at(8, -2));
  QTest::mouseRelease(viewer.get(), Qt::LeftButton, {}, at(8, -2));
  EXPECT_EQ(viewer->SelStart(), 2);
  EXPECT_EQ(viewer->SelLength(), 6);
  // A double click in "zwei" (characters 5..8) selects its eight bytes.
  QTest::mouseClick(viewer.get(), Qt::LeftButton, {}, at(14, -2));
  QTest::mouseDClick(viewer.get(), Qt::LeftButton, {}, at(14, -2));
  QTest::mouseRelease(viewer.get(), Qt::LeftButton, {}, at(14, -2));
  EXPECT_EQ(viewer->SelStart(), 10);
  EXPECT_EQ(viewer->SelLength(), 8);
  EXPECT_EQ(viewer->GetSelectedTextWide(), QStringLiteral("zwei"));
  testTicks += 10;
  QTest::mouseClick(viewer.get(), Qt::LeftButton, {}, at(14, -2));
  EXPECT_EQ(viewer->GetSelectedTextWide(), QStringLiteral("eins zwei drei"));
}

TEST_F(ViewerMouse, ShiftClicksMoveTheFreeEndOnly) {
  open(kWords);
  QTest::mouseClick(viewer.get(), Qt::LeftButton, {}, leftHalf(10));
  QSignalSpy reports(viewer.get(), &TKvBinHex::OnSelectionChange);
  QTest::mousePress(viewer.get(), Qt::LeftButton, Qt::ShiftModifier, leftHalf(25));
  EXPECT_EQ(viewer->SelStart(), 10);
  EXPECT_EQ(viewer->SelLength(), 15);
  EXPECT_FALSE(viewer->MouseState().MouseSelecting);  // a shift-click starts no drag
  QTest::mouseRelease(viewer.get(), Qt::LeftButton, Qt::ShiftModifier, leftHalf(25));
  QTest::mouseClick(viewer.get(), Qt::LeftButton, Qt::ShiftModifier, leftHalf(2));
  EXPECT_EQ(viewer->SelStart(), 2);
  EXPECT_EQ(viewer->SelLength(), 8);
  EXPECT_GE(reports.count(), 2);
}

// Beyond the lower edge the 50 ms timer scrolls a line per tick and takes the selection to the
// bottom of the page; back inside, the timer stops and the pointer decides again.
TEST_F(ViewerMouse, DraggingBelowTheViewScrollsAndExtendsToTheLastDrawnLine) {
  open(numberedLines(200));
  const int64_t lineBytes = 13;
  QTest::mousePress(viewer.get(), Qt::LeftButton, {}, leftHalf(lineBytes + 2));
  const QPoint below = client(50, viewer->model().ClientHeight() + 30);
  QTest::mouseMove(viewer.get(), below);
  ASSERT_TRUE(viewer->SelectionTimer()->enabled());
  EXPECT_EQ(viewer->SelectionTimer()->interval(), 50);
  EXPECT_EQ(viewer->MouseState().AutoSelectDirection, viewerselection::Direction::Down);
  setCursorTo(below);
  viewer->SelectionTimerTick();
  viewer->SelectionTimerTick();
  EXPECT_EQ(viewer->ViewPos(), 2 * lineBytes);
  const TStrPositions& page = viewer->model().StrPositions();
  const TStrPosition& last = page.Item(page.Count() - 1);
  EXPECT_EQ(viewer->SelStart(), lineBytes + 2);
  // Just below the client area lies the partly drawn last line: the selection takes every
  // whole line with its break and stops at that line's start.
  ASSERT_GT(last.Point.y() + viewer->model().LineHeight(), viewer->model().ClientHeight() + 1);
  EXPECT_EQ(viewer->SelStart() + viewer->SelLength(), last.Position);
  // Above the top the selection runs from the top line's start to the anchor.
  QTest::mouseMove(viewer.get(), client(50, -10));
  EXPECT_EQ(viewer->MouseState().AutoSelectDirection, viewerselection::Direction::Up);
  setCursorTo(client(50, -10));
  viewer->SelectionTimerTick();
  EXPECT_EQ(viewer->ViewPos(), lineBytes);
  EXPECT_EQ(viewer->SelStart(), lineBytes);
  EXPECT_EQ(viewer->SelLength(), 2);
  QTest::mouseMove(viewer.get(), leftHalf(3 * lineBytes + 4));
  EXPECT_FALSE(viewer->SelectionTimer()->enabled());
  EXPECT_EQ(viewer->SelLength(), 2 * lineBytes + 2);
  QTest::mouseRelease(viewer.get(), Qt::LeftButton, {}, leftHalf(3 * lineBytes + 4));
  EXPECT_FALSE(viewer->MouseState().MouseSelecting);
}

TEST_F(ViewerMouse, DraggingBeyondTheRightEdgeScrollsTwentyPixelsPerTick) {
  open(numberedLines(20, 300), false);
  QTest::mousePress(viewer.get(), Qt::LeftButton, {}, leftHalf(3));
  const QPoint right = client(viewer->model().ClientWidth() + 20, 5);
  QTest::mouseMove(viewer.get(), right);
  ASSERT_EQ(viewer->MouseState().AutoSelectDirection, viewerselection::Direction::Right);
  setCursorTo(right);
  viewer->SelectionTimerTick();
  viewer->SelectionTimerTick();
  EXPECT_EQ(viewer->model().HScrollPos(), 40);
  // The selection ends at the boundary beyond the right edge of the first line.
  const int64_t end = viewer->PosFromCoord(viewer->model().ClientWidth() + 1, 5);
  EXPECT_EQ(viewer->SelStart(), 3);
  EXPECT_EQ(viewer->SelStart() + viewer->SelLength(), end);
  // To the left edge: back by 20 pixels per tick, selection to the line's visible start.
  const QPoint left = client(0, 5);
  QTest::mouseMove(viewer.get(), left);
  ASSERT_EQ(viewer->MouseState().AutoSelectDirection, viewerselection::Direction::Left);
  setCursorTo(left);
  viewer->SelectionTimerTick();
  EXPECT_EQ(viewer->model().HScrollPos(), 20);
  QTest::mouseRelease(viewer.get(), Qt::LeftButton, {}, left);
  EXPECT_FALSE(viewer->SelectionTimer()->enabled());
}

// The middle button switches the auto-scroll on: 40 pixels below the origin scroll two lines
// per 100 ms tick, 16 pixels or less nothing; a press, a key or losing the focus end it.
TEST_F(ViewerMouse, MiddleButtonAutoScroll) {
  open(numberedLines(300));
  const int64_t lineBytes = 13;
  const QPoint origin = client(200, 80);
  QTest::mouseClick(viewer.get(), Qt::MiddleButton, {}, origin);
  ASSERT_TRUE(viewer->AutoScrollMode());
  EXPECT_TRUE(viewer->AutoScrollTimer()->enabled());
  EXPECT_EQ(viewer->AutoScrollTimer()->interval(), 100);
  // The symbol's centre dot sits at the origin.
  const QImage shown = viewer->grab().toImage();
  EXPECT_LT(QColor(shown.pixel(origin)).lightness(), 60);
  setCursorTo(origin + QPoint(0, 40));
  viewer->AutoScrollTimerTick();
  EXPECT_EQ(viewer->ViewPos(), 2 * lineBytes);
  EXPECT_EQ(viewer->AutoScrollCursorShape(), viewerselection::crAbMoveDown);
  viewer->AutoScrollTimerTick();
  EXPECT_EQ(viewer->ViewPos(), 4 * lineBytes);
  setCursorTo(origin + QPoint(0, -16));
  viewer->AutoScrollTimerTick();
  EXPECT_EQ(viewer->ViewPos(), 4 * lineBytes);
  EXPECT_EQ(viewer->AutoScrollCursorShape(), viewerselection::crAbMove);
  setCursorTo(origin + QPoint(-10, -60));
  viewer->AutoScrollTimerTick();
  EXPECT_EQ(viewer->ViewPos(), lineBytes);
  EXPECT_EQ(viewer->AutoScrollCursorShape(), viewerselection::crAbMoveUp);

  // A left press only ends the mode: no selection, no drag.
  viewer->SetSelection(5, 3, false, false);
  QTest::mousePress(viewer.get(), Qt::LeftButton, {}, leftHalf(lineBytes + 1));
  EXPECT_FALSE(viewer->AutoScrollMode());
  EXPECT_FALSE(viewer->AutoScrollTimer()->enabled());
  EXPECT_FALSE(viewer->MouseState().MouseSelecting);
  EXPECT_EQ(viewer->SelLength(), 3);
  QTest::mouseRelease(viewer.get(), Qt::LeftButton, {}, leftHalf(lineBytes + 1));
  EXPECT_EQ(viewer->AutoScrollCursorShape(), 0);
  const QImage after = viewer->grab().toImage();
  EXPECT_GT(QColor(after.pixel(origin)).lightness(), 200);

  QTest::mouseClick(viewer.get(), Qt::MiddleButton, {}, origin);
  ASSERT_TRUE(viewer->AutoScrollMode());
  QTest::keyClick(viewer.get(), Qt::Key_X);
  EXPECT_FALSE(viewer->AutoScrollMode());

  QTest::mouseClick(viewer.get(), Qt::MiddleButton, {}, origin);
  ASSERT_TRUE(viewer->AutoScrollMode());
  QFocusEvent focusOut(QEvent::FocusOut);
  QApplication::sendEvent(viewer.get(), &focusOut);
  EXPECT_FALSE(viewer->AutoScrollMode());

  QTest::mouseClick(viewer.get(), Qt::MiddleButton, {}, origin);
  ASSERT_TRUE(viewer->AutoScrollMode());
  viewer->SetMode(vbmodeText);
  EXPECT_FALSE(viewer->AutoScrollMode());
  EXPECT_FALSE(viewer->AutoScrollTimer()->enabled());
}

TEST_F(ViewerMouse, ClosingTheFileEndsADrag) {
  open(numberedLines(200));
  QTest::mousePress(viewer.get(), Qt::LeftButton, {}, leftHalf(2));
  QTest::mouseMove(viewer.get(), client(50, viewer->model().ClientHeight() + 30));
  ASSERT_TRUE(viewer->SelectionTimer()->enabled());
  viewer->OpenFile(QString(), true);
  EXPECT_FALSE(viewer->SelectionTimer()->enabled());
  EXPECT_FALSE(viewer->MouseState().MouseSelecting);
  EXPECT_EQ(viewer->MouseState().SelAnchor, -1);
  QTest::mouseRelease(viewer.get(), Qt::LeftButton, {}, client(5, 5));
}

TEST_F(ViewerMouse, AMoveWithoutButtonIsAnnouncedAndSelectsNothing) {
  open(kWords);
  QSignalSpy moves(viewer.get(), &TKvBinHex::MouseMoving);
  QMouseEvent move(QEvent::MouseMove, QPointF(leftHalf(3)),
                   QPointF(viewer->mapToGlobal(leftHalf(3))), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(viewer.get(), &move);
  EXPECT_EQ(moves.count(), 1);
  EXPECT_EQ(viewer->SelLength(), 0);
  EXPECT_TRUE(viewer->hasMouseTracking());
}

QScrollBar* bar(TKvBinHex& viewer, Qt::Orientation orientation) {
  for (QScrollBar* b : viewer.findChildren<QScrollBar*>())
    if (b->orientation() == orientation) return b;
  return nullptr;
}

// The thumb at the top shows the start; at the end of the file a thumb moved further down does
// nothing, one moved up moves the view.
TEST_F(ViewerMouse, VerticalThumb) {
  open(numberedLines(10000));
  QScrollBar* vertical = bar(*viewer, Qt::Vertical);
  ASSERT_TRUE(vertical && vertical->isVisible());
  QSignalSpy scrolls(viewer.get(), &TKvBinHex::OnScroll);
  viewer->GoToPosition(60000);
  vertical->setSliderPosition(0);
  EXPECT_EQ(viewer->ViewPos(), 0);
  viewer->GoToEnd();
  ASSERT_TRUE(viewer->AtEnd());
  const int64_t end = viewer->ViewPos();
  vertical->setSliderPosition(vertical->maximum());
  EXPECT_EQ(viewer->ViewPos(), end);
  vertical->setSliderPosition(vertical->maximum() / 2);
  const int64_t target = viewer->FileSize() / 2;
  EXPECT_LE(viewer->ViewPos(), target);
  EXPECT_GT(viewer->ViewPos(), target - 2 * 13);
  EXPECT_EQ(scrolls.count(), 3);
  vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(viewer->ViewPos() % 13, 0);
  EXPECT_EQ(scrolls.count(), 4);
}

TEST_F(ViewerMouse, HorizontalBarSteps) {
  open(numberedLines(20, 600), false);
  QScrollBar* horizontal = bar(*viewer, Qt::Horizontal);
  ASSERT_TRUE(horizontal && horizontal->isVisible());
  QSignalSpy scrolls(viewer.get(), &TKvBinHex::OnScroll);
  const int width = viewer->model().ClientWidth();
  struct StepCase {
    QAbstractSlider::SliderAction action;
    int expected;
  };
  const int max = viewer->model().MaxHScroll();
  ASSERT_GT(max, 3 * width);
  for (const StepCase& c : {StepCase{QAbstractSlider::SliderSingleStepAdd, 200},
                            StepCase{QAbstractSlider::SliderPageStepAdd, 200 + width},
                            StepCase{QAbstractSlider::SliderSingleStepSub, width},
                            StepCase{QAbstractSlider::SliderToMaximum, max},
                            StepCase{QAbstractSlider::SliderPageStepSub, max - width},
                            StepCase{QAbstractSlider::SliderToMinimum, 0}}) {
    horizontal->triggerAction(c.action);
    EXPECT_EQ(viewer->model().HScrollPos(), c.expected) << c.action;
  }
  EXPECT_EQ(scrolls.count(), 6);
}

}  // namespace
