// What the search window reports to the main window and reads from it, through the handlers
// of its host: the settings window and its clipboard option, the window's colour.
#include <QApplication>
#include <QWindow>

#include "app/DesignControls.h"
#include "app/SearchWindowHostOf.h"
#include "main/Einstellform.h"
#include "main/MainForm.h"
#include "platform/classlib/MessageBoxes.h"

void TMainForm_QX_PDF::hostSearchWindow() {
  becomeSearchWindowHost(*this);
}

bool TMainForm_QX_PDF::searchTextToClipboardChecked() const {
  return Einstellform && Einstellform->SuchtextInClipbrdCheckBox->isChecked();
}

platform::TColor TMainForm_QX_PDF::windowColor() const {
  return design::color(this);
}

int TMainForm_QX_PDF::showSettingsWindow() {
  if (!Einstellform) return platform::mrCancel;
  // A window manager raises a dialog together with the window it belongs to: opened from the
  // modal search window, the settings belong to that window, so the main window stays behind.
  QWidget* opener = QApplication::activeModalWidget();
  if (!opener || opener == Einstellform) opener = this;
  Einstellform->winId();  // its native window, to tie it to the opener's
  if (QWindow* settings = Einstellform->windowHandle()) {
    opener->winId();
    settings->setTransientParent(opener->windowHandle());
  }
  return platform::ShowModal(*Einstellform);
}

QList<QWidget*> TMainForm_QX_PDF::hintColorControls() const {
  return {SpeedButton1, SpeedButton2, Label1, Label2, GeduldLabel};
}
