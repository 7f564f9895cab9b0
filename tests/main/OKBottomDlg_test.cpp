// The new-database dialog as it shows: a name filled in before (a re-index fills the selected
// database's) has the caret behind it and nothing selected, so typing adds to it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "platform/classlib/Dialogs.h"
#include "platform/classlib/MessageBoxes.h"
#include "tests/support/ProgramWindows.h"

namespace {

TEST(NewDatabaseDialog, ThePrefilledNameIsNotSelectedOnceTheDialogShows) {
  testing_support::ProgramWindows windows;
  windows.create();
  platform::DialogScript dialogs;
  TOKBottomDlg& dialog = *windows.dialog;
  dialog.Edit1->setText(QStringLiteral("Akten"));
  bool looked = false;
  // Inside the dialog's own loop, as the build driver shows it.
  QTimer::singleShot(200, &dialog, [&] {
    looked = true;
    EXPECT_TRUE(dialog.Edit1->hasFocus());
    EXPECT_FALSE(dialog.Edit1->hasSelectedText()) << dialog.Edit1->selectedText().toStdString();
    EXPECT_EQ(dialog.Edit1->cursorPosition(), 5);
    QTest::keyClicks(dialog.Edit1, QStringLiteral("2026"));
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("Akten2026"));
    dialog.reject();
  });
  EXPECT_EQ(platform::ShowModal(dialog), platform::mrCancel);
  EXPECT_TRUE(looked);
}

}  // namespace
