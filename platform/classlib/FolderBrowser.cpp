/*
 * Resolves the browser's root to a host folder and then takes a folder from one of three sources.
 * It uses the newest FolderBrowserScript if one is installed, nothing on the offscreen platform,
 * or otherwise a read-only Qt folder dialog. The chosen host folder goes back as a Windows path
 * through DriveMap. Scripts stack through previous_, with activeScript as the newest.
 * BrowseForFolder is a friend so it can record into shown_ and take from answers_.
 */
#include "platform/classlib/FolderBrowser.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <cstdio>

#include "platform/files/DriveMap.h"

namespace platform {

namespace {

FolderBrowserScript* activeScript = nullptr;

// Falls back to the home folder when the desktop location is unknown or is not an existing folder.
QString desktopFolder() {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (!desktop.isEmpty() && QFileInfo(desktop).isDir()) return desktop;
  return QDir::homePath();
}

}  // namespace

FolderBrowserScript::FolderBrowserScript() : previous_(activeScript) {
  activeScript = this;
}

FolderBrowserScript::~FolderBrowserScript() {
  activeScript = previous_;
}

void FolderBrowserScript::answer(const QString& hostFolder) {
  answers_.append(hostFolder);
}

// "Desktop" in any case, or an empty root, means the desktop. "C:\Daten" has ':' as its second
// character, so it goes through DriveMap::toHostPath. The result is used only if it is an existing
// folder, and otherwise the desktop is used.
QString folderBrowserRoot(const QString& root) {
  if (root.isEmpty() || root.compare(u"desktop", Qt::CaseInsensitive) == 0) return desktopFolder();
  QString host = root;
  if (root.size() >= 2 && root[1] == u':') host = DriveMap::toHostPath(root);
  if (!host.isEmpty() && QFileInfo(host).isDir()) return QFileInfo(host).absoluteFilePath();
  return desktopFolder();
}

QString BrowseForFolder(QWidget* owner, const QString& title, const QString& root) {
  const QString rootFolder = folderBrowserRoot(root);
  QString chosen;
  if (activeScript) {
    activeScript->shown_.append({title, rootFolder});
    // With no answer queued, chosen stays empty and the browser counts as cancelled.
    if (!activeScript->answers_.isEmpty()) chosen = activeScript->answers_.takeFirst();
  } else if (QGuiApplication::platformName() == u"offscreen") {
    // Nobody can choose a folder there (tests): the browser counts as cancelled.
    std::fprintf(stderr, "folder browser without a script on offscreen: %s\n",
                 title.toLocal8Bit().constData());
  } else {
    QFileDialog dialog(owner, title, rootFolder);
    dialog.setFileMode(QFileDialog::Directory);
    // Qt's own dialog, alike on every desktop, read-only: no folder is made, renamed or deleted
    // here (BIF_NONEWFOLDERBUTTON), and the "new folder" button and menu entry are gone.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks |
                      QFileDialog::DontUseNativeDialog | QFileDialog::ReadOnly);
    // The button and the action are looked up by object name; when no child has that name, nothing
    // is hidden.
    if (auto* button = dialog.findChild<QWidget*>(QStringLiteral("newFolderButton")))
      button->hide();
    if (auto* entry = dialog.findChild<QAction*>(QStringLiteral("qt_new_folder_action")))
      entry->setVisible(false);
    if (dialog.exec() == QDialog::Accepted) chosen = dialog.selectedFiles().value(0);
  }
  if (chosen.isEmpty()) return {};
  // The path is made absolute before the drive map translates it.
  return DriveMap::toWindowsPath(QFileInfo(chosen).absoluteFilePath());
}

}  // namespace platform
