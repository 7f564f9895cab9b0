// The folder browser as it opens on an X server: Qt's own folder dialog with the browser's
// title and root, no way to make a folder, and the folder chosen in it handed back as its
// Windows path.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QProcess>
#include <QTimer>

#include "platform/FolderBrowser.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XvfbServer.h"

namespace {

QFileDialog* openFolderDialog() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QFileDialog*>(window); dialog && dialog->isVisible())
      return dialog;
  return nullptr;
}

// Runs only as the child the test starts on the X server.
TEST(FolderBrowserHelper, Run) {
  if (qEnvironmentVariable("VARNIK_TEST_HELPER") != u"folder-browser") GTEST_SKIP() << "helper";
  const QString root = qEnvironmentVariable("VARNIK_TEST_ARGUMENTS");
  bool looked = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QFileDialog* dialog = openFolderDialog();
    if (!dialog) return;
    poll.stop();
    looked = true;
    EXPECT_EQ(dialog->windowTitle(), u"Ordner zum Scannen wählen"_qs);
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), root);
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
      EXPECT_FALSE(button->objectName() == u"newFolderButton" && button->isVisible())
          << "a new-folder button";
    for (const QAction* action : dialog->findChildren<QAction*>())
      EXPECT_FALSE(action->objectName() == u"qt_new_folder_action" && action->isVisible())
          << "a new-folder menu entry";
    dialog->selectFile(root + "/Akten");
    QMetaObject::invokeMethod(dialog, "accept");  // as "Auswählen" does
  });
  poll.start(50);
  const QString chosen = platform::BrowseForFolder(nullptr, u"Ordner zum Scannen wählen"_qs, root);
  EXPECT_TRUE(looked) << "no folder dialog";
  EXPECT_TRUE(chosen.endsWith(u"\\Akten")) << chosen.toStdString();
}

TEST(FolderBrowserOnX, OffersNoNewFolderAndHandsBackTheChosenFolder) {
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.running()) << "Xvfb did not start";
  testing_support::TempFolder folder;
  ASSERT_TRUE(QDir(folder.hostPath()).mkpath("Akten"));
  QProcess child;
  QProcessEnvironment environment = server.environment();
  environment.insert("VARNIK_TEST_HELPER", "folder-browser");
  environment.insert("VARNIK_TEST_ARGUMENTS", QDir(folder.hostPath()).absolutePath());
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=FolderBrowserHelper.Run", "--gtest_brief=1"});
  ASSERT_TRUE(child.waitForFinished(60000));
  EXPECT_EQ(child.exitCode(), 0) << "see the helper's failures above";
}

}  // namespace
