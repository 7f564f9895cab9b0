// What the search window and the settings window ask of the main window: the browser start,
// the settings window and its clipboard option, the window's colour.
#include "app/DesignControls.h"
#include "app/Settings.h"
#include "main/Einstellform.h"
#include "main/MainForm.h"
#include "platform/Dialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"

namespace {

// The program and parameter text a browser choice starts, tested in this order; no program
// means the shell opens the target with the handler it associates with it.
struct BrowserRow {
  const char16_t* contained;
  const char16_t* program;
  const char16_t* quote;
};
constexpr BrowserRow kBrowserRows[] = {
    {u"standard", nullptr, nullptr},
    {u"firefox", u"firefox.exe", u"\""},
    {u"internet explorer", u"iexplore.exe", u""},
    {u"edge", u"shell:AppsFolder\\Microsoft.MicrosoftEdge_8wekyb3d8bbwe!MicrosoftEdge", u"\"\"\""},
    {u"chrome", u"chrome.exe", u"\""},
};

}  // namespace

void TMainForm_QX_PDF::StarteInternetBrowser(const QString& target) {
  QString choice = settings::Browser.read();
  if (choice.isEmpty()) {
    choice = QStringLiteral("standard");
    settings::Browser.write(choice);
  }
  const BrowserRow* row = nullptr;
  for (const BrowserRow& candidate : kBrowserRows)
    if (choice.contains(QStringView(candidate.contained))) {
      row = &candidate;
      break;
    }
  if (!row || !row->program) {
    // A failed shell open stays silent.
    platform::ShellExecute(nullptr, QStringLiteral("open"), target, QString(), QString(),
                           platform::SW_SHOW);
    return;
  }
  // The parameter text is split at double quotes into arguments: a quote inside the target
  // (a search text) must not end the target early and add arguments of its own.
  QString safeTarget = target;
  safeTarget.replace(u'"', QStringLiteral("%22"));
  const QString quote = QString::fromUtf16(row->quote);
  const QString program = QString::fromUtf16(row->program);
  if (platform::ShellExecute(this, QString(), program, quote + safeTarget + quote, QString(),
                             platform::SW_SHOW) <= 32)
    platform::MessageDlg(
        QStringLiteral("Datei: ") + program + QStringLiteral(" kann nicht geöffnet werden"),
        platform::DialogKind::Warning, platform::mbOK);
}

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
