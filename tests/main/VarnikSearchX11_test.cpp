// The whole program on a real X server: a database is selected, "&Suchen" opens the search
// window, a text is typed into the real field with key events, Enter starts the search, and
// the window comes back with 1, so the text lands in the database's history file. With a window
// manager: the settings window opened from the search window stands above it, the main window
// behind both, and Qt's own dialogs speak German.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include "app/Settings.h"
#include "platform/x11/X11Windows.h"
#include "search/SearchWindowRules.h"
#include "tests/support/ProgramTestFiles.h"
#include "tests/support/StateWait.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManager.h"
#include "tests/support/X11TestWindow.h"
#include "tests/support/XvfbServer.h"

namespace {

using testing_support::kStateWaitMs;
using testing_support::readFile;
using testing_support::waitFor;
using testing_support::writeFile;

QByteArray utf16File(const QString& text) {
  return QByteArray("\xFF\xFE") +
         QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

class SearchProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    ASSERT_TRUE(QDir().mkpath(base.hostPath("Datenbank/Suchwoerterlisten")));
    ASSERT_TRUE(QDir().mkpath(base.hostPath("Datenbank/Temp")));
    // A database as a build leaves it: information file, document text and title positions.
    writeFile(base.hostPath("Datenbank/Akten.dat"),
              "PFAD_UND_ENDUNGEN= C:\\Akten\\ *.pdf    \r\nC:\\Akten\\a.pdf\r\n");
    const QByteArray marker = "#C:\\Akten\\a.pdf";
    writeFile(base.hostPath("Datenbank/Akten_UTF8Dokument.txt"),
              " \r\n \r\n \r\n" + marker + "\r\n=======\r\nHaus Boot, Tor und H\xC3\xA4user\r\n");
    writeFile(base.hostPath("Datenbank/Akten_Utf8_TitelPositionen.txt"), "9 " + marker + "\r\n");
    writeFile(answers(), "6\n");  // Yes to the closing question at the end
    // The result page goes to a stand-in browser that only notes what it was given.
    ASSERT_TRUE(QDir().mkpath(home.hostPath("bin")));
    QFile browser(home.hostPath("bin/chromium"));
    ASSERT_TRUE(browser.open(QIODevice::WriteOnly));
    browser.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.opened\"\n");
    browser.close();
    browser.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Not a first run (that would write the default browser), the first database selected.
    setting("Ausgewaehlte_Datenbank", "0");
    setting("Browser", "chrome");
  }
  // A setting in the program's registry file, written before it starts.
  void setting(const QString& name, const QString& value) {
    const QByteArray ownRegistry = qgetenv("VARNIK_REGISTRY");
    qputenv("VARNIK_REGISTRY", registry().toUtf8());
    writeSetting(name, value);
    qputenv("VARNIK_REGISTRY", ownRegistry);
  }
  // The database of SetUp with this many documents, each holding "Plan", and their title
  // positions, as a build leaves them.
  void writeDocuments(int count) {
    QByteArray document;
    QByteArray titles;
    for (int i = 0; i < count; ++i) {
      const QByteArray marker = "#C:\\Akten\\" + QByteArray::number(i) + ".pdf";
      document += " \r\n \r\n \r\n";
      titles += QByteArray::number(document.size()) + " " + marker + "\r\n";
      document += marker + "\r\n" + QByteArray(marker.size() / 2, '=') + "\r\nDer Plan\r\n";
    }
    writeFile(base.hostPath("Datenbank/Akten_UTF8Dokument.txt"), document);
    writeFile(base.hostPath("Datenbank/Akten_Utf8_TitelPositionen.txt"), titles);
  }
  void TearDown() override {
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished(5000);
    }
  }
  QString registry() const { return home.hostPath("HKCU.reg"); }
  QString answers() const { return home.hostPath("answers.txt"); }
  QString history() const {
    return base.hostPath("Datenbank/Suchwoerterlisten/Akten_Gesamt_OhneDB_Suchwoerterliste.txt");
  }
  // xdotool as a person at the keyboard: keys go to the window that has the input focus.
  bool xdotool(const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", server.display());
    tool.setProcessEnvironment(environment);
    tool.start("xdotool", arguments);
    if (!tool.waitForFinished(kStateWaitMs)) return false;
    if (output) *output = tool.readAllStandardOutput();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
  }
  QByteArray focusedWindowName() {
    QByteArray out;
    xdotool({"getwindowfocus", "getwindowname"}, &out);
    return out.trimmed();
  }
  QByteArray focusedWindow() {
    QByteArray out;
    xdotool({"getwindowfocus"}, &out);
    return out.trimmed();
  }
  // Without scripted dialogs every dialog is a real one (the test ends the program itself).
  void startProgram(bool scriptedDialogs = true) {
    QProcessEnvironment environment = server.environment();
    environment.insert("VARNIK_REGISTRY", registry());
    environment.insert("VARNIK_DRIVE_MAP", home.hostPath("Laufwerke.txt"));
    environment.insert("XDG_CONFIG_HOME", home.hostPath("config"));
    if (scriptedDialogs) {
      environment.insert("VARNIK_DIALOG_ANSWERS", answers());
      environment.insert("VARNIK_DIALOG_LOG", home.hostPath("shown.txt"));
    }
    // A locale Qt has no translations for.
    environment.insert("LC_ALL", "C");
    environment.insert("PATH", home.hostPath("bin") + ":" + qEnvironmentVariable("PATH"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(base.hostPath());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(VARNIK_BIN_DIR) + "/VARNIK_PDF", {});
    ASSERT_TRUE(program.waitForStarted(kStateWaitMs));
    platform::X11Display display(server.display());
    // The first paint's set-up has run once its selection is stored and its caption shows; the
    // keys sent after it are handled after it.
    ASSERT_TRUE(waitFor(
        [&] {
          mainWindow = display.findWindowByClass("TMainForm_QX_PDF");
          return mainWindow != 0 &&
                 readFile(registry()).contains("\"Ausgewaehlte_Datenbank\"=\"0\"") &&
                 display.findWindowByTitle("Varnik-PDF -", Qt::CaseSensitive) == mainWindow;
        },
        kStateWaitMs))
        << "no painted main window";
  }
  // "&Suchen" through its key; the search window takes the focus, its field first.
  void openSearchWindow() {
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", QString::number(mainWindow)}));
    const QByteArray mainId = focusedWindow();
    ASSERT_TRUE(xdotool({"key", "alt+s"}));
    QByteArray focused;
    ASSERT_TRUE(waitFor(
        [&] {
          focused = focusedWindow();
          return !focused.isEmpty() && focused != mainId && focused != "0";
        },
        kStateWaitMs))
        << "the search window did not take the focus";
    // Its first paint's set-up runs right after the paint and gives the window its minimum
    // size; keys sent after that are handled after it.
    ASSERT_TRUE(waitFor([&] { return hasSearchWindowMinimum(focused); }, kStateWaitMs))
        << "the search window's first paint did not run";
  }
  // Whether the window's size hints carry the search window's minimum size.
  bool hasSearchWindowMinimum(const QByteArray& window) {
    QProcess xprop;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", server.display());
    xprop.setProcessEnvironment(environment);
    xprop.start("xprop", {"-id", QString::fromLatin1(window), "WM_NORMAL_HINTS"});
    if (!xprop.waitForFinished(kStateWaitMs)) return false;
    return xprop.readAllStandardOutput().contains(
        "minimum size: " + QByteArray::number(searchwindow::kMinimumSize.width()) + " by " +
        QByteArray::number(searchwindow::kMinimumSize.height()));
  }
  // A click at a point of a window's client area.
  void clickAt(platform::X11WindowId window, int x, int y) {
    ASSERT_TRUE(xdotool({"mousemove", "--sync", "--window", QString::number(window),
                         QString::number(x), QString::number(y), "click", "1"}));
  }
  int clientWidth(platform::X11WindowId window) {
    QByteArray out;
    if (!xdotool({"getwindowgeometry", "--shell", QString::number(window)}, &out)) return 0;
    static const QRegularExpression width(QStringLiteral("WIDTH=(\\d+)"));
    return width.match(QString::fromLatin1(out)).captured(1).toInt();
  }
  // The title bar's settings button sits second from the right edge (two 42-pixel buttons).
  void clickSettingsButton(platform::X11WindowId window) {
    const int width = clientWidth(window);
    ASSERT_GT(width, 0);
    clickAt(window, width - 61, 20);
  }
  platform::X11WindowId waitForWindowTitled(const QString& title) {
    platform::X11Display display(server.display());
    platform::X11WindowId window = 0;
    waitFor(
        [&] {
          window = display.findWindowByTitle(title, Qt::CaseSensitive);
          return window != 0;
        },
        kStateWaitMs);
    return window;
  }
  // The window manager's stacking order of the program's windows, bottom first.
  static QList<platform::X11WindowId> stacking(const testing_support::WindowManager& manager) {
    QList<platform::X11WindowId> windows;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    const QString text = manager.rootProperty("_NET_CLIENT_LIST_STACKING");
    for (auto it = id.globalMatch(text.mid(text.indexOf(u'#'))); it.hasNext();)
      windows << it.next().captured().toULong(nullptr, 16);
    return windows;
  }

  void closeProgram() {
    platform::X11Display display(server.display());
    ASSERT_TRUE(display.postMessage(mainWindow, platform::CloseRequestMessage,
                                    platform::CloseRequestWParam));
    ASSERT_TRUE(program.waitForFinished(kStateWaitMs)) << "the program did not close";
    EXPECT_EQ(program.exitCode(), 0);
  }

  testing_support::XvfbServer server;
  testing_support::TempFolder base;
  testing_support::TempFolder home;
  QProcess program;
  platform::X11WindowId mainWindow = 0;
};

