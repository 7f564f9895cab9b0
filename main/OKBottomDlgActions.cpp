// The behaviour of the new-database dialog: the name filter, the NTFS test of the folder, the
// folder choice (browser or pasted path), the question about an existing drive list, and the
// checks of OK.
#include <QClipboard>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>

#include "app/MainModuleState.h"
#include "engine/DatabaseFiles.h"
#include "main/HinweisForm.h"
#include "main/MainForm.h"
#include "main/NewDatabaseDialogLogic.h"
#include "main/OKBottomDlg.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/FolderBrowser.h"
#include "platform/classlib/GuardedEvents.h"
#include "platform/classlib/MessageBoxes.h"
#include "platform/files/WinFiles.h"
#include "platform/ntfs/Volumes.h"

using namespace newdatabasedialog;

namespace {

// Waits only when the main form exists; without it the call returns at once, so callers must not
// rely on the pause having happened.
void pause(int milliseconds) {
  if (MainForm_QX_PDF) MainForm_QX_PDF->pauseFor(milliseconds);
}

void information(const QString& text) {
  platform::MessageDlg(text, platform::DialogKind::Information, platform::mbOK);
}

// The drive list that the build will read.
QString driveListOf(QChar letter) {
  // The list path depends on the base folder, the control folder and the control mode as well as
  // the letter, so the same letter can name different files under different settings.
  const MainModuleState& state = mainModuleState();
  return databasefiles::driveFileListToRead(state.BaseFolder, state.ControlFolder,
                                            state.ControlMode, letter);
}

}  // namespace

// Clicks, keys and the right button in the folder field.
class TOKBottomDlg::FolderFieldFilter : public QObject {
 public:
  // Parented to the dialog, so the dialog deletes the filter with itself; the reference is valid
  // for the filter's whole life.
  explicit FolderFieldFilter(TOKBottomDlg& dialog) : QObject(&dialog), dialog_(dialog) {}
  // Returning true swallows the event: the folder field never takes typed text or clicks itself. A
  // right press opens the paste menu at the cursor, a left press or any key opens the folder
  // browser, and all other events (paint, focus, release) pass on.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::RightButton) {
        dialog_.Edit2MouseDown(mouse->globalPosition().toPoint());
        return true;
      }
      if (mouse->button() == Qt::LeftButton) {
        dialog_.OrdnerwaehlenButtonClick();
        return true;
      }
    }
    if (event->type() == QEvent::KeyPress) {
      dialog_.OrdnerwaehlenButtonClick();
      return true;
    }
    return false;
  }

 private:
  TOKBottomDlg& dialog_;
};

// Every handler runs through platform::guarded. The filter on Edit2 makes the browser and the
// paste menu the only ways the folder text changes from the user's side, so each change goes
// through Edit2Change's NTFS test.
void TOKBottomDlg::connectBehaviour() {
  connect(Edit1, &QLineEdit::textChanged, this,
          [this] { platform::guarded([&] { Edit1Change(); }); });
  connect(Edit2, &QLineEdit::textChanged, this,
          [this] { platform::guarded([&] { Edit2Change(); }); });
  connect(OrdnerwaehlenButton, &QPushButton::clicked, this,
          [this] { platform::guarded([&] { OrdnerwaehlenButtonClick(); }); });
  connect(PfadausZwischenablageeinfgen1, &QAction::triggered, this,
          [this] { platform::guarded([&] { PfadausZwischenablageeinfgen1Click(); }); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { platform::guarded([&] { OKBtnClick(); }); });
  Edit2->installEventFilter(new FolderFieldFilter(*this));
}

void TOKBottomDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // FormShow: the name field has the focus.
  Edit1->setFocus();
}

void TOKBottomDlg::setVisible(bool visible) {
  QDialog::setVisible(visible);
  // FormPaint: nothing selected, so typing adds to a prefilled name. Qt's dialog selects the
  // focused field's text as it shows, after showEvent, so this comes once it has shown.
  if (visible) Edit1->deselect();
}

// setText fires textChanged again and so re-enters this method. On that second pass the text is
// already filtered, nothing is removed and the text equals the result, which ends the recursion.
// The check before setText keeps an unchanged name from re-firing the signal at all.
void TOKBottomDlg::Edit1Change() {
  bool removed = false;
  const QString result = filterDatabaseName(Edit1->text(), &removed);
  if (removed) platform::ShowMessage(invalidNameMessage());
  if (result != Edit1->text()) Edit1->setText(result);
}

// A null letter skips the test, so a folder text without a drive letter is never cleared here.
// When the volume query fails the name is emptied, and the drive then counts as not NTFS. Only the
// first 32 characters of the file system name are searched. Clearing Edit2 fires textChanged and
// re-enters this method with the empty text.
void TOKBottomDlg::Edit2Change() {
  const QChar letter = folderDriveLetter(Edit2->text());
  if (letter.isNull()) return;
  QString fileSystem;
  if (!platform::GetVolumeInformationA(QString(letter) + QStringLiteral(":\\"), &fileSystem))
    fileSystem.clear();
  if (fileSystem.left(32).contains(QStringLiteral("NTFS"))) return;
  information(notNtfsMessage(letter));
  Edit2->clear();
}

