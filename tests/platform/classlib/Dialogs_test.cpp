/*
 * Tests the dialog layer, mostly through DialogScript objects: each one queues answers or computes
 * them and records every box shown while it is the newest one alive. MessageDlg, MessageBoxW and
 * ShowMessage all report the box as a ShownDialog with its caption, text, kind and button set, so
 * the tests can check what would be shown without a person. Without a script, on the offscreen
 * platform the boxes return at once with a fallback answer. createMessageBox is checked on the
 * real QMessageBox it builds: German button texts, default and escape buttons, icon and plain-text
 * format. Colour dialogs go through the same script with their own queue and record.
 */
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/MessageBoxes.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QColorDialog>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <ostream>

#include "platform/classlib/ClassLib.h"
#include "tests/support/ShownText.h"

using namespace platform;

// Queued answers are used in the order they were queued; once the queue is empty a fallback
// answers.
TEST(DialogScript, AnswersInOrderThenByDefault) {
  DialogScript script;
  script.answer(mrNo);
  script.answer(mrCancel);
  EXPECT_EQ(MessageDlg("Erste?", DialogKind::Confirmation, mbYes | mbNo), mrNo);
  EXPECT_EQ(MessageDlg("Zweite?", DialogKind::Confirmation, mbYes | mbNo | mbCancel), mrCancel);
  // An empty script takes OK where offered, else Yes.
  EXPECT_EQ(MessageDlg("Dritte?", DialogKind::Confirmation, mbYes | mbNo), mrYes);
  EXPECT_EQ(MessageDlg("Hinweis", DialogKind::Information, mbOK), mrOk);
  // After this the fallback for an empty queue is No, for boxes that offer it.
  script.setDefaultAnswer(mrNo);
  EXPECT_EQ(MessageDlg("Vierte?", DialogKind::Confirmation, mbYes | mbNo), mrNo);
  // texts() holds every box in order, whether its answer came from the queue or from the fallback.
  EXPECT_EQ(script.texts(), QStringList({"Erste?", "Zweite?", "Dritte?", "Hinweis", "Vierte?"}));
  script.clear();
  EXPECT_TRUE(script.shown().isEmpty());
}

// onShow computes each answer from the shown dialog instead of taking one from a queue.
TEST(DialogScript, ComputedAnswersAndNesting) {
  DialogScript outer;
  outer.onShow([](const ShownDialog& d) { return d.text.contains("?") ? mrYes : mrOk; });
  {
    DialogScript inner;  // the newest script answers while it lives
    inner.answer(mrNo);
    EXPECT_EQ(MessageDlg("Frage?", DialogKind::Confirmation, mbYes | mbNo), mrNo);
    // The inner script recorded the box, so the outer one did not.
    EXPECT_EQ(inner.shown().size(), 1);
  }
  // With the inner script gone the outer function answers again: the text holds "?", so it gives
  // mrYes, and this is the only box in outer's record.
  EXPECT_EQ(MessageDlg("Frage?", DialogKind::Confirmation, mbYes | mbNo), mrYes);
  EXPECT_EQ(outer.texts(), QStringList({"Frage?"}));
}

// A dialog kind and the caption MessageDlg should give it; Custom has no caption of its own and
// takes the application title.
struct KindCase {
  DialogKind kind;
  const char* caption;
};
void PrintTo(const KindCase& c, std::ostream* os) {
  *os << c.caption;
}
class MessageDlgCaptions : public ::testing::TestWithParam<KindCase> {};
TEST_P(MessageDlgCaptions, TakeTheKindsStandardCaption) {
  // The title is set before every case so the Custom case has a known caption.
  setApplicationTitle("Varnik-PDF");
  DialogScript script;
  MessageDlg("Text", GetParam().kind, mbOK);
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].caption, QString::fromUtf8(GetParam().caption));
  EXPECT_EQ(script.shown()[0].kind, GetParam().kind);
  EXPECT_EQ(script.shown()[0].buttons, unsigned(mbOK));
}
INSTANTIATE_TEST_SUITE_P(Kinds, MessageDlgCaptions,
                         ::testing::Values(KindCase{DialogKind::Warning, "Warnung"},
                                           KindCase{DialogKind::Error, "Fehler"},
                                           KindCase{DialogKind::Information, "Information"},
                                           KindCase{DialogKind::Confirmation, "Bestätigen"},
                                           KindCase{DialogKind::Custom, "Varnik-PDF"}));

