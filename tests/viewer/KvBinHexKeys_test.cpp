// The real viewer control's keys, mouse wheel and font zoom, its popup menu and its copy to
// the clipboard.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "app/SearchModuleState.h"
#include "platform/classlib/Dialogs.h"
#include "tests/support/TempFolder.h"
#include "viewer/KvBinHex.h"

namespace {

// Records the keys the viewer passes on to the inherited handling.
class Parent : public QWidget {
 public:
  // Keys that reached this parent, that is, keys the child viewer left unconsumed, since Qt passes
  // ignored key events up to the parent.
  QList<int> passed;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // The presses of the modifier keys themselves are passed on as well; they are not counted.
    static const QList<int> modifierKeys{Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta};
    if (!modifierKeys.contains(event->key())) passed << event->key();
  }
};

// Line n starts at n × 302 in files from wideLines.
constexpr int kLineBytes = 302;  // 300 characters and CR LF

// Each line is "Zeile ", the number padded to five digits and a blank (12 characters), then 'x' up
// to 300 characters, then CR LF.
QByteArray wideLines(int count) {
  QByteArray text;
  for (int i = 0; i < count; ++i) {
    QByteArray line = "Zeile " + QByteArray::number(i).rightJustified(5, '0') + " ";
    line += QByteArray(300 - line.size(), 'x');
    text += line + "\r\n";
  }
  return text;
}

