// The settings window's browser row: which browsers are installed, the current choice and the
// clicks on the pictures.
#include <QMouseEvent>

#include "app/Settings.h"
#include "main/Einstellform.h"
#include "main/InstalledBrowsers.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/GuardedEvents.h"
#include "platform/files/WinFiles.h"

using namespace installedbrowsers;

void TEinstellform::FormCreate() {
  platform::guarded([&] {
    const std::array<QLabel*, 7> pictures = browserPictures();
    // The standard picture at index 0 stays shown. PruefeWelcheBrowserInstalliert shows the
    // browsers it finds.
    for (int i = 1; i < kPictureCount; ++i) pictures[i]->hide();
    PruefeWelcheBrowserInstalliert();
    // A browser that is not installed shows the empty picture and cannot be chosen.
    for (QLabel* picture : pictures) {
      // Pictures still hidden after the check belong to browsers that were not found. They take
      // the empty picture and lose their tooltip, and browserPictureClick refuses any picture
      // without a tooltip.
      if (!picture->isHidden()) continue;
      picture->setPixmap(leer_Image->pixmap());
      picture->show();
      picture->setToolTip(QString());
    }
  });
}

void TEinstellform::PruefeWelcheBrowserInstalliert() {
  const std::array<QLabel*, 7> pictures = browserPictures();
  for (int i = 1; i < kPictureCount; ++i) pictures[i]->hide();
  QStringList displayNames;
  ListInstalledBrowsers(displayNames);
  // Edge counts as found when its program file exists. The stored Browser setting picks the
  // current picture.
  const InstalledPictures found = checkInstalledBrowsers(
      displayNames, platform::FileExists(kEdgeProgramFile), settings::Browser.read());
  for (int i = 1; i < kPictureCount; ++i) {
    if (!found.shown[i]) continue;
    pictures[i]->show();
    if (!found.hint[i].isEmpty()) pictures[i]->setToolTip(found.hint[i]);
  }
  // When the setting matches no row, the current picture keeps what it had.
  if (found.current) AktuellerBrowser_Image->setPixmap(pictures[*found.current]->pixmap());
}

void TEinstellform::browserPictureClick(int picture) {
  platform::guarded([&] {
    QLabel* clicked = browserPictures()[picture];
    // An empty tooltip marks a browser that was not found. standard_Image keeps the tooltip from
    // the constructor, so it can always be chosen.
    if (clicked->toolTip().isEmpty()) return;
    AktuellerBrowser_Image->setPixmap(clicked->pixmap());
    // The setting takes the row's value text, which checkInstalledBrowsers later searches for.
    settings::Browser.write(QString::fromUtf8(kPictures[picture].value));
  });
}

void TEinstellform::standard_ImageClick() {
  browserPictureClick(Standard);
}
void TEinstellform::ie_ImageClick() {
  browserPictureClick(InternetExplorer);
}
void TEinstellform::edge_ImageClick() {
  browserPictureClick(Edge);
}
void TEinstellform::chrome_ImageClick() {
  browserPictureClick(Chrome);
}
void TEinstellform::opera_ImageClick() {
  browserPictureClick(Opera);
}
void TEinstellform::safari_ImageClick() {
  browserPictureClick(Safari);
}
void TEinstellform::firefox_ImageClick() {
  browserPictureClick(Firefox);
}

bool TEinstellform::eventFilter(QObject* watched, QEvent* event) {
  // A picture is clicked when the left button is released over it.
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    using Handler = void (TEinstellform::*)();
    // handlers[i] belongs to pictures[i], and both follow the row's order.
    static constexpr Handler handlers[] = {
        &TEinstellform::standard_ImageClick, &TEinstellform::ie_ImageClick,
        &TEinstellform::edge_ImageClick,     &TEinstellform::chrome_ImageClick,
        &TEinstellform::opera_ImageClick,    &TEinstellform::safari_ImageClick,
        &TEinstellform::firefox_ImageClick};
    const std::array<QLabel*, 7> pictures = browserPictures();
    for (int i = 0; i < kPictureCount; ++i)
      if (watched == pictures[i]) {
        (this->*handlers[i])();
        // The release is consumed. Other events, and other buttons, go on to QDialog.
        return true;
      }
  }
  return QDialog::eventFilter(watched, event);
}
