// The builder under a real X server, as the main program sees it: its window carries the
// builder caption while it works (class TMainForm), the caption goes once the list is
// complete, and the program ends by itself.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "platform/x11/X11Windows.h"
#include "tests/filelist/KoridexProgram.h"
#include "tests/support/NtfsTestImage.h"
#include "tests/support/StateWait.h"
#include "tests/support/XvfbServer.h"

namespace {

// Tracks the window from outside over X11 while the program runs, and ends the loop when the
// program exits or the wait runs out.
TEST(KoridexUnderX11, WindowBearsTheCaptionWhileItWorksAndTheProgramEndsItself) {
  QTemporaryDir dir;
  const QString image = dir.path() + "/many.img";
  QString error;
  ASSERT_TRUE(ntfs_test::makeImage(image, 64, 512, 4096, &error)) << error.toStdString();
  ASSERT_TRUE(ntfs_test::fillImage(
      image, dir.path() + "/m",
      [](const QString& root) {
        // 6000 empty files, 150 to a folder, in folders ordner0 to ordner39.
        for (int i = 0; i < 6000; ++i)
          ntfs_test::writeFile(root + QString("/ordner%1/d%2.pdf").arg(i / 150).arg(i), {});
      },
      &error))
      << error.toStdString();
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.running());
  koridex_test::ProgramFolder folder;
  folder.mapDrive("E", dir.path() + "/m", image);
  QProcessEnvironment env = server.environment();
  // Forces xcb so the window appears on this Xvfb server rather than offscreen.
  env.insert("QT_QPA_PLATFORM", "xcb");
  QProcess process;
  process.setProcessEnvironment(folder.environment(env));
  process.start(folder.program, {"open", "E"});
  ASSERT_TRUE(process.waitForStarted(testing_support::kStateWaitMs));

  platform::X11Display display(server.display());
  ASSERT_TRUE(display.connected());
  bool sawCaption = false, sawCaptionBeforeList = false;
  bool sawEmptiedCaption = false;
  QString className;
  platform::X11WindowId window = 0;
  QElapsedTimer clock;
  clock.start();
  while (process.state() != QProcess::NotRunning &&
         clock.elapsed() < testing_support::kStateWaitMs) {
    const bool listThere = QFileInfo::exists(folder.listPath("E"));
    const platform::X11WindowId found =
        display.findWindowByTitle("Koridex - von Laufwerk E", Qt::CaseInsensitive);
    if (found) {
      // Decided only at the first sighting: whether the list file did not yet exist when the
      // caption first showed.
      if (!sawCaption) sawCaptionBeforeList = !listThere;
      sawCaption = true;
      window = found;
      for (const platform::TopLevelWindow& w : display.topLevelWindows())
        if (w.id == found) className = w.className;
    } else if (window && display.windowExists(window)) {
      sawEmptiedCaption = true;
    }
    // Doubles as a 5 ms pause between polls and returns early when the program ends.
    process.waitForFinished(5);
  }
  ASSERT_EQ(process.state(), QProcess::NotRunning) << "Koridex did not end by itself";
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_TRUE(sawCaption);
  EXPECT_TRUE(sawCaptionBeforeList) << "the caption appears while the list is still being made";
  EXPECT_EQ(className, "TMainForm");
  EXPECT_TRUE(sawEmptiedCaption) << "the window stays a moment with an empty caption";
  bool ok = false;
  const QStringList lines = ntfs_test::listLines(
      [&] {
        QFile f(folder.listPath("E"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
      }(),
      &ok);
  EXPECT_TRUE(ok);
  // expandLines turns same-folder lines back into full paths, so the count must equal the 6000
  // files written.
  EXPECT_EQ(ntfs_test::expandLines(lines).size(), 6000);
}

}  // namespace
