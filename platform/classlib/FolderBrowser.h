#pragma once
// The shell's folder browser (SHBrowseForFolderW with BIF_RETURNONLYFSDIRS, BIF_NEWDIALOGSTYLE,
// BIF_NONEWFOLDERBUTTON): Qt's folder dialog with the browser's title and root. The folder is
// handed back as its Windows path through the drive map.
#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace platform {

// root: "desktop" (the user's desktop folder, else the home folder), a Windows path or a host
// path; a root that names no folder means the desktop. Returns the chosen folder's Windows path,
// empty when nothing was chosen. The program's other windows are disabled while it is open.
QString BrowseForFolder(QWidget* owner, const QString& title, const QString& root);

// The host folder a browser root stands for.
QString folderBrowserRoot(const QString& root);

// Test hook: while installed, no folder dialog opens; each call is recorded and answered by the
// next queued host folder (empty: cancelled).
class FolderBrowserScript {
 public:
  struct Shown {
    QString title;
    QString rootFolder;  // host folder
  };
  FolderBrowserScript();
  ~FolderBrowserScript();
  FolderBrowserScript(const FolderBrowserScript&) = delete;
  FolderBrowserScript& operator=(const FolderBrowserScript&) = delete;
  void answer(const QString& hostFolder);
  const QList<Shown>& shown() const { return shown_; }

 private:
  friend QString BrowseForFolder(QWidget*, const QString&, const QString&);
  QList<QString> answers_;
  QList<Shown> shown_;
  FolderBrowserScript* previous_ = nullptr;
};

}  // namespace platform
