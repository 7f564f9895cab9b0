// The main window framed by a window manager (openbox on Xvfb): at the stored outer size its
// client is smaller than the design size by the frame, and every control sits at its design
// rectangle in the design's 890 x 468 client carried by its anchors to the real client. The
// window's picture is written for a look by eye (VARNIK_KEEP_SCREENSHOT names a file).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include "main/MainWindowLogic.h"
#include "tests/support/MainWindowDesign.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/StateWait.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XvfbServer.h"

namespace {

// Runs only as the child the test starts on the X server.
TEST(MainWindowLayoutHelper, Run) {
  if (qEnvironmentVariable("VARNIK_TEST_HELPER") != u"main-layout") GTEST_SKIP() << "helper";
  testing_support::ProgramWindows windows;  // a first run: the stored size is 900 x 506
  windows.create();
  TMainForm_QX_PDF& main = *windows.main;
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, testing_support::kStateWaitMs));
  // The first paint applies the stored outer size once the frame is known; the controls follow
  // the client once the window manager's configure has arrived, and the button's font on the
  // next paint.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (mainModuleState().MainFirstPaintPending || main.frameGeometry() == main.geometry() ||
            main.outerSize() != QSize(900, 506))
          return false;
        main.FormPaint();
        return main.SuchenBtn->height() == 44 + main.height() - 468 &&
               main.SuchenBtn->font().pointSize() ==
                   mainwindow::searchButtonFontSize(main.SuchenBtn->height());
      },
      testing_support::kStateWaitMs))
      << "outer " << main.frameGeometry().width() << " x " << main.frameGeometry().height();

  const QSize client = main.size();
  const QSize frame = main.frameGeometry().size() - client;
  EXPECT_GT(frame.height(), 0);
  EXPECT_EQ(client, QSize(900, 506) - frame);
  for (const testing_support::DesignedControl& designed : testing_support::kMainWindowDesign) {
    const QWidget* control = testing_support::control(main, designed);
    ASSERT_TRUE(control) << designed.name;
    EXPECT_EQ(control->geometry(), testing_support::anchoredRect(designed, client))
        << designed.name << " in " << client.width() << " x " << client.height();
  }
  EXPECT_EQ(main.SuchenBtn->height(), 44 + client.height() - 468);
  EXPECT_EQ(main.SuchenBtn->font().pointSize(),
            mainwindow::searchButtonFontSize(main.SuchenBtn->height()));
  // Under the status area the design's 20 pixels, beside the button column its 27.
  EXPECT_EQ(client.height() - main.Bevel2->geometry().bottom() - 1, 20);
  EXPECT_EQ(client.width() - main.Bevel1->geometry().right() - 1, 27);

  const QString picture = qEnvironmentVariable("VARNIK_TEST_ARGUMENTS");
  const QRect outer = main.frameGeometry();
  const QPixmap shot =
      main.screen()->grabWindow(0, outer.x(), outer.y(), outer.width(), outer.height());
  EXPECT_TRUE(shot.save(picture));
}

TEST(MainWindowLayout, UnderAWindowManagerTheControlsFollowTheRealClient) {
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.running()) << "Xvfb did not start";
  testing_support::WindowManager windowManager(server.environment());
  ASSERT_TRUE(windowManager.running()) << "openbox did not start";
  testing_support::TempFolder folder;
  const QString picture = folder.hostPath("main.png");

  QProcess child;
  QProcessEnvironment environment = server.environment();
  environment.insert("VARNIK_TEST_HELPER", "main-layout");
  environment.insert("VARNIK_TEST_ARGUMENTS", picture);
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=MainWindowLayoutHelper.Run", "--gtest_brief=1"});
  ASSERT_TRUE(child.waitForFinished(2 * testing_support::kStateWaitMs));
  EXPECT_EQ(child.exitCode(), 0) << "the window's layout differs (see above)";
  if (const QString keep = qEnvironmentVariable("VARNIK_KEEP_SCREENSHOT"); !keep.isEmpty())
    QFile::copy(picture, keep);
  EXPECT_FALSE(QImage(picture).isNull());
}

}  // namespace
