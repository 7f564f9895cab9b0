// Two instances of the program VARNIK_PDF on one program folder, on one real X server, driven
// as a user drives them (xdotool: keys and clicks into the real windows, the real folder
// browser), both building the database "Gleich". The first build is held at its first PDF by
// a gated pdftotext; the second instance's build of the name is refused with a box, which its
// scripted dialogs answer; the first build completes and the database is its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <optional>

#include "tests/support/GatedPdftotext.h"
#include "tests/support/ProgramTestFiles.h"
#include "tests/support/StateWait.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPdf.h"
#include "tests/support/XvfbServer.h"

namespace {

using testing_support::gatedPdftotext;
using testing_support::kStateWaitMs;
using testing_support::readFile;
using testing_support::waitFor;
using testing_support::writeFile;

// The first build's documents: "Viele" holds this many, "Wenige" three.
constexpr int kMany = 40;

const QString kRunningBox = QString::fromUtf8(
    "Die Datenbank \"Gleich\" wird gerade von einem anderen Fenster von Varnik-PDF erstellt oder "
    "aktualisiert. Warten Sie, bis diese Indizierung fertig ist, und starten Sie dann erneut.");
const QString kNameTakenBox =
    QStringLiteral("Dieser Name existiert schon! Geben Sie einen anderen ein!");

// One running VARNIK_PDF with a home of its own: registry, scripted answers, the log of the
// boxes it showed, and a desktop (where the folder browser opens) in the folder it indexes.
struct Instance {
  QProcess process;
  testing_support::TempFolder home;
  QString mainWindow;

