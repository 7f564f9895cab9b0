#pragma once
// The windows behind the dialogs: the message box that opens when no script answers, and the
// modal run of a form. The dialog logic itself (scripts, captions, flags) is in Dialogs.h.
#include <memory>

#include "platform/classlib/Dialogs.h"

class QColorDialog;
class QDialog;
class QMessageBox;

namespace platform {

// The box showDialog opens when no script is installed: caption, icon, the German buttons in
// the class library's order, the first one the default, Escape as Cancel, else No, else OK.
// Each button carries its modal result as the property "modalResult".
std::unique_ptr<QMessageBox> createMessageBox(const ShownDialog& dialog, QWidget* owner);

// ShowModal of a class-library form: the dialog's result as a modal result; a dialog closed
// through its frame (QDialog::Rejected, 0) counts as mrCancel.
int ShowModal(QDialog& dialog);

// Execute of the colour dialog: true when the user confirmed a colour, which the dialog then
// holds as its current colour; a cancelled dialog keeps the colour it started with, so the next
// opening starts with the colour last chosen. A DialogScript answers instead of the user.
bool ExecuteColorDialog(QColorDialog& dialog);

// Lets showDialog open real boxes (done by GuardedApplication and by the window tests' main).
void installMessageBoxes();

}  // namespace platform
