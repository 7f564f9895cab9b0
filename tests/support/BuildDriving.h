#pragma once
// Driving a whole build through the program's windows in a test: the five windows in their
// order, a program folder with Koridex and pdftotext, the new-database dialog filled through
// its controls, and the bytes a build must write, computed from the real pdftotext.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "assets/tools/PdfMaker.h"
#include "main/Einstellform.h"
#include "main/HinweisForm.h"
#include "main/MainForm.h"
#include "main/OKBottomDlg.h"
#include "platform/classlib/FolderBrowser.h"
#include "platform/text/CodePage.h"
#include "platform/text/UnicodeUnit.h"
#include "search/SuchForm.h"
#include "tests/support/HostFiles.h"
#include "tests/support/KilledProgram.h"
#include "tests/support/StartWindows.h"
#include "tests/support/StateWait.h"
#include "tests/support/TempFolder.h"

namespace testing_support {

// Handles events until the condition holds or the time is up.
inline bool processUntil(const std::function<bool()>& condition, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) {
    if (condition()) return true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return condition();
}

// Runs the action once the window shows: a modal window's steps run inside its own loop,
// however long the way to it takes.
inline void onceShown(QWidget* window, std::function<void()> action) {
  auto* poll = new QTimer(window);
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, window, [poll, window, action = std::move(action)] {
    if (!window->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    action();
  });
  poll->start();
}

// Types a text into a control key by key (characters beyond ASCII as key events with their
// text, which QTest::keyClicks cannot make).
inline void typeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 128)
      QTest::keyClick(widget, char(c.unicode()));
    else
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

inline void writePdf(const QString& hostPath, const QString& text) {
  pdfmaker::TextDocument document;
  document.pages = pdfmaker::pagesOfText(text);
  QDir().mkpath(QFileInfo(hostPath).path());
  pdfmaker::writeFile(hostPath, pdfmaker::textDocumentBytes(document));
}

// A long text of numbered lines with umlauts, for documents whose text passes the size of a
// document part.
inline QString numberedLines(int count) {
  QStringList lines;
  for (int i = 0; i < count; ++i)
    lines.append(QString::number(i) +
                 u" Prüfbericht über die Brücke, Abschnitt mit Maßangaben und Ölflecken 0123"_qs);
  return lines.join(u'\n');
}

