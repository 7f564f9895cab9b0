// VARNIK_PDF: the main program. Creates its windows in their order and runs the message loop;
// the main window's first paint sets everything up once all windows exist.
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <memory>

#include "app/SearchWindowServices.h"
#include "main/Einstellform.h"
#include "main/HinweisForm.h"
#include "main/MainForm.h"
#include "main/OKBottomDlg.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/GuardedApplication.h"
#include "platform/x11/X11Windows.h"
#include "search/SuchForm.h"

namespace {

// For tests that run the whole program: VARNIK_DIALOG_ANSWERS names a file with one modal
// result per line (6 Yes, 7 No, 1 OK ...), read anew for every dialog, so no test waits for a
// person; VARNIK_DIALOG_LOG names a file that receives the text of every dialog shown.
std::unique_ptr<platform::DialogScript> scriptedAnswersFromEnvironment() {
  const QString answers = qEnvironmentVariable("VARNIK_DIALOG_ANSWERS");
  if (answers.isEmpty()) return nullptr;
  const QString log = qEnvironmentVariable("VARNIK_DIALOG_LOG");
  auto script = std::make_unique<platform::DialogScript>();
  auto used = std::make_shared<int>(0);
  script->onShow([answers, log, used](const platform::ShownDialog& dialog) {
    if (!log.isEmpty()) {
      QFile file(log);
      if (file.open(QIODevice::Append)) file.write(dialog.text.toUtf8() + '\n');
    }
    QFile file(answers);
    QList<QByteArray> lines;
    if (file.open(QIODevice::ReadOnly)) lines = file.readAll().split('\n');
    while (*used < lines.size()) {
      bool ok = false;
      const int answer = lines.at((*used)++).trimmed().toInt(&ok);
      if (ok) return answer;
    }
    return platform::mrCancel;  // no answer left: the safe choice
  });
  return script;
}

}  // namespace

int main(int argc, char** argv) {
  platform::GuardedApplication application(argc, argv);
  platform::setApplicationTitle(QStringLiteral("Varnik-PDF"));
  const std::unique_ptr<platform::DialogScript> script = scriptedAnswersFromEnvironment();

  TMainForm_QX_PDF mainForm;
  TOKBottomDlg okBottomDlg(&mainForm);
  TEinstellform einstellform(&mainForm);
  THinweisForm hinweisForm(&mainForm);
  TSuchForm suchForm(&mainForm);
  // The main window drives the search window through its services; the search window reports
  // to the main window through the handlers of its host.
  mainForm.hostSearchWindow();
  setSearchWindowServices(&suchForm);

  // Closing the main window ends the program, also while a modal window is open (every
  // event loop ends, a running conversion included).
  QObject::connect(&mainForm, &TMainForm_QX_PDF::closed, &application, &QApplication::quit,
                   Qt::QueuedConnection);
  // Other programs find the main window by its class and post it their messages.
  platform::setWindowClass(mainForm.winId(), QStringLiteral("TMainForm_QX_PDF"));
  if (QScreen* screen = mainForm.screen())
    mainForm.move(screen->availableGeometry().center() - mainForm.rect().center());
  mainForm.show();
  return application.exec();
}
