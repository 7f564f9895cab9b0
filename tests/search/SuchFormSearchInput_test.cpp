// The search field of the real search window on the offscreen platform: typing and pasting,
// the phrase pair, the "#" file names on mapped test drives, the history list, Enter.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/DesignControls.h"
#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "platform/classlib/Dialogs.h"
#include "platform/files/DriveMap.h"
#include "platform/processes/Shell.h"
#include "search/SuchForm.h"
#include "tests/support/HostFileWriting.h"

namespace {

using testing_support::writeBytes;

// D: and E: are folders of the test; the program's base folder lies on E:.
class SearchField : public ::testing::Test {
 protected:
  // Points VARNIK_DRIVE_MAP at a file inside the temporary folder before any drive entry is set,
  // then maps D: and E: to folders of the same names there. E/Varnik/Datenbank is created so the
  // base folder "E:\Varnik\" set below exists on the host.
  void SetUp() override {
    // Keeps the value from before the test so TearDown can put it back for later tests.
    savedMap_ = qgetenv("VARNIK_DRIVE_MAP");
    qputenv("VARNIK_DRIVE_MAP", (dir_.path() + "/Laufwerke.txt").toUtf8());
    for (char letter : {'D', 'E'}) {
      QDir(dir_.path()).mkpath(QString(QChar(letter)));
      platform::DriveMap::setEntry({QChar(letter), dir_.path() + "/" + QChar(letter), {}});
    }
    QDir(dir_.path()).mkpath("E/Varnik/Datenbank");
    // Both module states are shared globals, so they are reset here to keep one test's flags from
    // reaching the next. BaseFolder and HintColorText are set only after the reset and before the
    // form is built.
    mainModuleState() = MainModuleState();
    searchModuleState() = SearchModuleState();
    mainModuleState().BaseFolder = "E:\\Varnik\\";
    mainModuleState().HintColorText = "clRed";
    // Each test starts from a window that has been opened and painted once, so the field's state
    // after the first paint is the starting point.
    form = std::make_unique<TSuchForm>();
    form->open();
    form->FormPaint();
  }
  void TearDown() override {
    // The form is destroyed while the test's drive map is still in force, and only then is the old
    // variable restored.
    form.reset();
    qputenv("VARNIK_DRIVE_MAP", savedMap_);
  }
  // Turns a relative path into its host path. For example, host("D/Daten/brief.txt") is the file
  // behind "D:\Daten\brief.txt", because D: maps to dir_/D.
  QString host(const QString& relative) const { return dir_.path() + "/" + relative; }