// Win32 MessageBox flags together with the dialog kind and the button set MessageBoxW should
// translate them into.
struct BoxCase {
  unsigned flags;
  DialogKind kind;
  unsigned buttons;
};
void PrintTo(const BoxCase& c, std::ostream* os) {
  *os << "flags " << c.flags;
}
class MessageBoxFlags : public ::testing::TestWithParam<BoxCase> {};
TEST_P(MessageBoxFlags, GiveKindAndButtons) {
  DialogScript script;
  // MessageBoxW takes its caption from the argument, not from the application title.
  MessageBoxW(nullptr, "Text", "Viewer", GetParam().flags);
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].caption, "Viewer");
  EXPECT_EQ(script.shown()[0].kind, GetParam().kind);
  EXPECT_EQ(script.shown()[0].buttons, GetParam().buttons);
}
// With no icon flag the kind is Custom; each icon flag chooses one kind and each button flag one
// set of buttons.
INSTANTIATE_TEST_SUITE_P(
    Flags, MessageBoxFlags,
    ::testing::Values(BoxCase{MB_OK, DialogKind::Custom, mbOK},
                      BoxCase{MB_OK | MB_ICONERROR, DialogKind::Error, mbOK},
                      BoxCase{MB_YESNO | MB_ICONQUESTION, DialogKind::Confirmation, mbYes | mbNo},
                      BoxCase{MB_OKCANCEL | MB_ICONWARNING, DialogKind::Warning, mbOK | mbCancel},
                      BoxCase{MB_YESNOCANCEL | MB_ICONINFORMATION, DialogKind::Information,
                              mbYes | mbNo | mbCancel}));

// ShowMessage takes the application title as caption and offers OK only.
TEST(Dialogs, ShowMessageUsesTheApplicationTitle) {
  setApplicationTitle("Koridex");
  DialogScript script;
  ShowMessage("Fertig");
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].caption, "Koridex");
  EXPECT_EQ(script.shown()[0].buttons, unsigned(mbOK));
}

TEST(Dialogs, GermanButtonTexts) {
  EXPECT_EQ(buttonText(mbYes), "&Ja");
  EXPECT_EQ(buttonText(mbNo), "&Nein");
  EXPECT_EQ(buttonText(mbOK), "OK");
  EXPECT_EQ(buttonText(mbCancel), "Abbrechen");
}

// The zero-delay timer fires only once ShowModal's event loop is running, so done() ends that
// loop; the result passed to done() is returned as it is.
TEST(Dialogs, ShowModalGivesModalResults) {
  QDialog dialog;
  QTimer::singleShot(0, &dialog, [&] { dialog.done(mrOk); });
  EXPECT_EQ(ShowModal(dialog), mrOk);
  // reject(), as when the window is closed through its frame, gives mrCancel.
  QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });  // closed through the frame
  EXPECT_EQ(ShowModal(dialog), mrCancel);
}

// Nothing is scripted here: the offscreen platform answers Yes for Yes/No and OK for OK instead of
// waiting for a click.
TEST(Dialogs, UnscriptedBoxOnTheOffscreenPlatformNeverWaits) {
  ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
  EXPECT_EQ(MessageDlg("Niemand antwortet", DialogKind::Confirmation, mbYes | mbNo), mrYes);
  EXPECT_EQ(MessageBoxW(nullptr, "Niemand", "Viewer", MB_OK), mrOk);
}

