/*
 * Maps a Windows browser program name, or an Edge application identifier, to a browser family,
 * then picks the first of that family's host programs found on PATH. isBrowserProgramName and
 * browserProgramFor both go through familyOf, so they always agree on which names are browsers.
 */
#include "platform/processes/BrowserPrograms.h"

#include <QList>

#include "platform/processes/ShellParts.h"

namespace platform {

namespace {

struct BrowserFamily {
  const char* windowsName;  // file name, lower case
  QStringList programs;     // host programs of the family, in order of preference
};

const QList<BrowserFamily>& browserFamilies() {
  static const QList<BrowserFamily> families = {
      {"firefox.exe", {"firefox", "firefox-esr"}},
      {"chrome.exe", {"chromium", "google-chrome", "chromium-browser", "google-chrome-stable"}},
      {"msedge.exe", {"microsoft-edge", "microsoft-edge-stable"}},
      {"iexplore.exe", {}},
  };
  return families;
}

const BrowserFamily* familyOf(const QString& windowsProgram) {
  // The Edge application is started through its application identifier.
  if (windowsProgram.startsWith(u"shell:AppsFolder\\", Qt::CaseInsensitive) &&
      windowsProgram.contains(u"MicrosoftEdge", Qt::CaseInsensitive))
    return &browserFamilies()[2];
  // Only the file name counts, in lower case: "C:\Program Files\Mozilla Firefox\FIREFOX.EXE"
  // matches as "firefox.exe".
  const QString name = fileNamePart(windowsProgram).toLower();
  for (const BrowserFamily& family : browserFamilies())
    if (name == QLatin1StringView(family.windowsName)) return &family;
  return nullptr;
}

}  // namespace

bool isBrowserProgramName(const QString& windowsProgram) {
  return familyOf(windowsProgram) != nullptr;
}

QString browserProgramFor(const QString& windowsProgram) {
  const BrowserFamily* family = familyOf(windowsProgram);
  if (!family) return {};
  // The first installed program in list order wins; the "iexplore.exe" family has an empty list,
  // so it always ends empty.
  for (const QString& program : family->programs) {
    const QString path = findOnPath(program);
    if (!path.isEmpty()) return path;
  }
  return {};
}

}  // namespace platform