TEST_F(SearchProgram, TypedTextAndEnterGoIntoTheHistoryFile) {
  startProgram();
  openSearchWindow();
  ASSERT_TRUE(xdotool({"type", "--delay", "30", "Haus Boot"}));
  ASSERT_TRUE(xdotool({"key", "Return"}));
  ASSERT_TRUE(waitFor([&] { return QFile::exists(history()); }, kStateWaitMs))
      << "no history file: the window did not come back with 1";
  EXPECT_EQ(readFile(history()), utf16File("Haus Boot\r\n"));

  // Esc closes the window with 2: nothing is added (the program handles the Esc before the
  // next search, whose history below would then hold "Dach" too).
  openSearchWindow();
  ASSERT_TRUE(xdotool({"type", "--delay", "30", "Dach"}));
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  EXPECT_EQ(readFile(history()), utf16File("Haus Boot\r\n"));

  // The next search puts its text on top.
  openSearchWindow();
  ASSERT_TRUE(xdotool({"type", "--delay", "30", "Tor"}));
  ASSERT_TRUE(xdotool({"key", "Return"}));
  ASSERT_TRUE(waitFor([&] { return readFile(history()) == utf16File("Tor\r\nHaus Boot\r\n"); },
                      kStateWaitMs))
      << readFile(history()).toHex().toStdString()
      << " shown: " << readFile(home.hostPath("shown.txt")).toStdString();
  closeProgram();
}

