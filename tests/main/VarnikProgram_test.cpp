// The program VARNIK_PDF on a real X server: another program finds its main window by class,
// posts the close message, and the program asks, stores its settings and empties Temp.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <memory>

#include "platform/X11Windows.h"
#include "tests/support/ProgramTestFiles.h"
#include "tests/support/StateWait.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XvfbServer.h"

namespace {

using testing_support::kStateWaitMs;
using testing_support::readFile;
using testing_support::waitFor;
using testing_support::writeFile;

// Posts messages as a short-lived program does: connect, post, and exit at once.
QProcess* startPoster(const QProcessEnvironment& environment, uint32_t wParam) {
  auto* poster = new QProcess;
  QProcessEnvironment env = environment;
  env.insert("VARNIK_TEST_HELPER", "post");
  env.insert("VARNIK_TEST_ARGUMENTS", QString::number(wParam));
  poster->setProcessEnvironment(env);
  poster->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  poster->start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=PosterHelper.Run", "--gtest_brief=1"});
  return poster;
}

class Program : public ::testing::Test {
 protected:
  void TearDown() override {
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished(5000);
    }
  }
  // Starts VARNIK_PDF on the server with its registry and scripted dialogs in `home`; the
  // closing question is answered Yes unless other answers are given. Returns the program's
  // environment.
  QProcessEnvironment startProgram(const testing_support::XvfbServer& server,
                                   const QByteArray& answerText = "6\n") {
    writeFile(answers, answerText);
    QProcessEnvironment environment = server.environment();
    environment.insert("VARNIK_REGISTRY", registry);
    environment.insert("VARNIK_DRIVE_MAP", home.hostPath("Laufwerke.txt"));
    environment.insert("XDG_CONFIG_HOME", home.hostPath("config"));
    environment.insert("VARNIK_DIALOG_ANSWERS", answers);
    environment.insert("VARNIK_DIALOG_LOG", shownLog);
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(base.hostPath());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VARNIK_BIN_DIR) + "/VARNIK_PDF", {});
    return environment;
  }
  testing_support::TempFolder base;
  testing_support::TempFolder home;
  QProcess program;
  const QString registry = home.hostPath("HKCU.reg");
  const QString answers = home.hostPath("answers.txt");
  const QString shownLog = home.hostPath("shown.txt");
};

// Runs only when a test starts this program as its poster.
TEST(PosterHelper, Run) {
  if (qEnvironmentVariable("VARNIK_TEST_HELPER") != u"post") GTEST_SKIP() << "helper";
  platform::X11Display display(qEnvironmentVariable("DISPLAY"));
  const platform::X11WindowId window = display.findWindowByClass("TMainForm_QX_PDF");
  const bool posted =
      window != 0 && display.postMessage(window, platform::CloseRequestMessage,
                                         qEnvironmentVariable("VARNIK_TEST_ARGUMENTS").toUInt());
  ::_exit(posted ? 0 : 3);  // no orderly goodbye to the server
}