class ViewerKeys : public ::testing::Test {
 protected:
  // Writes doc.txt, then creates the viewer as a child of parent, so unconsumed keys go there and
  // the parent owns it; a fixed 14-pixel monospace font keeps character widths even, and the mode
  // is set before the file is opened.
  void open(const QByteArray& bytes, bool wrap = false, TKvBinHexMode mode = vbmodeText) {
    QFile file(folder.hostPath("doc.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    viewer = new TKvBinHex(&parent);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(14);
    viewer->setFont(font);
    viewer->SetTextWrap(wrap);
    viewer->resize(420, 200);
    parent.resize(500, 300);
    parent.show();
    viewer->SetMode(mode);
    ASSERT_TRUE(viewer->OpenFile(folder.windowsPath("doc.txt"), true));
  }
  // Copy cases set this global flag, so it is reset to keep it from carrying into later tests.
  void TearDown() override { searchModuleState().CurrentKindUtf8 = false; }
  // Sends a wheel event at (50, 50) with only a vertical angle delta, plus the given buttons and
  // modifiers.
  void wheel(int delta, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButtons buttons = {}) {
    const QPointF at(50, 50);
    QWheelEvent event(at, viewer->mapToGlobal(at), QPoint(), QPoint(0, delta), buttons, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer, &event);
  }

  testing_support::TempFolder folder;
  platform::DialogScript dialogs;
  Parent parent;
  TKvBinHex* viewer = nullptr;
};

struct KeyCase {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  bool consumed;
  int topLine;  // -1: the page at the end of the file; -2: unchanged
  int hscroll;  // -1: the largest position; -2: unchanged
  bool selectsAll;
};

class ViewerKeyTable : public ViewerKeys, public ::testing::WithParamInterface<KeyCase> {};

// Every case starts on line 40, scrolled 400 pixels to the right.
TEST_P(ViewerKeyTable, ActsOnlyWithTheExactShiftState) {
  const KeyCase& c = GetParam();
  open(wideLines(300));
  viewer->GoToPosition(40 * kLineBytes + 5);
  viewer->model().SetHScroll(400, true);
  ASSERT_EQ(viewer->ViewPos(), 40 * kLineBytes);
  const int lines = viewer->LinesNum();
  ASSERT_GT(lines, 5);
  QSignalSpy scrolls(viewer, &TKvBinHex::OnScroll);
  QTest::keyClick(viewer, Qt::Key(c.key), c.modifiers);
  EXPECT_EQ(parent.passed.size(), c.consumed ? 0 : 1);
  if (c.topLine == -1) {
    EXPECT_TRUE(viewer->AtEnd());
    // The end page starts within a page and two lines of the 300th line.
    EXPECT_GT(viewer->ViewPos(), (300 - lines - 2) * kLineBytes);
  } else {
    EXPECT_EQ(viewer->ViewPos(), c.topLine == -2 ? 40 * kLineBytes : c.topLine * kLineBytes);
  }
  // Turns the coded hscroll of the case into the expected pixel position.
  const int hscroll = c.hscroll == -2   ? 400
                      : c.hscroll == -1 ? viewer->model().MaxHScroll()
                                        : c.hscroll;
  EXPECT_EQ(viewer->model().HScrollPos(), hscroll);
  EXPECT_EQ(viewer->SelLength(), c.selectsAll ? viewer->FileSize() : 0);
  EXPECT_EQ(scrolls.count(), 0);  // keys do not report scrolling
}

// Page keys move by LinesNum; the page-key cases compute it from the viewer.
INSTANTIATE_TEST_SUITE_P(
    Keys, ViewerKeyTable,
    ::testing::Values(
        KeyCase{"Down", Qt::Key_Down, {}, true, 41, -2, false},
        KeyCase{"Up", Qt::Key_Up, {}, true, 39, -2, false},
        KeyCase{"ShiftDownIsPassedOn", Qt::Key_Down, Qt::ShiftModifier, false, -2, -2, false},
        KeyCase{"CtrlHome", Qt::Key_Home, Qt::ControlModifier, true, 0, 0, false},
        KeyCase{"CtrlEnd", Qt::Key_End, Qt::ControlModifier, true, -1, 0, false},
        KeyCase{"Home", Qt::Key_Home, {}, true, -2, 0, false},
        KeyCase{"End", Qt::Key_End, {}, true, -2, -1, false},
        KeyCase{"ShiftHomeIsPassedOn", Qt::Key_Home, Qt::ShiftModifier, false, -2, -2, false},
        KeyCase{"Left", Qt::Key_Left, {}, true, -2, 200, false},
        KeyCase{"Right", Qt::Key_Right, {}, true, -2, 600, false},
        KeyCase{"CtrlRightIsPassedOn", Qt::Key_Right, Qt::ControlModifier, false, -2, -2, false},
        KeyCase{"CtrlA", Qt::Key_A, Qt::ControlModifier, true, -2, -2, true},
        KeyCase{"PlainAIsPassedOn", Qt::Key_A, {}, false, -2, -2, false},
        KeyCase{"CtrlShiftAIsPassedOn", Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, false,
                -2, -2, false},
        KeyCase{"PlainCIsPassedOn", Qt::Key_C, {}, false, -2, -2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// PageDown moves by LinesNum lines from 40, two PageUps move to 40 − LinesNum, and Alt+PageDown
// goes to the parent without moving.
TEST_F(ViewerKeys, PageKeysMoveByTheWholeLinesOfThePage) {
  open(wideLines(300));
  viewer->GoToPosition(40 * kLineBytes + 5);
  const int lines = viewer->LinesNum();
  QTest::keyClick(viewer, Qt::Key_PageDown);
  EXPECT_EQ(viewer->ViewPos(), int64_t(40 + lines) * kLineBytes);
  QTest::keyClick(viewer, Qt::Key_PageUp);
  QTest::keyClick(viewer, Qt::Key_PageUp);
  EXPECT_EQ(viewer->ViewPos(), int64_t(40 - lines) * kLineBytes);
  QTest::keyClick(viewer, Qt::Key_PageDown, Qt::AltModifier);
  EXPECT_EQ(viewer->ViewPos(), int64_t(40 - lines) * kLineBytes);
  EXPECT_EQ(parent.passed, QList<int>{Qt::Key_PageDown});
  // At the end a further page down stays.
  viewer->GoToEnd();
  const int64_t end = viewer->ViewPos();
  QTest::keyClick(viewer, Qt::Key_PageDown);
  EXPECT_EQ(viewer->ViewPos(), end);
}

// A selection set with scrolling lands five lines below the top; one outside the visible
// columns is brought to five characters from the left edge, one inside them stays where it is.
TEST_F(ViewerKeys, ScrollIntoViewKeepsTheIndents) {
  open(wideLines(300));
  const int64_t far = 100 * kLineBytes + 250;
  viewer->SetSelection(far, 4);
  EXPECT_EQ(viewer->ViewPos(), 95 * kLineBytes);
  QPoint point;
  ASSERT_TRUE(viewer->CoordFromPos(far, point));
  EXPECT_EQ(point.x(), 5 * viewer->model().CharWidth());
  EXPECT_EQ(viewer->SelStart(), far);
  const int hscroll = viewer->model().HScrollPos();
  viewer->SetSelection(200 * kLineBytes + 252, 2);
  EXPECT_EQ(viewer->ViewPos(), 195 * kLineBytes);
  EXPECT_EQ(viewer->model().HScrollPos(), hscroll);
  // The indents are clamped to 0..80.
  BinHexModel& m = viewer->model();
  // 100 is clamped to 80, and −3 to 0.
  m.SetTextSearchIndentVert(100);
  m.SetTextSearchIndentHorz(-3);
  EXPECT_EQ(m.TextSearchIndentVert(), 80);
  EXPECT_EQ(m.TextSearchIndentHorz(), 0);
  // 80 lines above is more than a page: the line is not drawn, so the horizontal rule finds
  // nothing to bring into view.
  viewer->SetSelection(200 * kLineBytes + 5, 1);
  EXPECT_EQ(viewer->ViewPos(), 120 * kLineBytes);
  EXPECT_FALSE(viewer->CoordFromPos(200 * kLineBytes + 5, point));
  EXPECT_EQ(viewer->model().HScrollPos(), hscroll);
}

struct WheelCase {
  const char* name;
  int delta;  // wheel units, 120 a notch; positive turns up
  Qt::KeyboardModifiers modifiers;
  bool leftButtonDrag;
  int lineMove;  // lines down (negative up)
  int hscroll;   // from 400
  int zoom;      // +1 larger, -1 smaller, 0 unchanged
};

class ViewerWheelTable : public ViewerKeys, public ::testing::WithParamInterface<WheelCase> {};

// For zoom cases the horizontal position is compared with itself, so it is not checked; otherwise
// it must match the row.
TEST_P(ViewerWheelTable, ScrollsOrZooms) {
  const WheelCase& c = GetParam();
  open(wideLines(300));
  viewer->GoToPosition(40 * kLineBytes + 5);
  viewer->model().SetHScroll(400, true);
  const int pixels = viewer->font().pixelSize();
  QSignalSpy options(viewer, &TKvBinHex::OnOptionsChange);
  // The press starts a selection drag, so the wheel event arrives with the left button held.
  if (c.leftButtonDrag) QTest::mousePress(viewer, Qt::LeftButton, {}, QPoint(30, 30));
  const int64_t before = viewer->ViewPos();
  wheel(c.delta, c.modifiers, c.leftButtonDrag ? Qt::LeftButton : Qt::NoButton);
  if (c.leftButtonDrag) QTest::mouseRelease(viewer, Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_EQ(viewer->ViewPos(), before + int64_t(c.lineMove) * kLineBytes);
  EXPECT_EQ(viewer->model().HScrollPos(), c.zoom != 0 ? viewer->model().HScrollPos() : c.hscroll);
  EXPECT_EQ(viewer->font().pixelSize() > pixels, c.zoom > 0);
  EXPECT_EQ(viewer->font().pixelSize() < pixels, c.zoom < 0);
  EXPECT_EQ(viewer->model().Font, viewer->font());  // the page is drawn with the zoomed font
  EXPECT_EQ(options.count(), c.zoom != 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Wheel, ViewerWheelTable,
    ::testing::Values(WheelCase{"Down", -120, {}, false, 3, 400, 0},
                      WheelCase{"Up", 120, {}, false, -3, 400, 0},
                      WheelCase{"TwoNotchesAtOnce", -240, {}, false, 6, 400, 0},
                      WheelCase{"HalfANotchDoesNothingYet", -60, {}, false, 0, 400, 0},
                      WheelCase{"ShiftDownScrollsRight", -120, Qt::ShiftModifier, false, 0, 600, 0},
                      WheelCase{"ShiftUpScrollsLeft", 120, Qt::ShiftModifier, false, 0, 200, 0},
                      WheelCase{"CtrlUpZoomsIn", 120, Qt::ControlModifier, false, 0, 400, 1},
                      WheelCase{"CtrlDownZoomsOut", -120, Qt::ControlModifier, false, 0, 400, -1},
                      WheelCase{"WhileSelectingZooms", 120, {}, true, 0, 400, 1},
                      WheelCase{"ShiftWhileSelectingZooms", -120, Qt::ShiftModifier, true, 0, 400,
                                -1},
                      WheelCase{"CtrlShiftDoesNothing", -120,
                                Qt::ControlModifier | Qt::ShiftModifier, false, 0, 400, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The scroll bar is part of the viewer: the wheel over it scrolls by lines, not by the thumb,
// and reports no scroll.
TEST_F(ViewerKeys, WheelOverTheScrollBarScrollsLines) {
  open(wideLines(300));
  viewer->GoToPosition(40 * kLineBytes + 5);
  QScrollBar* vertical = nullptr;
  // Finds the vertical bar among the viewer's child scroll bars.
  for (QScrollBar* b : viewer->findChildren<QScrollBar*>())
    if (b->orientation() == Qt::Vertical) vertical = b;
  ASSERT_TRUE(vertical && vertical->isVisible());
  QSignalSpy scrolls(viewer, &TKvBinHex::OnScroll);
  const QPointF at(vertical->width() / 2, vertical->height() / 2);
  QWheelEvent event(at, vertical->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(vertical, &event);
  // One notch down scrolls three lines, from 40 to 43.
  EXPECT_EQ(viewer->ViewPos(), 43 * kLineBytes);
  EXPECT_EQ(scrolls.count(), 0);
}

TEST_F(ViewerKeys, HalfNotchesAddUpAndATurnBackStartsAfresh) {
  // Half notches add up only in one direction: after the turn back, the −60 sum starts again from
  // 0, and only the last −60 completes a notch.
  open(wideLines(300));
  viewer->GoToPosition(40 * kLineBytes + 5);
  wheel(-60);
  wheel(60);  // turned back: the half notch down is dropped
  wheel(-60);
  EXPECT_EQ(viewer->ViewPos(), 40 * kLineBytes);
  wheel(-60);
  EXPECT_EQ(viewer->ViewPos(), 43 * kLineBytes);
}

// The first item is enabled with a selection in a file that is not empty; the encoding item
// shows only when its command is set.
TEST_F(ViewerKeys, PopupItemsFollowTheSelectionAndTheCommands) {
  // A two-line file, so a selection is possible.
  open("ab\r\ncd\r\n", true);
  QAction* text = viewer->TextToSearchFieldItem();
  QAction* encoding = viewer->EncodingItem();
  // The menu holds four actions: the text item, two separators and the encoding item.
  ASSERT_EQ(viewer->PopupMenu()->actions().size(), 4);
  EXPECT_EQ(viewer->PopupMenu()->actions()[0], text);
  EXPECT_TRUE(viewer->PopupMenu()->actions()[1]->isSeparator());
  EXPECT_TRUE(viewer->PopupMenu()->actions()[2]->isSeparator());
  EXPECT_EQ(viewer->PopupMenu()->actions()[3], encoding);
  EXPECT_EQ(text->text(), QStringLiteral("Text in Suchleiste links übertragen"));
  EXPECT_TRUE(text->isVisible());
  EXPECT_TRUE(encoding->isVisible());  // all five commands by default
  EXPECT_FALSE(text->isEnabled());
  EXPECT_TRUE(encoding->isEnabled());
  viewer->SelectAll();
  EXPECT_TRUE(text->isEnabled());
  viewer->SelectNone();
  EXPECT_FALSE(text->isEnabled());
  // Without vpCmdEncMenu the encoding item hides, while the text item stays visible with this set
  // and hides when only vpCmdSelectAll is left.
  viewer->SetTextPopupCommands(
      TKvPopupCommands(vpCmdCopy | vpCmdCopyHex | vpCmdSelectLine | vpCmdSelectAll));
  EXPECT_TRUE(text->isVisible());
  EXPECT_FALSE(encoding->isVisible());
  viewer->SetTextPopupCommands(TKvPopupCommands(vpCmdSelectAll));
  EXPECT_FALSE(text->isVisible());
  // A selection by mouse enables it too; an empty file disables both.
  viewer->SetTextPopupCommands(TKvPopupCommands(vpCmdCopy | vpCmdEncMenu));
  // Clicks into the viewer, then Ctrl+A selects all with the key.
  QTest::mouseClick(viewer, Qt::LeftButton, {}, QPoint(3, 5));
  QTest::keyClick(viewer, Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(text->isEnabled());
  QFile empty(folder.hostPath("empty.txt"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  viewer->OpenFile(folder.windowsPath("empty.txt"));
  EXPECT_FALSE(text->isEnabled());
  EXPECT_FALSE(encoding->isEnabled());
  // The right button opens the menu where it was pressed.
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(20, 20),
                         viewer->mapToGlobal(QPoint(20, 20)));
  QApplication::sendEvent(viewer, &menu);
  EXPECT_TRUE(viewer->PopupMenu()->isVisible());
  viewer->PopupMenu()->close();
}

// In a Unicode mode the item hands the selected text, characters 0 as blanks, to the search
// field; in the one-byte mode it does nothing.
TEST_F(ViewerKeys, TextToTheSearchFieldOnlyInTheUnicodeMode) {
  // Five characters, a zero character, then "Welt", stored as raw UTF-16 bytes.
  const QString wide = QStringLiteral(u"Grü\u00DFe") + QChar(0) + QStringLiteral("Welt");
  QByteArray bytes(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
  open(bytes, true, vbmodeUnicode);
  QSignalSpy handed(viewer, &TKvBinHex::SearchFieldText);
  viewer->SelectAll();
  viewer->TextToSearchFieldItem()->trigger();
  ASSERT_EQ(handed.count(), 1);
  EXPECT_EQ(handed[0][0].toString(), QStringLiteral(u"Grüße Welt"));
  // In the one-byte mode the trigger emits nothing, so the count stays 1.
  viewer->SetMode(vbmodeText);
  viewer->SelectAll();
  viewer->TextToSearchFieldItem()->trigger();
  EXPECT_EQ(handed.count(), 1);
}

// One row of the table: file bytes, mode, the UTF-8 kind flag, the selection (length 0 selects
// nothing), the key pressed with Ctrl, and the clipboard text expected.
struct CopyCase {
  const char* name;
  QByteArray bytes;
  TKvBinHexMode mode;
  bool utf8Kind;
  int64_t start, length;  // length 0: nothing selected
  int key;
  QString clipboard;
};

class ViewerCopyTable : public ViewerKeys, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(ViewerCopyTable, PutsTheSelectedTextOnTheClipboard) {
  const CopyCase& c = GetParam();
  open(c.bytes, true, c.mode);
  searchModuleState().CurrentKindUtf8 = c.utf8Kind;
  // The clipboard is preset, so a copy that does nothing leaves this text in place.
  QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
  viewer->SetSelection(c.start, c.length, false, false);
  QTest::keyClick(viewer, Qt::Key(c.key), Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboard);
  EXPECT_TRUE(dialogs.shown().isEmpty());
}

// The raw bytes of the string's UTF-16 units, in memory order, as the files of the Unicode cases
// use them.
QByteArray utf16(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, ViewerCopyTable,
    ::testing::Values(CopyCase{"AnsiBytesWithZeros",
                               QByteArray("ab\0c\xE4"
                                          "d\r\nx",
                                          9),
                               vbmodeText, false, 0, 6, Qt::Key_C, QStringLiteral(u"ab c\u00E4d")},
                      CopyCase{"CtrlInsert", "eins zwei", vbmodeText, false, 5, 4, Qt::Key_Insert,
                               QStringLiteral("zwei")},
                      CopyCase{"NothingSelectedLeavesTheClipboard", "eins zwei", vbmodeText, false,
                               0, 0, Qt::Key_C, QStringLiteral("vorher")},
                      CopyCase{"Utf8KindIsDecoded",
                               QByteArray("Stra\xC3\x9F"
                                          "e\0\xC3\xA4",
                                          10),
                               vbmodeText, true, 0, 10, Qt::Key_C, QStringLiteral(u"Straße ä")},
                      CopyCase{"Utf8KindInTheUnicodeMode",
                               "\xFF\xFE\xC3\xBC"
                               "ber",
                               vbmodeUnicode, true, 2, 4, Qt::Key_C, QStringLiteral(u"übe")},
                      CopyCase{"UnicodeWithZeros", utf16(QStringLiteral(u"Grüße") + QChar(0) + "!"),
                               vbmodeUnicode, false, 0, 14, Qt::Key_C, QStringLiteral(u"Grüße !")},
                      CopyCase{"UnicodeOddLengthRoundsDown", utf16(QStringLiteral(u"Maß")),
                               vbmodeUnicode, false, 2, 3, Qt::Key_C, QStringLiteral(u"a")}),
    [](const auto& info) { return std::string(info.param.name); });

// A copy takes at most 16 MiB of the selection.
TEST_F(ViewerKeys, CopyStopsAtSixteenMebibytes) {
  // 16 MiB plus 4096 bytes; 'A' marks the first byte and 'Z' the last byte inside the limit, so
  // the copy's last character shows it stopped exactly at 16 MiB.
  QByteArray bytes(16 * 1024 * 1024 + 4096, 'q');
  bytes[0] = 'A';
  bytes[16 * 1024 * 1024 - 1] = 'Z';
  open(bytes, true);
  viewer->SelectAll();
  ASSERT_EQ(viewer->SelLength(), bytes.size());
  QTest::keyClick(viewer, Qt::Key_C, Qt::ControlModifier);
  const QString copied = QGuiApplication::clipboard()->text();
  ASSERT_EQ(copied.size(), 16 * 1024 * 1024);
  EXPECT_EQ(copied.front(), QChar(u'A'));
  EXPECT_EQ(copied.back(), QChar(u'Z'));
}

}  // namespace
