// The document pane as an X server shows it: the search window with a loaded document runs in
// a child process on a private Xvfb, takes a picture of itself from the server and writes it
// into the test's folder (kept in /tmp for a look by eye when VARNIK_KEEP_SCREENSHOT names a
// file). The test checks that the memo's area holds dark text on a light ground.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "common/Utf8ByteText.h"
#include "platform/classlib/Dialogs.h"
#include "search/SuchForm.h"
#include "tests/support/StateWait.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XvfbServer.h"
#include "viewer/KvBinHex.h"

namespace {

// Runs only as the child a test starts on the X server: shows the pane and writes its picture.
TEST(PaneScreenshotHelper, Run) {
  if (qEnvironmentVariable("VARNIK_TEST_HELPER") != u"pane-shot") GTEST_SKIP() << "helper";
  const QString folder = qEnvironmentVariable("VARNIK_TEST_ARGUMENTS");
  platform::DialogScript dialogs;
  MainModuleState& main = mainModuleState();
  main.BaseFolder = "C:" + QString(folder).replace('/', '\\') + "\\";
  main.CurrentDatabaseName = main.SelectedDatabaseName = "Akten";
  TSuchForm form;
  form.resize(1035, 536);
  form.show();
  bool ok = QTest::qWaitForWindowExposed(&form, testing_support::kStateWaitMs);
  form.UTF8LadenButtonClick();
  // Timer2 shows the page's title, a second after the load.
  ok = ok && QTest::qWaitFor([&] { return !form.Timer2->enabled() && form.Label2->isVisible(); },
                             testing_support::kStateWaitMs);
  QCoreApplication::processEvents();
  const QPixmap shot = form.screen()->grabWindow(form.winId());
  ok = ok && shot.save(folder + "/pane.png");
  const QRect memo(form.ViewerMemo->mapTo(&form, QPoint(0, 0)), form.ViewerMemo->size());
  QFile rect(folder + "/memo.txt");
  ok = ok && rect.open(QIODevice::WriteOnly);
  rect.write(QByteArray::number(memo.x()) + " " + QByteArray::number(memo.y()) + " " +
             QByteArray::number(memo.width()) + " " + QByteArray::number(memo.height()));
  rect.close();
  ::_exit(ok ? 0 : 3);
}

TEST(PaneScreenshot, LoadedDocumentShowsInTheMemo) {
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.running()) << "Xvfb did not start";
  testing_support::TempFolder folder;
  QDir(folder.hostPath()).mkpath("Datenbank/Suchwoerterlisten");
  QFile document(folder.hostPath("Datenbank/Akten_UTF8Dokument.txt"));
  ASSERT_TRUE(document.open(QIODevice::WriteOnly));
  document.write("#E:\\Akten\\Übersicht.pdf\r\n==========\r\n");
  for (int i = 0; i < 300; ++i)
    document.write("Zeile " + QByteArray::number(i) +
                   ": Größere Änderungen über die Straße, Maßnahmen und Beschlüsse.\r\n");
  document.close();
  QFile titles(folder.hostPath("Datenbank/Akten_Utf8_TitelPositionen.txt"));
  ASSERT_TRUE(titles.open(QIODevice::WriteOnly));
  // The title scan writes the path as Utf8ByteText with code page 65001.
  titles.write(("0 #" + makeUtf8ByteText(u"E:\\Akten\\Übersicht.pdf") + "\r\n").toUtf8());
  titles.close();

  QProcess child;
  QProcessEnvironment environment = server.environment();
  environment.insert("VARNIK_TEST_HELPER", "pane-shot");
  environment.insert("VARNIK_TEST_ARGUMENTS", folder.hostPath());
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PaneScreenshotHelper.Run"});
  ASSERT_TRUE(child.waitForFinished(2 * testing_support::kStateWaitMs));
  ASSERT_EQ(child.exitCode(), 0);

  QImage shot(folder.hostPath("pane.png"));
  ASSERT_FALSE(shot.isNull());
  if (const QString keep = qEnvironmentVariable("VARNIK_KEEP_SCREENSHOT"); !keep.isEmpty())
    shot.save(keep);
  QFile rectFile(folder.hostPath("memo.txt"));
  ASSERT_TRUE(rectFile.open(QIODevice::ReadOnly));
  const QList<QByteArray> parts = rectFile.readAll().split(' ');
  ASSERT_EQ(parts.size(), 4);
  const QRect memo(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
  ASSERT_TRUE(shot.rect().contains(memo.center()));
  // Text: a fair share of dark pixels on a mostly light ground, line after line.
  int dark = 0, light = 0, rowsWithText = 0;
  for (int y = memo.top(); y <= memo.bottom() && y < shot.height(); ++y) {
    bool rowDark = false;
    for (int x = std::max(memo.left(), 0); x <= memo.right() && x < shot.width(); ++x) {
      const int gray = qGray(shot.pixel(x, y));
      if (gray < 100) {
        ++dark;
        rowDark = true;
      } else if (gray > 200) {
        ++light;
      }
    }
    rowsWithText += rowDark;
  }
  EXPECT_GT(light, 10 * dark);
  EXPECT_GT(dark, 2000);
  EXPECT_GT(rowsWithText, memo.height() / 3);
}

}  // namespace