TEST_F(Program, ClosesOnThePostedCloseMessageAfterAskingAndStoresItsSettings) {
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.running()) << "Xvfb did not start";
  ASSERT_TRUE(QDir().mkpath(base.hostPath("Datenbank/Temp")));
  writeFile(base.hostPath("Datenbank/Akten.dat"), "PFAD_UND_ENDUNGEN= C:\\Akten\\ *.pdf    \r\n");
  writeFile(base.hostPath("Datenbank/Temp/QX_Ergebnis.htm"), "<html></html>");
  // No to the first closing questions, then Yes.
  constexpr int declined = 20;
  const QProcessEnvironment environment =
      startProgram(server, QByteArray("7\n").repeated(declined) + "6\n");
  ASSERT_TRUE(program.waitForStarted(kStateWaitMs));

  // As another program would: find the main window by its class, wait for its first paint.
  platform::X11Display display(server.display());
  ASSERT_TRUE(display.connected());
  platform::X11WindowId window = 0;
  ASSERT_TRUE(waitFor(
      [&] {
        window = display.findWindowByClass("TMainForm_QX_PDF");
        return window != 0 && readFile(registry).contains("\"Ausgewaehlte_Datenbank\"=\"0\"");
      },
      kStateWaitMs))
      << "no painted main window";
  EXPECT_EQ(display.findWindowByClass("tmainform_qx_pdf"), window);
  EXPECT_EQ(display.findWindowByClass("tmainform_qx_pdf", Qt::CaseSensitive), 0u);
  EXPECT_TRUE(display.bringToFront(window));
  // The caption is set in the first paint too, but reaches the server only when the program
  // flushes its connection, which may come after the registry file is written.
  EXPECT_TRUE(waitFor(
      [&] {
        return display.findWindowByTitle("Die Suchmaschine", Qt::CaseSensitive) == window ||
               display.findWindowByTitle("Administratorberechtigung", Qt::CaseSensitive) == window;
      },
      kStateWaitMs));

  // Another wParam is not the close request. It is posted ahead of the first close request, so
  // the program has handled it before it asks the first time: had it asked for it, every later
  // question would come one post early and the last "Yes" before the last post.
  ASSERT_TRUE(display.postMessage(window, platform::CloseRequestMessage, 98));
  EXPECT_EQ(program.state(), QProcess::Running);

  // Each close request of a poster that exits right after posting arrives and is asked about.
  const QString question = QString::fromUtf8("Varnik-PDF wirklich schließen?");
  const auto asked = [&] { return QString::fromUtf8(readFile(shownLog)).count(question); };
  for (int post = 1; post <= declined + 1; ++post) {
    std::unique_ptr<QProcess> poster(startPoster(environment, platform::CloseRequestWParam));
    ASSERT_TRUE(poster->waitForFinished(kStateWaitMs));
    ASSERT_EQ(poster->exitCode(), 0) << "post " << post;
    if (post > declined) break;
    ASSERT_TRUE(waitFor([&] { return asked() >= post; }, kStateWaitMs))
        << "post " << post << " was lost";
    EXPECT_EQ(asked(), post) << "a question too many";
    EXPECT_EQ(program.state(), QProcess::Running);
  }
  ASSERT_TRUE(program.waitForFinished(kStateWaitMs)) << "the program did not close";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);

  EXPECT_EQ(QString::fromUtf8(readFile(shownLog)).trimmed().split(u'\n'),
            QStringList(declined + 1, question));
  const QByteArray stored = readFile(registry);
  for (const char* value :
       {"\"Ausgewaehlte_Datenbank\"=\"0\"", "\"Hoehe\"=", "\"Weite\"=", "\"SHoehe\"=",
        "\"SWeite\"=", "\"SchriftsizeTextViewer\"=\"10\"", "\"Farbe\"=\"$000090FF\""})
    EXPECT_TRUE(stored.contains(value)) << value;
  EXPECT_TRUE(QFileInfo(base.hostPath("Datenbank/Temp")).isDir());
  EXPECT_TRUE(QDir(base.hostPath("Datenbank/Temp"))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                  .isEmpty());
  EXPECT_TRUE(QFileInfo::exists(base.hostPath("Datenbank/Akten.dat")));
  EXPECT_FALSE(display.windowExists(window) && display.findWindowByClass("TMainForm_QX_PDF"));
}

