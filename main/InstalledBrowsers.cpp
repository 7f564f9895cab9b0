/*
 * Finds which browsers the system registers and which one the stored choice names.
 * ListInstalledBrowsers collects the display names under the machine's StartMenuInternet key.
 * checkInstalledBrowsers lower-cases those names and matches them against fixed words to fill the
 * shown and hint arrays. kPictures supplies each row's hint and the value stored as the choice.
 */
#include "main/InstalledBrowsers.h"

#include "platform/registry/Registry.h"

namespace installedbrowsers {

const std::array<PictureRow, kPictureCount> kPictures = {{
    {"standard_Image", "standard", "Standard Browser"},
    {"ie_Image", "internet explorer", "Microsoft Internet Explorer"},
    {"edge_Image", "edge", "Microsoft Edge"},
    {"chrome_Image", "chrome", "Google Chrome"},
    {"opera_Image", "opera", "Opera"},
    {"safari_Image", "safari", "Safari"},
    {"firefox_Image", "firefox", "FireFox"},
}};

const QString kEdgeProgramFile = QStringLiteral(
    "C:\\Windows\\SystemApps\\Microsoft.MicrosoftEdge_8wekyb3d8bbwe\\MicrosoftEdge.exe");

namespace {

const QString kClientsKey = QStringLiteral("SOFTWARE\\Clients\\StartMenuInternet");

QString asciiLower(QString text) {
  for (QChar& c : text)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
  return text;
}

// The browsers the program starts for "chrome" and "edge" here carry other names than on
// Windows: Chromium stands for Chrome, and the Edge package has no program file under C:.
QString withPlatformNames(const QString& lowerName) {
  QString name = lowerName;
  if (name.contains(u"chromium")) name += QStringLiteral(" chrome");
  return name;
}
bool isEdgePackage(const QString& lowerName) {
  return lowerName.contains(u"microsoft edge");
}

}  // namespace

void ListInstalledBrowsers(QStringList& list) {
  platform::TRegistry registry(platform::RegRoot::LocalMachine);
  // Without the key the list stays as it was. The caller's list is only appended to, never
  // cleared.
  if (!registry.OpenKeyReadOnly(kClientsKey)) return;
  const QStringList names = registry.GetKeyNames();
  registry.CloseKey();
  for (const QString& name : names) {
    platform::TRegistry browser(platform::RegRoot::LocalMachine);
    if (!browser.OpenKeyReadOnly(kClientsKey + u'\\' + name)) continue;
    const QString displayName = browser.ReadString(QString());
    // Empty display names are skipped.
    if (!displayName.isEmpty()) list.append(displayName);
  }
}

InstalledPictures checkInstalledBrowsers(const QStringList& displayNames, bool edgeFileExists,
                                         const QString& browserValue) {
  InstalledPictures result;
  // The standard picture is always shown but gets no hint here.
  result.shown[Standard] = true;
  const auto show = [&result](Picture picture) {
    result.shown[picture] = true;
    result.hint[picture] = QString::fromUtf8(kPictures[picture].hint);
  };
  bool edgeFound = edgeFileExists;
  for (const QString& displayName : displayNames) {
    const QString name = withPlatformNames(asciiLower(displayName));
    if (name.contains(u"internet explorer")) {
      // An Internet Explorer entry shows Edge as well.
      show(InternetExplorer);
      show(Edge);
    }
    if (name.contains(u"chrome")) show(Chrome);
    if (name.contains(u"opera")) show(Opera);
    if (name.contains(u"safari")) show(Safari);
    if (name.contains(u"firefox")) show(Firefox);
    // Edge is also found by name, for example "Microsoft Edge" lowered to "microsoft edge", even
    // without its program file.
    edgeFound = edgeFound || isEdgePackage(name);
  }
  if (edgeFound) show(Edge);
  // Later rows win. A setting holding only "chrome" selects Chrome, while one holding both "edge"
  // and "firefox" ends on Firefox. No match leaves current empty.
  for (int picture = 0; picture < kPictureCount; ++picture)
    if (browserValue.contains(QString::fromUtf8(kPictures[picture].value)))
      result.current = Picture(picture);
  return result;
}

}  // namespace installedbrowsers
