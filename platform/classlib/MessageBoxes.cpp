/*
 * Supplies the presenter that showDialog uses when no script is active. showMessageBox builds a
 * QMessageBox through createMessageBox, runs it modally, and reads the modal result stored on the
 * clicked button. installMessageBoxes has to run before unscripted dialogs can open real boxes.
 * ShowModal maps a form's result to a modal result. ExecuteColorDialog lets scriptedColorDialog
 * answer before it opens the real colour dialog.
 */
#include "platform/classlib/MessageBoxes.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

namespace platform {

namespace {

QMessageBox::Icon iconOf(DialogKind kind) {
  switch (kind) {
    case DialogKind::Warning:
      return QMessageBox::Warning;
    case DialogKind::Error:
      return QMessageBox::Critical;
    case DialogKind::Information:
      return QMessageBox::Information;
    case DialogKind::Confirmation:
      return QMessageBox::Question;
    case DialogKind::Custom:
      return QMessageBox::NoIcon;
  }
  return QMessageBox::NoIcon;
}

// Retry and Ignore fall through to ActionRole, and Abort shares RejectRole with Cancel.
QMessageBox::ButtonRole roleOf(DialogButton button) {
  switch (button) {
    case mbYes:
      return QMessageBox::YesRole;
    case mbNo:
      return QMessageBox::NoRole;
    case mbOK:
      return QMessageBox::AcceptRole;
    case mbCancel:
    case mbAbort:
      return QMessageBox::RejectRole;
    default:
      return QMessageBox::ActionRole;
  }
}

int showMessageBox(const ShownDialog& dialog, QWidget* owner) {
  // Widgets need a QApplication, so with only a core application the box is cancelled.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return mrCancel;
  const std::unique_ptr<QMessageBox> box = createMessageBox(dialog, owner);
  box->exec();
  // A box closed without a click, or by a button lacking the property, gives mrCancel.
  if (QAbstractButton* clicked = box->clickedButton()) {
    const QVariant result = clicked->property("modalResult");
    if (result.isValid()) return result.toInt();
  }
  return mrCancel;
}

}  // namespace

std::unique_ptr<QMessageBox> createMessageBox(const ShownDialog& dialog, QWidget* owner) {
  auto box = std::make_unique<QMessageBox>(iconOf(dialog.kind), dialog.caption, dialog.text,
                                           QMessageBox::NoButton, owner);
  // The text often names a file or quotes one; the class library's boxes never read markup.
  box->setTextFormat(Qt::PlainText);
  QList<QPushButton*> buttons;
  // A dialog with no button bits still gets an OK button, so the box always has a default.
  const unsigned wanted = dialog.buttons ? dialog.buttons : unsigned(mbOK);
  for (DialogButton button : kDialogButtonOrder) {
    if (!(wanted & button)) continue;
    QPushButton* pushButton = box->addButton(buttonText(button), roleOf(button));
    pushButton->setProperty("modalResult", resultOf(button));
    buttons.append(pushButton);
  }
  if (!buttons.isEmpty()) box->setDefaultButton(buttons.first());
  // Escape means Cancel when offered, else No, else OK, as the class library's dialogs do.
  for (int result : {mrCancel, mrNo, mrOk}) {
    // The search goes over the added buttons in that order. For mbYes | mbNo, there is no Cancel,
    // so No becomes the Escape button.
    auto it = std::find_if(buttons.begin(), buttons.end(), [&](QPushButton* b) {
      return b->property("modalResult").toInt() == result;
    });
    if (it != buttons.end()) {
      box->setEscapeButton(*it);
      break;
    }
  }
  return box;
}

int ShowModal(QDialog& dialog) {
  const int result = dialog.exec();
  // Rejected is 0 and becomes mrCancel; Accepted is 1, which equals mrOk, and other done() codes
  // pass through unchanged.
  return result == QDialog::Rejected ? mrCancel : result;
}

bool ExecuteColorDialog(QColorDialog& dialog) {
  const QColor initial = dialog.currentColor();
  std::optional<TColor> answer;
  // A script's colour is put into the dialog so the caller reads it as if the user had chosen it.
  if (scriptedColorDialog(fromQColor(initial), answer)) {
    if (answer) dialog.setCurrentColor(toQColor(*answer));
    return answer.has_value();
  }
  if (dialog.exec() == QDialog::Accepted) {
    // Making the selection the current colour lets the next opening start with it.
    dialog.setCurrentColor(dialog.selectedColor());
    return true;
  }
  // Browsing may have changed the current colour, so a cancel restores the one the dialog started
  // with.
  dialog.setCurrentColor(initial);
  return false;
}

void installMessageBoxes() {
  setMessageBoxPresenter(showMessageBox);
}

}  // namespace platform
