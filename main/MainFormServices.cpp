// What the search window and the settings window ask of the main window: the settings window
// and its clipboard option, the window's colour.
#include "app/DesignControls.h"
#include "main/Einstellform.h"
#include "main/MainForm.h"
#include "platform/MessageBoxes.h"

bool TMainForm_QX_PDF::searchTextToClipboardChecked() const {
  return Einstellform && Einstellform->SuchtextInClipbrdCheckBox->isChecked();
}

platform::TColor TMainForm_QX_PDF::windowColor() const {
  return design::color(this);
}

int TMainForm_QX_PDF::showSettingsWindow() {
  return Einstellform ? platform::ShowModal(*Einstellform) : platform::mrCancel;
}

QList<QWidget*> TMainForm_QX_PDF::hintColorControls() const {
  return {SpeedButton1, SpeedButton2, Label1, Label2, GeduldLabel};
}