// Enter pressed again while the search runs presses nothing: one run, its first page opened
// once, the window back with 1 (the text in the history), and the last page counts every
// document.
TEST_F(SearchProgram, EnterPressedAgainDuringTheRunLeavesOneRunThatCountsAll) {
  constexpr int kDocuments = 20000;
  writeDocuments(kDocuments);
  startProgram();
  openSearchWindow();
  ASSERT_TRUE(xdotool({"type", "--delay", "30", "Plan"}));
  ASSERT_TRUE(xdotool({"key", "Return"}));
  const QByteArray running = u"Suche läuft..."_qs.toUtf8();
  ASSERT_TRUE(waitFor([&] { return focusedWindowName() == running; }, kStateWaitMs))
      << "the search did not start";
  ASSERT_TRUE(xdotool({"key", "Return"}));
  ASSERT_EQ(focusedWindowName(), running) << "the run was over before the second Enter";
  const QString opened = home.hostPath("bin/chromium.opened");
  ASSERT_TRUE(waitFor([&] { return QFile::exists(opened); }, 2 * kStateWaitMs))
      << "no page was opened";
  EXPECT_TRUE(waitFor([&] { return QFile::exists(history()); }, kStateWaitMs))
      << "the text is not in the history of a search without a loaded document";
  const QByteArray last =
      readFile(base.hostPath(QString("Datenbank/Temp/QX_Ergebnis%1.htm").arg(kDocuments / 25)));
  EXPECT_TRUE(last.contains(QString("wurde in %1 Dateien gefunden.").arg(kDocuments).toUtf8()))
      << last.left(1500).toStdString();
  EXPECT_EQ(readFile(opened).count('\n'), 1);
  closeProgram();
}

