#include "main/BrowserStart.h"

#include "app/Settings.h"
#include "platform/classlib/Dialogs.h"
#include "platform/processes/Shell.h"

namespace browserstart {

BrowserStart browserStartFor(const QString& choice, const QString& target) {
  // The shell splits the parameter text at double quotes: a quote of the target (an address
  // with a quoted search text) must not end the target's part early and add arguments.
  QString safe = target;
  safe.replace(u'"', QStringLiteral("%22"));
  const QString quoted = u'"' + safe + u'"';
  if (choice.contains(u"standard")) return {};
  if (choice.contains(u"firefox")) return {false, QStringLiteral("firefox.exe"), quoted};
  if (choice.contains(u"internet explorer")) return {false, QStringLiteral("iexplore.exe"), safe};
  if (choice.contains(u"edge"))
    return {false,
            QStringLiteral("shell:AppsFolder\\Microsoft.MicrosoftEdge_8wekyb3d8bbwe!MicrosoftEdge"),
            QStringLiteral("\"\"\"") + safe + QStringLiteral("\"\"\"")};
  if (choice.contains(u"chrome")) return {false, QStringLiteral("chrome.exe"), quoted};
  return {};
}

}  // namespace browserstart

void StarteInternetBrowser(const QString& target) {
  QString choice = settings::Browser.read();
  if (choice.isEmpty()) {
    choice = QStringLiteral("standard");
    settings::Browser.write(choice);
  }
  const browserstart::BrowserStart start = browserstart::browserStartFor(choice, target);
  if (start.shellOpen) {
    // A failed shell open stays silent.
    platform::ShellExecute(nullptr, QStringLiteral("open"), target, QString(), QString(),
                           platform::SW_SHOW);
    return;
  }
  ShellExecuteChecked(start.program, start.parameters, QString(), platform::SW_SHOW);
}

int ShellExecuteChecked(const QString& fileName, const QString& parameters,
                        const QString& directory, int showCommand) {
  const int result =
      platform::ShellExecute(nullptr, QString(), fileName, parameters, directory, showCommand);
  if (result <= 32)
    platform::MessageDlg(
        QStringLiteral("Datei: ") + fileName + QStringLiteral(" kann nicht geöffnet werden"),
        platform::DialogKind::Warning, platform::mbOK);
  return result;
}
