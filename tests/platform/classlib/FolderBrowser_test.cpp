/*
 * Checks BrowseForFolder through a FolderBrowserScript whose queued answers are host paths. The
 * chosen folder comes back as its Windows path and an empty answer gives an empty result. Each
 * shown browser records its title and its root, which folderBrowserRoot resolves: a Windows path
 * becomes its host folder, and a name that is no folder, such as an empty one, becomes the desktop
 * root.
 */
#include "platform/classlib/FolderBrowser.h"

#include <gtest/gtest.h>

#include <QDir>

#include "platform/files/DriveMap.h"
#include "tests/support/TempFolder.h"

TEST(FolderBrowser, RootsAndTheChosenFolderAsWindowsPath) {
  testing_support::TempFolder folder;
  QDir(folder.hostPath()).mkpath("Akten/Prüfung");
  platform::FolderBrowserScript script;
  script.answer(folder.hostPath("Akten/Prüfung"));
  // An empty answer counts as a cancel, so the second browse returns an empty string.
  script.answer(QString());
  EXPECT_EQ(platform::BrowseForFolder(nullptr, u"Ordner zum Scannen wählen"_qs,
                                      folder.windowsPath("Akten")),
            folder.windowsPath(u"Akten\\Prüfung"_qs));
  EXPECT_EQ(platform::BrowseForFolder(nullptr, "x", "desktop"), QString());
  ASSERT_EQ(script.shown().size(), 2);
  EXPECT_EQ(script.shown()[0].title, u"Ordner zum Scannen wählen"_qs);
  EXPECT_EQ(script.shown()[0].rootFolder, folder.hostPath("Akten"));
  EXPECT_EQ(script.shown()[1].rootFolder, platform::folderBrowserRoot("desktop"));
  // A root that names no folder is the desktop; a host path is taken as it is.
  EXPECT_EQ(platform::folderBrowserRoot("Z:\\fehlt"), platform::folderBrowserRoot("desktop"));
  EXPECT_EQ(platform::folderBrowserRoot(folder.hostPath("Akten")), folder.hostPath("Akten"));
  EXPECT_EQ(platform::folderBrowserRoot(""), platform::folderBrowserRoot("desktop"));
}