TEST_F(SearchProgram, HandedOverTextOfASiblingProgramInControlMode) {
  // The control folder is the base folder itself; the sibling program's window exists and
  // its hand-over file holds the text, in UTF-16 with its mark.
  setting("Varnik_Control", base.windowsPath());
  writeFile(base.hostPath("Datenbank/Suchtext.txt"), utf16File(u"Häuser"_qs));
  testing_support::X11TestWindow sibling(server.display(), "TMainform_QX_ORBIT");
  ASSERT_TRUE(sibling.created());
  startProgram();
  openSearchWindow();
  ASSERT_TRUE(xdotool({"key", "Return"}));
  ASSERT_TRUE(waitFor([&] { return QFile::exists(history()); }, kStateWaitMs))
      << "the handed-over text was not searched";
  EXPECT_EQ(readFile(history()), utf16File(u"Häuser\r\n"_qs));
  EXPECT_FALSE(QFile::exists(base.hostPath("Datenbank/Suchtext.txt")));
  closeProgram();
}

TEST_F(SearchProgram, SettingsFromTheSearchWindowStandAboveItWithTheMainWindowBehind) {
  testing_support::WindowManager windowManager(server.environment());
  ASSERT_TRUE(windowManager.running()) << "openbox did not start";
  startProgram();
  openSearchWindow();
  const platform::X11WindowId searchWindow = focusedWindow().toULong();
  ASSERT_NE(searchWindow, 0u);
  ASSERT_NE(searchWindow, mainWindow);
  clickSettingsButton(searchWindow);
  const platform::X11WindowId settingsWindow = waitForWindowTitled("Einstellungen");
  ASSERT_NE(settingsWindow, 0u) << "no settings window";
  // The window manager restacks after the map: wait for the order it settles on.
  QList<platform::X11WindowId> order;
  const bool stacked = waitFor(
      [&] {
        order = stacking(windowManager);
        return order.contains(settingsWindow) && order.contains(searchWindow) &&
               order.contains(mainWindow) && order.last() == settingsWindow &&
               order.indexOf(mainWindow) < order.indexOf(searchWindow);
      },
      kStateWaitMs);
  ASSERT_TRUE(order.contains(settingsWindow) && order.contains(searchWindow) &&
              order.contains(mainWindow));
  EXPECT_TRUE(stacked);
  EXPECT_LT(order.indexOf(mainWindow), order.indexOf(searchWindow));
  EXPECT_LT(order.indexOf(searchWindow), order.indexOf(settingsWindow));
  EXPECT_EQ(order.last(), settingsWindow);

  // Closed again, the search window is still in front of the main window.
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  ASSERT_TRUE(
      waitFor([&] { return !stacking(windowManager).contains(settingsWindow); }, kStateWaitMs));
  order = stacking(windowManager);
  EXPECT_LT(order.indexOf(mainWindow), order.indexOf(searchWindow));
  closeProgram();
}

TEST_F(SearchProgram, QtsOwnDialogsSpeakGermanWhereQtHasNoTranslationForTheLocale) {
  testing_support::WindowManager windowManager(server.environment());
  ASSERT_TRUE(windowManager.running()) << "openbox did not start";
  startProgram(false);
  clickSettingsButton(mainWindow);
  const platform::X11WindowId settingsWindow = waitForWindowTitled("Einstellungen");
  ASSERT_NE(settingsWindow, 0u) << "no settings window";
  // Clicked once the window manager has given it the focus (it is mapped where it stays).
  ASSERT_TRUE(waitFor([&] { return focusedWindow().toULong() == settingsWindow; }, kStateWaitMs))
      << "the settings window did not take the focus";
  clickAt(settingsWindow, 200, 70);  // "Fenster Hintergrund Farben ändern"
  // Qt's colour dialog under its German title ("Select Color" in English).
  EXPECT_NE(waitForWindowTitled("Farbauswahl"), 0u);
}

}  // namespace