  QString shown() const { return QString::fromUtf8(readFile(home.hostPath("shown.txt"))); }
  ~Instance() {
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    process.waitForFinished(5000);
  }
};

class TwoInstances : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    ASSERT_TRUE(QDir().mkpath(program.hostPath("Datenbank/Temp")));
    ASSERT_TRUE(QDir().mkpath(program.hostPath("Datenbank/Suchwoerterlisten")));
    gatedPdftotext(program.hostPath(), gate());
    // The drive E: holds many documents in "Viele" and three in "Wenige"; its list is there
    // already, so no build starts the drive's lister. The map names an image that begins with
    // an NTFS boot sector, which is what the folder's drive is tested for.
    QByteArray list;
    for (const auto& [folder, count] : {std::pair{"Viele", kMany}, std::pair{"Wenige", 3}}) {
      for (int i = 0; i < count; ++i) {
        const QString name =
            QString("%1/%2.pdf").arg(QLatin1String(folder)).arg(i, 3, 10, QChar('0'));
        QDir().mkpath(drive.hostPath(QLatin1String(folder)));
        ASSERT_TRUE(testing_support::writeTestPdf(
            drive.hostPath(name), {QString("Text %1 %2").arg(QLatin1String(folder)).arg(i)}));
        list += "E:\\" + name.toUtf8().replace('/', '\\') + "\r\n";
      }
    }
    writeFile(program.hostPath("Datenbank/Haupt_Dateinamen_Liste_Laufwerk_E.txt"), list);
    QByteArray boot(4096, '\0');
    boot.replace(3, 8, "NTFS    ");
    boot[510] = char(0x55);
    boot[511] = char(0xAA);
    writeFile(shared.hostPath("ntfs.img"), boot);
    writeFile(driveMap(), "E: " + QDir(drive.hostPath()).absolutePath().toUtf8() + " | " +
                              shared.hostPath("ntfs.img").toUtf8() + "\n");
  }

  QString gate() const { return shared.hostPath("frei"); }
  QString driveMap() const { return shared.hostPath("Laufwerke.txt"); }
  QString database(const QString& file) const { return program.hostPath("Datenbank/" + file); }
  // The claim files of the database folder (a build holds one while it runs).
  QStringList claims() const {
    return QDir(program.hostPath("Datenbank"))
        .entryList({".Anspruch-*"}, QDir::Files | QDir::Hidden);
  }

  // Starts VARNIK_PDF whose folder browser opens in the drive's `folder`; its main window,
  // once it has been painted.
  void start(Instance& instance, const QString& folder) {
    const QString config = instance.home.hostPath("config");
    ASSERT_TRUE(QDir().mkpath(config));
    writeFile(config + "/user-dirs.dirs",
              "XDG_DESKTOP_DIR=\"" + QDir(drive.hostPath(folder)).absolutePath().toUtf8() + "\"\n");
    // Every box is answered OK.
    writeFile(instance.home.hostPath("answers.txt"), QByteArray("1\n").repeated(20));
    QProcessEnvironment environment = server.environment();
    environment.insert("VARNIK_REGISTRY", instance.home.hostPath("HKCU.reg"));
    environment.insert("VARNIK_DRIVE_MAP", driveMap());
    environment.insert("XDG_CONFIG_HOME", config);
    environment.insert("VARNIK_DIALOG_ANSWERS", instance.home.hostPath("answers.txt"));
    environment.insert("VARNIK_DIALOG_LOG", instance.home.hostPath("shown.txt"));
    instance.process.setProcessEnvironment(environment);
    instance.process.setWorkingDirectory(program.hostPath());
    instance.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    instance.process.start(QStringLiteral(VARNIK_BIN_DIR) + "/VARNIK_PDF", {});
    ASSERT_TRUE(instance.process.waitForStarted(kStateWaitMs));
    instance.mainWindow = windowOf(instance, "^Varnik-PDF - ");
    ASSERT_FALSE(instance.mainWindow.isEmpty()) << "no painted main window";
  }

  // xdotool as a person at the keyboard and the mouse; its output, or nullopt when it failed.
  std::optional<QByteArray> xdotool(const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", server.display());
    tool.setProcessEnvironment(environment);
    tool.start("xdotool", arguments);
    if (!tool.waitForFinished(kStateWaitMs) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0)
      return std::nullopt;
    return tool.readAllStandardOutput();
  }
  // The instance's shown window whose title matches, once there is one (empty when none came).
  QString windowOf(const Instance& instance, const QString& title) {
    QString window;
    waitFor(
        [&] {
          const std::optional<QByteArray> found =
              xdotool({"search", "--all", "--onlyvisible", "--pid",
                       QString::number(instance.process.processId()), "--name", title});
          window = found ? QString::fromLatin1(found->trimmed()).section('\n', 0, 0) : QString();
          return !window.isEmpty();
        },
        kStateWaitMs);
    return window;
  }
  bool shows(const Instance& instance, const QString& title) {
    return xdotool({"search", "--all", "--onlyvisible", "--pid",
                    QString::number(instance.process.processId()), "--name", title})
        .has_value();
  }
  // Keys into the window once it has the input focus.
  bool keys(const QString& window, const QStringList& keys) {
    return xdotool({"windowfocus", "--sync", window}) && xdotool(QStringList{"key"} + keys);
  }
  // A click into the window, raised above the other instance's windows first.
  bool click(const QString& window, int x, int y) {
    return xdotool({"windowraise", window}) &&
           xdotool({"mousemove", "--sync", "--window", window, QString::number(x),
                    QString::number(y), "click", "1"});
  }

  // The question about the drive's list, answered "Nein": the list stays as it is.
  void answerTheListQuestion(const Instance& instance) {
    const QString notice = windowOf(instance, "^Information$");
    ASSERT_FALSE(notice.isEmpty()) << "no question about the drive's list";
    ASSERT_TRUE(keys(notice, {"Escape"}));
    ASSERT_TRUE(waitFor([&] { return !shows(instance, "^Information$"); }, kStateWaitMs));
  }
  // OK with the mouse: a key in the folder field would open the folder browser again.
  void pressOk(const QString& dialog) { ASSERT_TRUE(click(dialog, 205, 390)); }
  void waitUntilClosed(const Instance& instance) {
    ASSERT_TRUE(waitFor([&] { return !shows(instance, "^Neue Datenbank$"); }, kStateWaitMs))
        << "the dialog stayed open";
  }
  // "Neue DB erstellen": the name typed, the folder chosen in the folder browser (it opens in
  // the folder), the list question, OK.
  void buildNew(const Instance& instance, const QString& name) {
    ASSERT_TRUE(keys(instance.mainWindow, {"alt+n"}));
    const QString dialog = windowOf(instance, "^Neue Datenbank$");
    ASSERT_FALSE(dialog.isEmpty()) << "no new-database dialog";
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", dialog}));
    ASSERT_TRUE(xdotool({"type", "--delay", "30", name}));
    ASSERT_TRUE(click(dialog, 244, 180));  // the folder field
    const QString browser = windowOf(instance, "^Ordner zum Scannen");
    ASSERT_FALSE(browser.isEmpty()) << "no folder browser";
    ASSERT_TRUE(keys(browser, {"Return"}));
    answerTheListQuestion(instance);
    pressOk(dialog);
    waitUntilClosed(instance);
  }
  // "DB erneut indizieren" of the selected database, OK to the dialog as it shows it, the list
  // question.
  void reindex(const Instance& instance) {
    // The button keeps its distance to the window's right and bottom edges.
    const std::optional<QByteArray> geometry =
        xdotool({"getwindowgeometry", "--shell", instance.mainWindow});
    ASSERT_TRUE(geometry);
    static const QRegularExpression width("WIDTH=(\\d+)"), height("HEIGHT=(\\d+)");
    const int w = width.match(QString::fromLatin1(*geometry)).captured(1).toInt();
    const int h = height.match(QString::fromLatin1(*geometry)).captured(1).toInt();
    ASSERT_TRUE(click(instance.mainWindow, 636 + 110 + w - 890, 281 + 22 + h - 468));
    const QString dialog = windowOf(instance, "^Neue Datenbank$");
    ASSERT_FALSE(dialog.isEmpty()) << "no dialog of the re-index";
    pressOk(dialog);
    answerTheListQuestion(instance);
    waitUntilClosed(instance);
  }

  // The first build is held at its first PDF; its claim stands.
  bool held() { return QFile::exists(gate() + ".erreicht") && claims().size() == 1; }
  // The held build goes on; true once it has completed and given its claim up.
  bool released() {
    writeFile(gate(), "");
    return waitFor([&] { return QFile::exists(database("Gleich.log")) && claims().isEmpty(); },
                   kStateWaitMs);
  }

  testing_support::XvfbServer server;
  testing_support::TempFolder program;  // the one program folder of both
  testing_support::TempFolder drive;
  testing_support::TempFolder shared;
};