  QTemporaryDir dir_;
  QByteArray savedMap_;
  // Scripted answers are queued with answer(), and shown() lists every dialog that appeared, in
  // order.
  platform::DialogScript dialogs;
  std::unique_ptr<TSuchForm> form;
};

// A blank in the text ticks the phrase box and unticks the "Oder" box, and the label echoes the
// text after "Suchtext: ".
TEST_F(SearchField, TypingAPhraseAndBack) {
  form->TntEdit2->setFocus();
  QTest::keyClicks(form->TntEdit2, "Haus Boot");
  EXPECT_EQ(form->TntEdit2->text(), "Haus Boot");
  EXPECT_TRUE(form->PhraseCheckBox->isChecked());
  EXPECT_FALSE(form->OderCheckBox->isChecked());
  EXPECT_EQ(form->TntLabel1->text(), "Suchtext: Haus Boot");
  // The cursor starts at 9, the end of "Haus Boot". Four Left presses bring it to 5, just after
  // the blank, so Backspace removes the blank and the boxes swap back.
  for (int i = 0; i < 4; ++i) QTest::keyClick(form->TntEdit2, Qt::Key_Left);
  QTest::keyClick(form->TntEdit2, Qt::Key_Backspace);
  EXPECT_EQ(form->TntEdit2->text(), "HausBoot");
  EXPECT_FALSE(form->PhraseCheckBox->isChecked());
  EXPECT_TRUE(form->OderCheckBox->isChecked());
  // The hidden pair always holds opposite states, whichever box is set.
  form->PhraseCheckBox->setChecked(true);
  EXPECT_FALSE(form->OderCheckBox->isChecked());
  form->OderCheckBox->setChecked(true);
  EXPECT_FALSE(form->PhraseCheckBox->isChecked());
}

// One pasted text and what the field must hold after its tidying; name becomes the test name.
struct PasteCase {
  const char* name;
  QString pasted;
  QString field;
};
class PastedText : public SearchField, public ::testing::WithParamInterface<PasteCase> {};
// setText runs the same change handling as typing. The tidying must happen without any dialog.
TEST_P(PastedText, IsTidiedThroughTheRealField) {
  form->TntEdit2->setText(GetParam().pasted);
  EXPECT_EQ(form->TntEdit2->text(), GetParam().field);
  EXPECT_TRUE(dialogs.shown().isEmpty());
}
// "Haus/" loses its trailing slash, but "a/b/" is kept whole. "<b>Haus</b>" leaves only "b", and
// leading blanks are dropped.
INSTANTIATE_TEST_SUITE_P(Table, PastedText,
                         ::testing::Values(PasteCase{"Bold", "<b>Haus</b>", "b"},
                                           PasteCase{"ClosingTag", "Haus</b>", "Haus"},
                                           PasteCase{"EndOfTag", "/><Haus", "Haus"},
                                           PasteCase{"Slash", "Haus/", "Haus"},
                                           PasteCase{"InnerSlash", "a/b/", "a/b/"},
                                           PasteCase{"LeadingBlanks", "   Haus", "Haus"}),
                         [](const auto& info) { return std::string(info.param.name); });

// With text, the OK and internet buttons are enabled and green. A text of only blanks is emptied,
// which disables both buttons and the history list, greys the list to clScrollBar and turns OK's
// font red.
TEST_F(SearchField, OnlyBlanksLeaveNothingToSearch) {
  form->TntEdit2->setText("Haus");
  EXPECT_TRUE(form->OKBtn->isEnabled());
  EXPECT_EQ(design::fontColor(form->OKBtn), platform::clGreen);
  EXPECT_EQ(design::fontColor(form->SuchImInternetBtn), platform::clGreen);
  EXPECT_TRUE(form->TntComboBox1->isEnabled());
  form->TntEdit2->setText("    ");
  EXPECT_EQ(form->TntEdit2->text(), "");
  EXPECT_EQ(form->TntLabel1->text(), "Es wurde kein Text eingegeben!");
  EXPECT_FALSE(form->OKBtn->isEnabled());
  EXPECT_FALSE(form->SuchImInternetBtn->isEnabled());
  EXPECT_FALSE(form->TntListBox1->isEnabled());
  EXPECT_EQ(design::color(form->TntListBox1), platform::clScrollBar);
  EXPECT_EQ(design::fontColor(form->OKBtn), platform::clRed);
  // "X" empties the field the same way.
  form->TntEdit2->setText("Haus");
  form->Button1->click();
  EXPECT_EQ(form->TntEdit2->text(), "");
  EXPECT_EQ(form->TntLabel1->text(), "Es wurde kein Text eingegeben!");
}

// 1 << 20 is 1,048,576 characters, so the tidying has to handle a line of a megabyte. The trailing
// tag goes and OK stays enabled, while a megabyte made only of '<' leaves nothing.
TEST_F(SearchField, AMegabyteInOneLine) {
  form->TntEdit2->setText(QString(1 << 20, u'a') + "</b>");
  EXPECT_FALSE(form->TntEdit2->text().contains(u'<'));
  EXPECT_TRUE(form->OKBtn->isEnabled());
  form->TntEdit2->setText(QString(1 << 20, u'<'));
  EXPECT_EQ(form->TntEdit2->text(), "");
}

// A text starting with "#" names a file. Found on D:, it raises a Yes/No confirmation, and Yes
// opens the host path through the shell, empties the field, sets SearchTextFileOpened and keeps
// the window open.
TEST_F(SearchField, FileOnTheNamedDriveOpenedWithYes) {
  writeBytes(host("D/Daten/brief.txt"), "x");
  platform::ShellRecorder shell;
  dialogs.answer(platform::mrYes);
  form->TntEdit2->setText("#D:\\Daten\\brief.txt");
  ASSERT_EQ(dialogs.shown().size(), 1);
  EXPECT_EQ(dialogs.shown()[0].kind, platform::DialogKind::Confirmation);
  EXPECT_EQ(dialogs.shown()[0].buttons, unsigned(platform::mbYes | platform::mbNo));
  EXPECT_EQ(form->TntEdit2->text(), "");
  EXPECT_TRUE(form->SearchTextFileOpened);
  ASSERT_EQ(shell.starts().size(), 1);
  EXPECT_EQ(shell.starts()[0].argv.value(1), host("D/Daten/brief.txt"));
  EXPECT_TRUE(form->isVisible());
  // The next change clears the flag.
  form->TntEdit2->setText("Haus");
  EXPECT_FALSE(form->SearchTextFileOpened);
}

// "C:\Daten\brief.txt" is not on C: but is found on D:. Answering No leaves the D: path without
// the "#" in the field as ordinary search text, with OK enabled.
TEST_F(SearchField, FileOnlyOnDAnsweredNo) {
  writeBytes(host("D/Daten/brief.txt"), "x");
  dialogs.answer(platform::mrNo);
  form->TntEdit2->setText("#C:\\Daten\\brief.txt");
  ASSERT_EQ(dialogs.shown().size(), 1);
  EXPECT_EQ(form->TntEdit2->text(), "D:\\Daten\\brief.txt");
  EXPECT_FALSE(form->SearchTextFileOpened);
  EXPECT_TRUE(form->OKBtn->isEnabled());
}

// A file without an extension first gets an "Info" message, answered Ok, and then the
// confirmation, answered No. The field keeps the name without "#".
TEST_F(SearchField, FileWithoutExtension) {
  writeBytes(host("E/Daten/brief"), "x");
  dialogs.answer(platform::mrOk);
  dialogs.answer(platform::mrNo);
  form->TntEdit2->setText("#E:\\Daten\\brief");
  ASSERT_EQ(dialogs.shown().size(), 2);
  EXPECT_EQ(dialogs.shown()[0].caption, "Info");
  EXPECT_EQ(dialogs.shown()[0].kind, platform::DialogKind::Information);
  EXPECT_TRUE(dialogs.shown()[0].text.startsWith("E:\\Daten\\brief\r\n hat keine Dateiendung."));
  EXPECT_EQ(dialogs.shown()[1].kind, platform::DialogKind::Confirmation);
  EXPECT_EQ(form->TntEdit2->text(), "E:\\Daten\\brief");
}

// When the file is found nowhere, the message names the path under the base folder:
// "C:\nirgends\x.txt" becomes "E:\Varnik\nirgends\x.txt". The window then closes with mrCancel,
// SearchPending is cleared and the field keeps its "#" text.
TEST_F(SearchField, FileFoundNowhereClosesTheWindowWithCancel) {
  mainModuleState().SearchPending = true;
  form->TntEdit2->setText("#C:\\nirgends\\x.txt");
  ASSERT_EQ(dialogs.shown().size(), 1);
  EXPECT_EQ(dialogs.shown()[0].caption, "Info");
  EXPECT_EQ(dialogs.shown()[0].text, "E:\\Varnik\\nirgends\\x.txt\r\nwurde nicht gefunden.");
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), platform::mrCancel);
  EXPECT_FALSE(mainModuleState().SearchPending);
  EXPECT_EQ(form->TntEdit2->text(), "#C:\\nirgends\\x.txt");
}