void TOKBottomDlg::OrdnerwaehlenButtonClick() {
  NewDatabaseDialogState& state = newDatabaseDialogState();
  if (state.LastBrowseFolder.isEmpty()) state.LastBrowseFolder = QStringLiteral("desktop");
  const QString chosen = platform::BrowseForFolder(
      this, QStringLiteral("Ordner zum Scannen wählen"), state.LastBrowseFolder);
  if (chosen.isEmpty()) return;
  Edit2->setText(chosen);
  if (Edit2->text().toUpper().contains(QStringLiteral("C:\\")) &&
      !mainModuleState().RunningAsAdmin && !state.AdminHintShown) {
    information(adminHintMessage());
    state.AdminHintShown = true;
  }
  // The default is to rebuild the drive list. Only when a list for the chosen drive already exists
  // and the user declines is it kept: Image1 then shows the kept state and the dialog pauses 2 s.
  // chosen[0] is the drive letter of the chosen path.
  state.RebuildDriveFileList = true;
  Image1->hide();
  if (platform::FileExists(driveListOf(chosen[0])) && !askToRebuildList(chosen[0])) {
    Image1->show();
    state.RebuildDriveFileList = false;
    pause(2000);
  }
}

// The menu opens 10 pixels right of and below the click, so it does not cover the point clicked.
void TOKBottomDlg::Edit2MouseDown(const QPoint& globalPosition) {
  DateingabePopupMenu1->popup(globalPosition + QPoint(10, 10));
}

// Everything from the first NUL character on is cut off. The pasted text becomes the browser's
// starting folder, passes the NTFS test through setText, and then the browser opens anyway.
// Cancelling it leaves the pasted path in the field; choosing a folder replaces it.
void TOKBottomDlg::PfadausZwischenablageeinfgen1Click() {
  QString text = QGuiApplication::clipboard()->text();
  const qsizetype nul = text.indexOf(QChar(0));
  if (nul >= 0) text.truncate(nul);
  newDatabaseDialogState().LastBrowseFolder = text;
  Edit2->setText(text);
  OrdnerwaehlenButtonClick();
}

// When the list's write time cannot be read, ListTimeText keeps its earlier value, so the question
// may show the time of a list read before. The memo is emptied before it is filled. Only an OK
// answer means "rebuild"; every other modal result keeps the list. The 1 s pause follows the
// dialog in either case.
bool TOKBottomDlg::askToRebuildList(QChar letter) {
  NewDatabaseDialogState& state = newDatabaseDialogState();
  const QDateTime written = platform::FileLastWriteTime(driveListOf(letter));
  if (written.isValid()) {
    state.ListTimeText = listTimeText(written.toLocalTime(), QLocale::system());
  }
  HinweisForm->Memo1->clear();
  HinweisForm->Memo1->setPlainText(listQuestionText(letter, state.ListTimeText));
  const int answer = platform::ShowModal(*HinweisForm);
  pause(1000);
  return answer == platform::mrOk;
}

// Starts as OK; any refusal turns it into Cancel. The existing names come from the main form's
// ListBox1 and stay empty when there is no main form.
void TOKBottomDlg::OKBtnClick() {
  int result = platform::mrOk;
  NewDatabaseFields fields{Edit1->text(), Edit2->text(), Edit3->text(),
                           mainModuleState().ReindexMode};
  QStringList existing;
  if (MainForm_QX_PDF)
    for (int i = 0; i < MainForm_QX_PDF->ListBox1->count(); ++i)
      existing.append(MainForm_QX_PDF->ListBox1->item(i)->text());
  const QStringList refusals = okButtonRefusals(
      fields, [](const QString& folder) { return platform::DirectoryExists(folder); }, existing);
  // Every refusal is shown in turn, not just the first.
  for (const QString& refusal : refusals) {
    information(refusal);
    result = platform::mrCancel;
  }
  // The taken name is recognised only when it is the last refusal, and never in reindex mode. Only
  // then is the name not stored; with other refusals the name is still stored, although the dialog
  // ends with Cancel.
  const bool nameTaken =
      !fields.reindexMode && !refusals.isEmpty() && refusals.last() == nameTakenMessage();
  if (!nameTaken) {
    // In reindex mode the drive list question is asked again from the folder field's first
    // character, with a 1 s pause when the list is kept.
    if (fields.reindexMode) {
      NewDatabaseDialogState& state = newDatabaseDialogState();
      state.RebuildDriveFileList = true;
      Image1->hide();
      const QChar letter = firstCharacter(Edit2->text());
      if (platform::FileExists(driveListOf(letter)) && !askToRebuildList(letter)) {
        Image1->show();
        state.RebuildDriveFileList = false;
        pause(1000);
      }
    }
    mainModuleState().SelectedDatabaseName = Edit1->text();
  }
  done(result);
}