// What an X tool prints about a window, or empty when the tool fails.
QString xTool(const QProcessEnvironment& environment, const QString& tool,
              const QStringList& arguments) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(tool, arguments);
  if (!process.waitForFinished(kStateWaitMs) || process.exitCode() != 0) return QString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The client size (xwininfo) and the frame extents the window manager publishes (left, right,
// top, bottom), or an empty list.
QList<int> numbersAfter(const QString& text, const QString& label, int count) {
  const qsizetype at = text.indexOf(label);
  if (at < 0) return {};
  static const QRegularExpression number(QStringLiteral("\\d+"));
  QList<int> numbers;
  for (auto it = number.globalMatch(text.mid(at + label.size()));
       it.hasNext() && numbers.size() < count;)
    numbers << it.next().captured().toInt();
  return numbers.size() == count ? numbers : QList<int>{};
}

// With a window manager the design and stored sizes are outer sizes: the client area is what
// is left inside the frame, and the minimum leaves room for it too.
TEST_F(Program, WithAWindowManagerTheStoredSizeIsTheOuterSize) {
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.running()) << "Xvfb did not start";
  testing_support::WindowManager windowManager(server.environment());
  ASSERT_TRUE(windowManager.running()) << "openbox did not start";
  ASSERT_TRUE(QDir().mkpath(base.hostPath("Datenbank/Temp")));
  const QProcessEnvironment environment = startProgram(server);
  ASSERT_TRUE(program.waitForStarted(kStateWaitMs));

  platform::X11Display display(server.display());
  ASSERT_TRUE(display.connected());
  platform::X11WindowId window = 0;
  ASSERT_TRUE(waitFor(
      [&] {
        window = display.findWindowByClass("TMainForm_QX_PDF");
        // The caption comes with the first paint.
        return window != 0 &&
               display.findWindowByTitle("Varnik-PDF - ", Qt::CaseSensitive) == window;
      },
      kStateWaitMs))
      << "no painted main window";
  const QString id = QString::number(window);
  QList<int> client, frame;
  // The first run's 900 x 506 is the outer size once the frame is there.
  const bool framed = waitFor(
      [&] {
        client = numbersAfter(xTool(environment, "xwininfo", {"-id", id}), "Width:", 1) +
                 numbersAfter(xTool(environment, "xwininfo", {"-id", id}), "Height:", 1);
        frame =
            numbersAfter(xTool(environment, "xprop", {"-id", id, "_NET_FRAME_EXTENTS"}), "=", 4);
        return client.size() == 2 && frame.size() == 4 && frame[2] > 0 &&
               client[0] + frame[0] + frame[1] == 900 && client[1] + frame[2] + frame[3] == 506;
      },
      kStateWaitMs);
  ASSERT_EQ(frame.size(), 4) << "no frame extents";
  EXPECT_TRUE(framed) << "client " << client[0] << " x " << client[1] << ", frame " << frame[0]
                      << " " << frame[1] << " " << frame[2] << " " << frame[3];
  const QList<int> minimum =
      numbersAfter(xTool(environment, "xprop", {"-id", id, "WM_NORMAL_HINTS"}), "minimum size:", 2);
  EXPECT_EQ(minimum, (QList<int>{700 - frame[0] - frame[1], 506 - frame[2] - frame[3]}));

  ASSERT_TRUE(
      display.postMessage(window, platform::CloseRequestMessage, platform::CloseRequestWParam));
  ASSERT_TRUE(program.waitForFinished(kStateWaitMs)) << "the program did not close";
  const QByteArray stored = readFile(registry);
  EXPECT_TRUE(stored.contains("\"Hoehe\"=\"506\"")) << stored.toStdString();
  EXPECT_TRUE(stored.contains("\"Weite\"=\"900\"")) << stored.toStdString();
}

TEST(X11WindowsOffscreen, NothingIsFoundAndNothingFails) {
  platform::X11Display display;  // the offscreen platform has no X server
  EXPECT_FALSE(display.connected());
  EXPECT_TRUE(display.topLevelWindows().isEmpty());
  EXPECT_EQ(display.findWindowByClass("TMainForm_QX_PDF"), 0u);
  EXPECT_FALSE(display.postMessage(42, platform::CloseRequestMessage, 99));
  EXPECT_FALSE(display.bringToFront(42));
  platform::X11Display nowhere(":987");
  EXPECT_FALSE(nowhere.connected());
  EXPECT_EQ(nowhere.findWindowByTitle("Koridex", Qt::CaseInsensitive), 0u);
}

}  // namespace