// A button set, its expected texts with the default button's text first, and the text of the
// button Escape triggers.
struct BoxLayoutCase {
  unsigned buttons;
  QStringList texts;
  const char* escape;
};
void PrintTo(const BoxLayoutCase& c, std::ostream* os) {
  *os << "buttons " << c.buttons;
}
class UnscriptedBoxes : public ::testing::TestWithParam<BoxLayoutCase> {};
TEST_P(UnscriptedBoxes, HaveTheGermanButtonsInOrder) {
  // ShownDialog is filled as caption, text, kind and button set, as checked below.
  const auto box = createMessageBox(
      ShownDialog{"Varnik-PDF", "Wirklich?", DialogKind::Confirmation, GetParam().buttons},
      nullptr);
  EXPECT_EQ(box->windowTitle(), "Varnik-PDF");
  EXPECT_EQ(box->text(), "Wirklich?");
  EXPECT_EQ(box->icon(), QMessageBox::Question);
  QStringList texts;
  for (QAbstractButton* button : box->buttons()) texts.append(button->text());
  // Both lists are sorted because only the set of buttons is checked, not the order the box keeps
  // them in.
  texts.sort();
  QStringList expected = GetParam().texts;
  expected.sort();
  EXPECT_EQ(texts, expected);
  ASSERT_TRUE(box->escapeButton());
  EXPECT_EQ(box->escapeButton()->text(), GetParam().escape);
  ASSERT_TRUE(box->defaultButton());
  EXPECT_EQ(box->defaultButton()->text(), GetParam().texts.first());
}
// Escape takes Abbrechen when it is offered, otherwise Nein, and takes OK when OK is the only
// button.
INSTANTIATE_TEST_SUITE_P(
    Buttons, UnscriptedBoxes,
    ::testing::Values(BoxLayoutCase{mbOK, {"OK"}, "OK"},
                      BoxLayoutCase{mbYes | mbNo, {"&Ja", "&Nein"}, "&Nein"},
                      BoxLayoutCase{
                          mbYes | mbNo | mbCancel, {"&Ja", "&Nein", "Abbrechen"}, "Abbrechen"},
                      BoxLayoutCase{mbOK | mbCancel, {"OK", "Abbrechen"}, "Abbrechen"}));

TEST(Dialogs, ErrorBoxHasTheCriticalIcon) {
  const auto box =
      createMessageBox(ShownDialog{"Varnik-PDF", "x", DialogKind::Error, mbOK}, nullptr);
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  QAbstractButton* ok = box->buttons().value(0);
  ASSERT_TRUE(ok);
  // Each button carries a "modalResult" property holding the result it gives; here OK gives mrOk.
  EXPECT_EQ(ok->property("modalResult").toInt(), mrOk);
}

// Boxes name files ("... kann nicht geöffnet werden."): their text is never read as markup.
TEST(Dialogs, BoxShowsANameWithMarkupAsWritten) {
  // Each name from kMarkupNames would change the shown text if it were read as rich text, so the
  // check compares the text as the box shows it with what was passed in.
  for (const QString& name : testing_support::kMarkupNames) {
    const QString text = name + " kann nicht geöffnet werden.";
    const auto box =
        createMessageBox(ShownDialog{"Varnik-PDF", text, DialogKind::Warning, mbOK}, nullptr);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(testing_support::shownText(box.get()).toStdString(), text.toStdString());
  }
}

// answerColor queues a colour to choose or nullopt to cancel. ExecuteColorDialog returns true and
// sets the colour only for a chosen colour.
TEST(ColorDialogScript, ChosenColoursAndCancelsKeepTheLastChoice) {
  QColorDialog dialog;
  dialog.setCurrentColor(platform::toQColor(platform::clRed));
  DialogScript script;
  script.answerColor(platform::clLime);
  script.answerColor(std::nullopt);
  ASSERT_TRUE(ExecuteColorDialog(dialog));
  EXPECT_EQ(platform::fromQColor(dialog.currentColor()), platform::clLime);
  EXPECT_FALSE(ExecuteColorDialog(dialog));  // cancelled: the last choice stays
  EXPECT_EQ(platform::fromQColor(dialog.currentColor()), platform::clLime);
  EXPECT_FALSE(ExecuteColorDialog(dialog));  // nothing queued: cancelled
  // The record holds the colour current when each dialog opened: red at first, then lime twice,
  // because cancelling kept lime.
  EXPECT_EQ(script.colorDialogs(),
            QList<platform::TColor>({platform::clRed, platform::clLime, platform::clLime}));
  EXPECT_TRUE(script.shown().isEmpty());  // no message box was involved
}

// Nothing is scripted here: on the offscreen platform the dialog cancels and blue stays.
TEST(ColorDialogScript, UnscriptedOnTheOffscreenPlatformCancels) {
  QColorDialog dialog;
  dialog.setCurrentColor(Qt::blue);
  EXPECT_FALSE(ExecuteColorDialog(dialog));
  EXPECT_EQ(dialog.currentColor(), QColor(Qt::blue));
}