// The program's windows over a program folder of their own (BaseFolder), which holds a copy of
// Koridex (it writes its list beside itself) and the pdftotext link.
class ProgramWindows : public StartWindows {
 public:
  ProgramWindows() {
    QDir().mkpath(program.hostPath("Datenbank/Temp"));
    QDir().mkpath(program.hostPath("Datenbank/Suchwoerterlisten"));
    // VARNIK_TEST_BIN_DIR: a copy of the build's programs for a test user the tree is closed to.
    QFile::copy(
        qEnvironmentVariable("VARNIK_TEST_BIN_DIR", QStringLiteral(VARNIK_BIN_DIR)) + "/Koridex",
        program.hostPath("Koridex"));
    QFile::link("/usr/bin/pdftotext", program.hostPath("pdftotext"));
    environment.programWindowsPath = program.windowsPath("VARNIK_PDF");
    environment.currentWindowsDirectory = program.windowsPath();
    environment.screenWidth = 1280;
  }
  ~ProgramWindows() { destroyWindows(); }
  void start() {
    mainModuleState() = MainModuleState();
    searchModuleState() = SearchModuleState();
    makeWindows(environment);
    mainForm->show();
    mainForm->FormPaint();
  }
  // A stand-in for Koridex (a shell script) in place of the real one.
  void replaceKoridex(const QByteArray& script) {
    QFile::remove(program.hostPath("Koridex"));
    writeHostFile(program.hostPath("Koridex"), "#!/bin/sh\n" + script);
    QFile::setPermissions(program.hostPath("Koridex"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QString databaseFile(const QString& name) const { return program.hostPath("Datenbank/" + name); }
  bool finished(int milliseconds) {
    return processUntil(
        [&] {
          return mainForm->NeuErstellenBtn->isEnabled() && !mainForm->UeberwachTimer->enabled() &&
                 !mainForm->Timer1->enabled() && !mainModuleState().BuildRunning;
        },
        milliseconds);
  }

  TempFolder program;
  StartEnvironment environment;
};

// Fills the new-database dialog when it shows: types the name, clicks into the folder field
// (the folder browser script answers with the host folder), answers the notice window's list
// question with Ja or Nein, then presses OK. Steps that open modal windows run from a
// single-shot timer of their own, so the polling goes on inside those windows.
class DialogFiller : public QObject {
 public:
  DialogFiller(ProgramWindows& windows, platform::FolderBrowserScript& folders, QString name,
               QString hostFolder, bool rebuildList)
      : windows_(windows),
        folders_(folders),
        name_(std::move(name)),
        hostFolder_(std::move(hostFolder)),
        rebuildList_(rebuildList) {
    poll_.setInterval(20);
    connect(&poll_, &QTimer::timeout, this, [this] { step(); });
    poll_.start();
  }
  int questionsAnswered() const { return questions_; }
  // The name, folder and extension fields as the dialog showed them first.
  QStringList shownFields() const { return shownFields_; }

 private:
  void step() {
    THinweisForm& notice = *windows_.hinweisForm;
    TOKBottomDlg& dialog = *windows_.dialog;
    if (notice.isVisible()) {
      if (!answering_) {
        answering_ = true;
        ++questions_;
        QTimer::singleShot(0, this, [this, &notice] {
          QTest::mouseClick(rebuildList_ ? notice.Button1 : notice.Button2, Qt::LeftButton);
          answering_ = false;
        });
      }
      return;
    }
    if (!dialog.isVisible() || busy_) return;
    if (stage_ == 0) {
      stage_ = 1;
      if (shownFields_.isEmpty())
        shownFields_ = {dialog.Edit1->text(), dialog.Edit2->text(), dialog.Edit3->text()};
      if (!name_.isEmpty()) typeText(dialog.Edit1, name_);
      if (!hostFolder_.isEmpty()) {
        busy_ = true;
        folders_.answer(hostFolder_);
        QTimer::singleShot(0, this, [this, &dialog] {
          QTest::mouseClick(dialog.Edit2, Qt::LeftButton);
          busy_ = false;
        });
      }
      return;
    }
    if (stage_ == 1) {
      stage_ = 2;
      busy_ = true;
      QTimer::singleShot(0, this, [this, &dialog] {
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
        busy_ = false;
        stage_ = 0;  // the next build fills the dialog again
      });
    }
  }

  ProgramWindows& windows_;
  platform::FolderBrowserScript& folders_;
  QString name_, hostFolder_;
  bool rebuildList_;
  QTimer poll_;
  int stage_ = 0;
  bool busy_ = false;
  bool answering_ = false;
  int questions_ = 0;
  QStringList shownFields_;
};

// Selects the first database of the list and re-indexes it through the re-index button, the
// dialog and the notice window answered as they stand (the list is not made anew).
inline void selectAndReindex(ProgramWindows& windows, platform::FolderBrowserScript& folders) {
  windows.mainForm->ListBox1->setCurrentRow(0);
  DialogFiller filler(windows, folders, QString(), QString(), false);
  QTest::mouseClick(windows.mainForm->ErneutIndiziereBtn, Qt::LeftButton);
  ASSERT_TRUE(windows.finished(300000)) << windows.mainForm->Label1->text().toStdString();
}

// What pdftotext writes for a PDF (its size) and the text the document file holds of it.
struct Extracted {
  QByteArray text;  // line breaks as CR LF
  qint64 size = 0;
  bool written = false;
};
inline Extracted extractText(const QString& hostPdf) {
  QTemporaryDir out;
  QProcess process;
  process.start("/usr/bin/pdftotext",
                {"-layout", "-enc", "UTF-8", hostPdf, out.path() + "/text.txt"});
  process.waitForFinished(kStateWaitMs);
  Extracted result;
  QFile file(out.path() + "/text.txt");
  if (!file.open(QIODevice::ReadOnly)) return result;
  result.written = true;
  result.text = file.readAll();
  result.size = result.text.size();
  result.text.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
  return result;
}

// The lines of one document in the document file (the marker path as UTF-8, pairs as two
// three-byte groups).
inline QByteArray documentEntry(const QString& windowsPath, const QByteArray& text) {
  QByteArray entry = " \r\n \r\n \r\n#" + platform::Utf8Encode(windowsPath) + "\r\n" +
                     QByteArray(windowsPath.size() / 2, '=') + "\r\n";
  if (!text.isEmpty()) entry += text + "\r\n";
  return entry;
}

// Each non-ASCII character as the build stores paths: UTF-8, each byte read as its 1252
// character, UTF-8 again.
inline QByteArray twiceUtf8(const QByteArray& utf8) {
  return platform::ansiToWide(utf8).toUtf8();
}

// The title positions of a document file: the offset of every "#<letter>:\" and its line,
// each line's bytes stored twice encoded.
inline QByteArray titlePositionsOf(const QByteArray& document, QChar letter) {
  const QByteArray prefix = "#" + QByteArray(1, char(letter.unicode())) + ":\\";
  QByteArray out;
  for (qsizetype at = document.indexOf(prefix); at >= 0; at = document.indexOf(prefix, at + 1)) {
    const qsizetype end = document.indexOf("\r\n", at);
    out += QByteArray::number(at) + " " + twiceUtf8(document.mid(at, end - at)) + "\r\n";
  }
  return out;
}

}  // namespace testing_support