// The name is looked up on D: and put back in the field with its characters unchanged.
TEST_F(SearchField, FileNameOutsideTheAnsiCodePage) {
  writeBytes(host(u"D/Daten/\u0416\u20AC.txt"_qs), "x");
  dialogs.answer(platform::mrNo);
  form->TntEdit2->setText(u"#C:\\Daten\\\u0416\u20AC.txt"_qs);
  EXPECT_EQ(form->TntEdit2->text(), u"D:\\Daten\\\u0416\u20AC.txt"_qs);
}

// With an empty list, TntEdit2Click shows nothing. With items, a mouse click opens the list 155
// pixels high and as wide as Panel2, a second click closes it, and a key press closes it as well.
TEST_F(SearchField, HistoryListOpensAndCloses) {
  form->TntEdit2Click();
  EXPECT_FALSE(form->TntListBox2->isVisible());  // nothing to show
  form->TntListBox2->addItems({"Haus", "Boot"});
  QTest::mouseClick(form->TntEdit2, Qt::LeftButton);
  EXPECT_TRUE(form->TntListBox2->isVisible());
  EXPECT_EQ(form->TntListBox2->height(), 155);
  EXPECT_EQ(form->TntListBox2->width(), form->Panel2->width());
  QTest::mouseClick(form->TntEdit2, Qt::LeftButton);
  EXPECT_FALSE(form->TntListBox2->isVisible());
  // A key in the field closes it.
  form->TntEdit2Click();
  QTest::keyClick(form->TntEdit2, Qt::Key_A);
  EXPECT_FALSE(form->TntListBox2->isVisible());
}

// Clicking item 1 copies "Boot am See" into the field, and its blanks tick the phrase box. The
// list closes and the cursor sits at 11, the text's length, with nothing selected.
TEST_F(SearchField, ClickOnAHistoryEntryMakesItTheText) {
  form->TntListBox2->addItems({"Haus", "Boot am See"});
  form->TntEdit2Click();
  QListWidgetItem* item = form->TntListBox2->item(1);
  QTest::mouseClick(form->TntListBox2->viewport(), Qt::LeftButton, {},
                    form->TntListBox2->visualItemRect(item).center());
  EXPECT_EQ(form->TntEdit2->text(), "Boot am See");
  EXPECT_TRUE(form->PhraseCheckBox->isChecked());
  EXPECT_FALSE(form->TntListBox2->isVisible());
  EXPECT_EQ(form->TntEdit2->cursorPosition(), 11);
  EXPECT_FALSE(form->TntEdit2->hasSelectedText());
}

// Return in the field acts as the search button: the window hides with mrOk.
TEST_F(SearchField, EnterPressesLokaleSuche) {
  form->TntEdit2->setText("Haus");
  QTest::keyClick(form->TntEdit2, Qt::Key_Return);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), platform::mrOk);
}

// When a button has the focus, Return presses that button rather than the search button.
TEST_F(SearchField, EnterOnTheFocusedButtonPressesIt) {
  form->TntEdit2->setText("Haus");
  form->CancelBtn->setFocus();
  QTest::keyClick(form->CancelBtn, Qt::Key_Return);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), platform::mrCancel);
}

// With an empty field, neither Return nor the keypad Enter closes the window or shows a dialog.
TEST_F(SearchField, EnterWithoutTextDoesNothing) {
  QTest::keyClick(form->TntEdit2, Qt::Key_Return);
  EXPECT_TRUE(form->isVisible());
  QTest::keyClick(form->TntEdit2, Qt::Key_Enter);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(dialogs.shown().isEmpty());
}

}  // namespace
