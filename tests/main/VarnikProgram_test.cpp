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
#include <QSize>
#include <memory>

#include "platform/x11/X11Windows.h"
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

// A main window found on the display (see waitForFramedMainWindow).
struct FramedWindow {
  platform::X11WindowId window = 0;
  QList<int> client, frame, corner;
  bool sized = false;
};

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
  // Xvfb with openbox, the Temp folder, and the program started there (the closing question
  // answered Yes); then its painted main window, once its outer size is `outer` (defined below).
  FramedWindow startedUnderWindowManager(QSize outer);

  // Posts the close request and gives the registry file the closing left (empty when the
  // program did not close).
  QByteArray closedByMessage(platform::X11WindowId window) {
    const bool posted =
        display_->postMessage(window, platform::CloseRequestMessage, platform::CloseRequestWParam);
    EXPECT_TRUE(posted);
    const bool closed = posted && program.waitForFinished(kStateWaitMs);
    EXPECT_TRUE(closed) << "the program did not close";
    return closed ? readFile(registry) : QByteArray();
  }

  std::unique_ptr<testing_support::XvfbServer> server_;
  std::unique_ptr<testing_support::WindowManager> windowManager_;
  std::unique_ptr<platform::X11Display> display_;
  QProcessEnvironment environment_;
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
  static const QRegularExpression number(QStringLiteral("-?\\d+"));
  QList<int> numbers;
  for (auto it = number.globalMatch(text.mid(at + label.size()));
       it.hasNext() && numbers.size() < count;)
    numbers << it.next().captured().toInt();
  return numbers.size() == count ? numbers : QList<int>{};
}

// The painted main window on the display, its client size (xwininfo), the frame extents the
// window manager publishes (left, right, top, bottom) and the frame's top-left corner on the
// screen, once client and frame make the outer size looked for (else as last seen).
FramedWindow waitForFramedMainWindow(platform::X11Display& display,
                                     const QProcessEnvironment& environment, QSize outer) {
  FramedWindow found;
  const bool painted = waitFor(
      [&] {
        found.window = display.findWindowByClass("TMainForm_QX_PDF");
        // The caption comes with the first paint.
        return found.window != 0 &&
               display.findWindowByTitle("Varnik-PDF - ", Qt::CaseSensitive) == found.window;
      },
      kStateWaitMs);
  if (!painted) return {};
  const QString id = QString::number(found.window);
  found.sized = waitFor(
      [&] {
        const QString info = xTool(environment, "xwininfo", {"-id", id});
        found.client = numbersAfter(info, "Width:", 1) + numbersAfter(info, "Height:", 1);
        found.corner = numbersAfter(info, "Absolute upper-left X:", 1) +
                       numbersAfter(info, "Absolute upper-left Y:", 1);
        found.frame =
            numbersAfter(xTool(environment, "xprop", {"-id", id, "_NET_FRAME_EXTENTS"}), "=", 4);
        if (found.client.size() != 2 || found.frame.size() != 4 || found.corner.size() != 2 ||
            found.frame[2] <= 0)
          return false;
        found.corner = {found.corner[0] - found.frame[0], found.corner[1] - found.frame[2]};
        return found.client[0] + found.frame[0] + found.frame[1] == outer.width() &&
               found.client[1] + found.frame[2] + found.frame[3] == outer.height();
      },
      kStateWaitMs);
  return found;
}

FramedWindow Program::startedUnderWindowManager(QSize outer) {
  server_ = std::make_unique<testing_support::XvfbServer>();
  EXPECT_TRUE(server_->running()) << "Xvfb did not start";
  windowManager_ = std::make_unique<testing_support::WindowManager>(server_->environment());
  EXPECT_TRUE(windowManager_->running()) << "openbox did not start";
  EXPECT_TRUE(QDir().mkpath(base.hostPath("Datenbank/Temp")));
  if (HasFailure()) return {};
  environment_ = startProgram(*server_);
  display_ = std::make_unique<platform::X11Display>(server_->display());
  EXPECT_TRUE(program.waitForStarted(kStateWaitMs));
  EXPECT_TRUE(display_->connected());
  if (HasFailure()) return {};
  return waitForFramedMainWindow(*display_, environment_, outer);
}

// With a window manager the design and stored sizes are outer sizes: the client area is what
// is left inside the frame, and the minimum leaves room for it too.
TEST_F(Program, WithAWindowManagerTheStoredSizeIsTheOuterSize) {
  // The first run's 900 x 506 is the outer size once the frame is there.
  const FramedWindow main = startedUnderWindowManager(QSize(900, 506));
  ASSERT_NE(main.window, 0u) << "no painted main window";
  ASSERT_EQ(main.frame.size(), 4) << "no frame extents";
  const QList<int>& client = main.client;
  const QList<int>& frame = main.frame;
  EXPECT_TRUE(main.sized) << "client " << client[0] << " x " << client[1] << ", frame " << frame[0]
                          << " " << frame[1] << " " << frame[2] << " " << frame[3];
  const QList<int> minimum = numbersAfter(
      xTool(environment_, "xprop", {"-id", QString::number(main.window), "WM_NORMAL_HINTS"}),
      "minimum size:", 2);
  EXPECT_EQ(minimum, (QList<int>{700 - frame[0] - frame[1], 506 - frame[2] - frame[3]}));

  const QByteArray stored = closedByMessage(main.window);
  EXPECT_TRUE(stored.contains("\"Hoehe\"=\"506\"")) << stored.toStdString();
  EXPECT_TRUE(stored.contains("\"Weite\"=\"900\"")) << stored.toStdString();
}

// Sizes that fit no screen of the server (1280 x 1024), as a hand edit may leave them: the
// windows open at their design sizes, the main window wholly on the screen, and the closing
// stores those sizes, each value once.
TEST_F(Program, AStoredSizeThatFitsNoScreenOpensTheDesignSize) {
  writeFile(registry,
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Heldrun\\Varnik-PDF]\r\n"
            "\"Ausgewaehlte_Datenbank\"=\"0\"\r\n\"Hoehe\"=\"-40000\"\r\n\"Weite\"=\"99999\"\r\n"
            "\"SHoehe\"=\"0\"\r\n\"SWeite\"=\"40000\"\r\n");
  const FramedWindow main = startedUnderWindowManager(QSize(900, 506));
  ASSERT_NE(main.window, 0u) << "no painted main window";
  ASSERT_EQ(main.client.size(), 2);
  EXPECT_TRUE(main.sized) << "client " << main.client[0] << " x " << main.client[1];
  ASSERT_EQ(main.corner.size(), 2);
  EXPECT_GE(main.corner[0], 0);
  EXPECT_GE(main.corner[1], 0);
  EXPECT_LE(main.corner[0] + 900, 1280);
  EXPECT_LE(main.corner[1] + 506, 1024);

  const QByteArray stored = closedByMessage(main.window);
  for (const char* value : {"\"Hoehe\"=\"506\"\r\n", "\"Weite\"=\"900\"\r\n",
                            "\"SHoehe\"=\"500\"\r\n", "\"SWeite\"=\"900\"\r\n"}) {
    EXPECT_EQ(stored.count(value), 1) << value << "\n" << stored.toStdString();
  }
  EXPECT_EQ(stored.count("Hoehe\"="), 2) << "one main and one search window height";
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