// The database "Gleich" as a build over "Viele" writes it.
void expectTheFirstBuildsDatabase(const QByteArray& info, const QByteArray& document) {
  EXPECT_TRUE(info.startsWith("PFAD_UND_ENDUNGEN= E:\\Viele")) << info.left(80).toStdString();
  EXPECT_EQ(info.count("\r\nE:\\Viele\\"), kMany);
  EXPECT_FALSE(info.contains("Wenige"));
  EXPECT_TRUE(document.contains("Text Viele 0"));
  EXPECT_TRUE(document.contains("Text Viele " + QByteArray::number(kMany - 1)));
  EXPECT_FALSE(document.contains("Wenige"));
}

TEST_F(TwoInstances, TheSecondNewBuildOfANameBeingBuiltIsRefusedAndTheFirstCompletes) {
  Instance first, second;
  start(first, "Viele");
  start(second, "Wenige");
  buildNew(first, "Gleich");
  ASSERT_TRUE(waitFor([&] { return held(); }, kStateWaitMs)) << "the first build did not start";

  buildNew(second, "Gleich");
  ASSERT_TRUE(waitFor([&] { return second.shown().contains(kRunningBox); }, kStateWaitMs))
      << second.shown().toStdString();
  EXPECT_EQ(second.shown(), kRunningBox + "\n");
  EXPECT_EQ(claims().size(), 1);

  ASSERT_TRUE(released()) << "the first build did not complete";
  const QByteArray info = readFile(database("Gleich.dat"));
  const QByteArray document = readFile(database("Gleich_UTF8Dokument.txt"));
  expectTheFirstBuildsDatabase(info, document);
  EXPECT_EQ(first.shown(), QString());

  // The second instance's user starts again once the first build is done, as the box told
  // him: its list was read before "Gleich" existed, and the name is refused now as taken,
  // instead of the new build replacing the first one's database.
  buildNew(second, "Gleich");
  ASSERT_TRUE(waitFor(
      [&] {
        return second.shown().contains(kNameTakenBox) ||
               (readFile(database("Gleich.dat")).contains("Wenige") && claims().isEmpty());
      },
      kStateWaitMs));
  EXPECT_EQ(second.shown(), kRunningBox + "\n" + kNameTakenBox + "\n");
  // As text, so a replaced database shows which folder it came from.
  EXPECT_EQ(QString::fromUtf8(readFile(database("Gleich.dat"))), QString::fromUtf8(info));
  EXPECT_EQ(QString::fromUtf8(readFile(database("Gleich_UTF8Dokument.txt"))),
            QString::fromUtf8(document));
}

TEST_F(TwoInstances, TheSecondReindexOfADatabaseBeingReindexedIsRefused) {
  // "Gleich" as an older build over "Viele" left it, the entry both lists select.
  writeFile(database("Gleich.dat"),
            "PFAD_UND_ENDUNGEN= E:\\Viele *.pdf    \r\nE:\\Viele\\000.pdf\r\n");
  writeFile(database("Gleich_UTF8Dokument.txt"),
            " \r\n \r\n \r\n#E:\\Viele\\000.pdf\r\n========\r\nalter Text\r\n");
  Instance first, second;
  start(first, "Viele");
  start(second, "Wenige");
  reindex(first);
  ASSERT_TRUE(waitFor([&] { return held(); }, kStateWaitMs)) << "the re-index did not start";

  reindex(second);
  ASSERT_TRUE(waitFor([&] { return second.shown().contains(kRunningBox); }, kStateWaitMs))
      << second.shown().toStdString();
  EXPECT_EQ(second.shown(), kRunningBox + "\n");

  ASSERT_TRUE(released()) << "the re-index did not complete";
  expectTheFirstBuildsDatabase(readFile(database("Gleich.dat")),
                               readFile(database("Gleich_UTF8Dokument.txt")));
  EXPECT_EQ(first.shown(), QString());
}

}  // namespace
