// The whole build through the program's windows, timed from OK to the finish text:
//   build_windows <program folder> <folder to index> <database name>   (host paths)
// The program folder holds Koridex, pdftotext and the drive's list (Datenbank\...), so the
// list question is answered "Nein" and the build takes the existing list. Offscreen unless
// QT_QPA_PLATFORM names another platform. AHEAD is not read here: the windows convert with one
// pdftotext per core.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>

#include "app/MainModuleState.h"
#include "bench/BenchSupport.h"
#include "main/Einstellform.h"
#include "main/HinweisForm.h"
#include "main/MainForm.h"
#include "main/NewDatabaseDialogLogic.h"
#include "main/OKBottomDlg.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/FolderBrowser.h"
#include "platform/files/DriveMap.h"
#include "search/SuchForm.h"

int main(int argc, char** argv) {
  bench::useOffscreenUnlessNamed();
  QApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: build_windows <program folder> <folder> <name>\n");
    return 2;
  }
  const QString program = QString::fromLocal8Bit(argv[1]);
  const QString folder = QString::fromLocal8Bit(argv[2]);
  const QString name = QString::fromLocal8Bit(argv[3]);
  StartEnvironment environment;
  environment.programWindowsPath = platform::DriveMap::toWindowsPath(program + "/VARNIK_PDF");
  environment.currentWindowsDirectory = platform::DriveMap::toWindowsPath(program + "/");
  platform::DialogScript boxes;  // the error boxes of damaged files are answered, not waited for
  platform::FolderBrowserScript folders;
  folders.answer(folder);

  TMainForm_QX_PDF mainForm(environment);
  TOKBottomDlg dialog;
  TEinstellform einstellform;
  THinweisForm hinweisForm;
  TSuchForm suchForm;
  mainForm.show();
  mainForm.FormPaint();

  QElapsedTimer clock;
  bool okPressed = false;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (hinweisForm.isVisible()) {
      QTimer::singleShot(0, [&] { hinweisForm.Button2->click(); });
      return;
    }
    if (!dialog.isVisible() || okPressed || !dialog.Edit2->text().isEmpty()) return;
    dialog.Edit1->setText(name);
    QTimer::singleShot(0, [&] {
      dialog.OrdnerwaehlenButtonClick();
      okPressed = true;
      clock.start();
      dialog.OKBtn->click();
    });
  });
  poll.start();
  QTimer::singleShot(0, [&] { mainForm.NeuErstellenBtn->click(); });
  QTimer done;
  done.setInterval(5);
  QObject::connect(&done, &QTimer::timeout, [&] {
    if (okPressed && mainForm.Label1->text().startsWith(QStringLiteral("Fertig mit der")) &&
        mainForm.NeuErstellenBtn->isEnabled() && !mainForm.Timer1->enabled())
      app.quit();
    // The dialog refused (a message was shown) and no build started.
    if (okPressed && !dialog.isVisible() && !mainForm.Timer1->enabled() &&
        !mainModuleState().BuildRunning && !mainForm.Label1->text().startsWith("Fertig")) {
      std::fprintf(stderr, "no build: %s\n", boxes.texts().join(" | ").toUtf8().constData());
      app.exit(1);
    }
  });
  done.start();
  if (app.exec() != 0) return 1;
  std::printf("windows: OK to \"%s\" in %.2f s, peak memory %ld MB\n",
              mainForm.Label1->text().toUtf8().constData(), clock.elapsed() / 1000.0,
              bench::peakMemoryKb() / 1024);
  return 0;
}
