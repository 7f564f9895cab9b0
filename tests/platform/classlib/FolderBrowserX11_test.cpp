// The folder browser as it opens on an X server: Qt's own folder dialog with the browser's
// title and root, no way to make a folder, and the folder chosen in it handed back as its
// Windows path.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QListView>
#include <QProcess>
#include <QTimer>

#include "platform/classlib/FolderBrowser.h"
#include "tests/support/StateWait.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XvfbServer.h"

namespace {

QFileDialog* openFolderDialog() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QFileDialog*>(window); dialog && dialog->isVisible())
      return dialog;
  return nullptr;
}

// The entry of the dialog's folder list with this name, once the dialog's model has listed it
// (it reads folders in a thread of its own); invalid before.
QModelIndex listedEntry(QFileDialog* dialog, const QString& name) {
  auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
  if (!view || !view->model()) return {};
  const QAbstractItemModel* model = view->model();
  for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
    const QModelIndex entry = model->index(row, 0, view->rootIndex());
    if (entry.data().toString() == name) return entry;
  }
  return {};
}

// Runs only as the child the test starts on the X server.
TEST(FolderBrowserHelper, Run) {
  if (qEnvironmentVariable("VARNIK_TEST_HELPER") != u"folder-browser") GTEST_SKIP() << "helper";
  const QString root = qEnvironmentVariable("VARNIK_TEST_ARGUMENTS");
  bool looked = false;
  QFileDialog* seen = nullptr;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QFileDialog* dialog = openFolderDialog();
    if (!dialog) return;
    if (dialog != seen) {
      seen = dialog;
      looked = true;
      EXPECT_EQ(dialog->windowTitle(), u"Ordner zum Scannen wählen"_qs);
      EXPECT_EQ(QDir(dialog->directory()).absolutePath(), root);
      for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        EXPECT_FALSE(button->objectName() == u"newFolderButton" && button->isVisible())
            << "a new-folder button";
      for (const QAction* action : dialog->findChildren<QAction*>())
        EXPECT_FALSE(action->objectName() == u"qt_new_folder_action" && action->isVisible())
            << "a new-folder menu entry";
    }
    // As a user does: wait until "Akten" is listed, click it, then "Auswählen".
    const QModelIndex entry = listedEntry(dialog, u"Akten"_qs);
    if (!entry.isValid()) return;
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    view->selectionModel()->select(entry,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (dialog->selectedFiles() != QStringList{root + "/Akten"}) return;
    poll.stop();
    QMetaObject::invokeMethod(dialog, "accept");
  });
  poll.start(50);
  // A dialog that never lists its folder is cancelled: the checks below then fail instead of
  // the test waiting for a person.
  QTimer::singleShot(testing_support::kStateWaitMs, [] {
    if (QFileDialog* dialog = openFolderDialog()) dialog->reject();
  });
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
  ASSERT_TRUE(child.waitForFinished(2 * testing_support::kStateWaitMs));
  EXPECT_EQ(child.exitCode(), 0) << "see the helper's failures above";
}

}  // namespace
