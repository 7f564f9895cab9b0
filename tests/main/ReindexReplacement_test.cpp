// A re-index that splits its document on a real NTFS drive (mkntfs image, ntfs-3g) with the
// real pdftotext: the older database stays byte for byte when the join fails, and a program
// killed at the moment the new document takes the database's place leaves either the older
// document or the whole new one, never a piece.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <poll.h>
#include <QDirIterator>

#include "main/BuildModuleState.h"
#include "main/NewDatabaseDialogLogic.h"
#include "platform/classlib/Dialogs.h"
#include "platform/files/WinFiles.h"
#include "tests/support/BuildDriving.h"
#include "tests/support/GatedPdftotext.h"
#include "tests/support/MountedNtfsDrive.h"

using namespace newdatabasedialog;
using namespace testing_support;

namespace {

// The drive: one PDF whose text alone passes 2,000,000 characters (a part is written after
// it), and two small ones after it.
void fillDrive(const QString& root) {
  writePdf(root + "/Akten/A.pdf", numberedLines(30000));
  writePdf(root + "/Akten/B.pdf", "Zweiter Bericht");
  writePdf(root + "/Akten/C.pdf", "Letzter Bericht");
}
const QStringList kListed{"E:\\Akten\\A.pdf", "E:\\Akten\\B.pdf", "E:\\Akten\\C.pdf"};

// The older database "Akten" as an earlier build left it, and the drive's list.
const QList<std::pair<QString, QByteArray>> kOlderFiles{
    {"Akten.dat", "PFAD_UND_ENDUNGEN= E:\\Akten *.pdf    \r\nE:\\Akten\\A.pdf\r\n"},
    {"Akten_UTF8Dokument.txt", " \r\n \r\n \r\n#E:\\Akten\\A.pdf\r\n=======\r\nalter Text\r\n"},
    {"Akten_Utf8_TitelPositionen.txt", "9 #E:\\Akten\\A.pdf\r\n"},
    {"Akten.log", QByteArray("\xFF\xFE \0\r\0\n\0", 8)}};

void writeOlderDatabase(const QString& databaseFolder) {
  for (const auto& [name, bytes] : kOlderFiles)
    ASSERT_TRUE(writeHostFile(databaseFolder + "/" + name, bytes)) << name.toStdString();
  ASSERT_TRUE(writeHostFile(databaseFolder + "/Haupt_Dateinamen_Liste_Laufwerk_E.txt",
                            kListed.join("\r\n").toUtf8() + "\r\n"));
}

// The document a whole re-index writes, from the real pdftotext.
QByteArray newDocument(const MountedNtfsDrive& drive) {
  QByteArray document;
  for (const QString& path : kListed)
    document +=
        documentEntry(path, extractText(drive.hostPath(path.mid(3).replace('\\', '/'))).text);
  return document;
}

// A file of the build's folder in the temp folder (empty while there is none).
QString buildFolderFile(const QString& databaseFolder, const QString& name) {
  QDirIterator it(databaseFolder + "/Temp", {name}, QDir::Files | QDir::Hidden,
                  QDirIterator::Subdirectories);
  return it.hasNext() ? it.next() : QString();
}

class Reindex : public ::testing::Test {
 protected:
  void SetUp() override {
    newDatabaseDialogState() = NewDatabaseDialogState();
    drive = std::make_unique<MountedNtfsDrive>(driveFolder.hostPath(), u'E', 32, fillDrive);
    ASSERT_TRUE(drive->ready()) << drive->error().toStdString();
  }
  TempFolder driveFolder;
  std::unique_ptr<MountedNtfsDrive> drive;
};

}  // namespace

// Another program holds the first part open without read sharing (a second instance or a virus
// scanner might): the join fails with its box, and every file of the older database stays as it
// was. Once the part is free again, the next re-index puts the whole new document in place.
TEST_F(Reindex, PartHeldOpenFailsTheJoinAndKeepsTheOlderDatabase) {
  ProgramWindows windows;
  platform::DialogScript boxes;
  platform::FolderBrowserScript folders;
  const QString database = windows.program.hostPath("Datenbank");
  writeOlderDatabase(database);
  const QString gate = windows.program.hostPath("frei");
  gatedPdftotext(windows.program.hostPath(), gate, "*C.pdf");
  windows.start();
  ASSERT_EQ(windows.mainForm->ListBox1->count(), 1);

  platform::WinFile holder;
  QString heldPart;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (holder.isOpen()) return;
    const QString part = buildFolderFile(database, "Akten_UTF8Dokument1.txt");
    if (part.isEmpty()) return;
    const QString windowsPart = "C:" + QString(part).replace('/', '\\');
    if (!holder.open(windowsPart, platform::Access::Read, platform::ShareNone,
                     platform::Disposition::OpenExisting))
      return;
    heldPart = windowsPart;
    writeHostFile(gate, "");
  });
  watch.start();
  selectAndReindex(windows, folders);
  watch.stop();
  ASSERT_FALSE(heldPart.isEmpty());
  EXPECT_TRUE(boxes.texts().contains("Datei " + heldPart + " kann nicht geöffnet werden"))
      << boxes.texts().join(" | ").toStdString();
  EXPECT_EQ(windows.mainForm->Label1->text(), "Fertig mit der abgebrochenen Indizierung.");
  for (const auto& [name, bytes] : kOlderFiles)
    EXPECT_EQ(readHostFile(database + "/" + name), bytes) << name.toStdString();
  EXPECT_EQ(windows.mainForm->ListBox1->count(), 1);
  holder.close();

  // The part is free: a re-index replaces the database's files with the new build's.
  boxes.clear();
  selectAndReindex(windows, folders);
  EXPECT_EQ(windows.mainForm->Label1->text(), "Fertig mit der Indizierung.");
  EXPECT_EQ(boxes.texts(), QStringList());
  const QByteArray document = newDocument(*drive);
  EXPECT_GT(document.size(), 2000000);
  EXPECT_EQ(readHostFile(database + "/Akten_UTF8Dokument.txt"), document);
  EXPECT_EQ(readHostFile(database + "/Akten_Utf8_TitelPositionen.txt"),
            titlePositionsOf(document, u'E'));
  EXPECT_EQ(readHostFile(database + "/Akten.dat"),
            "PFAD_UND_ENDUNGEN= E:\\Akten *.pdf    \r\n" + kListed.join("\r\n").toUtf8() + "\r\n");
}

// The title positions cannot be written after the new document took the database's place (a
// folder stands where their file goes, as a full disk would refuse it): the build ends with the
// box, and the older document and information file are back in their places.
TEST_F(Reindex, TitlePositionsThatCannotBeWrittenKeepTheOlderDatabase) {
  ProgramWindows windows;
  platform::DialogScript boxes;
  platform::FolderBrowserScript folders;
  const QString database = windows.program.hostPath("Datenbank");
  writeOlderDatabase(database);
  ASSERT_TRUE(QFile::remove(database + "/Akten_Utf8_TitelPositionen.txt"));
  ASSERT_TRUE(QDir().mkpath(database + "/Akten_Utf8_TitelPositionen.txt/belegt"));
  windows.start();
  ASSERT_EQ(windows.mainForm->ListBox1->count(), 1);

  selectAndReindex(windows, folders);
  ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(" | ").toStdString();
  EXPECT_TRUE(
      boxes.texts()[0].endsWith("Akten_Utf8_TitelPositionen.txt kann nicht erstellt werden"))
      << boxes.texts()[0].toStdString();
  EXPECT_EQ(windows.mainForm->Label1->text(), "Fertig mit der abgebrochenen Indizierung.");
  for (const auto& [name, bytes] : kOlderFiles) {
    if (name.endsWith("_TitelPositionen.txt")) continue;
    EXPECT_EQ(readHostFile(database + "/" + name), bytes) << name.toStdString();
  }
  EXPECT_EQ(windows.mainForm->ListBox1->count(), 1);
}

namespace {

// The other side of the kill test, in a process of its own: the windows over the older
// database, a re-index once the test says so. The test kills this process during it.
constexpr const char* kHelperVariable = "VARNIK_TEST_HELPER";

}  // namespace

TEST(ReindexHelper, Run) {
  if (qEnvironmentVariable(kHelperVariable) != u"reindex") GTEST_SKIP() << "helper";
  const QString shared = qEnvironmentVariable("VARNIK_TEST_SHARED");
  ProgramWindows windows;
  platform::DialogScript boxes;
  platform::FolderBrowserScript folders;
  newDatabaseDialogState() = NewDatabaseDialogState();
  // The test reads the database after this process and removes the folder; a re-index that
  // ends before the kill must leave it standing.
  windows.program.keep();
  writeOlderDatabase(windows.program.hostPath("Datenbank"));
  windows.start();
  ASSERT_TRUE(writeHostFile(shared + "/program", windows.program.hostPath().toUtf8()));
  ASSERT_TRUE(processUntil([&] { return QFile::exists(shared + "/go"); }, 300000));
  selectAndReindex(windows, folders);
  writeHostFile(shared + "/done", windows.mainForm->Label1->text().toUtf8());
}

// The program is killed (SIGKILL) the moment anything happens to the database's document file
// during a re-index that split its document. The file changed once, by one rename, and what
// stands is the older document or the whole new one.
TEST_F(Reindex, KilledAtTheReplacementLeavesTheOlderOrTheWholeNewDocument) {
  TempFolder shared;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kHelperVariable, "reindex");
  environment.insert("VARNIK_TEST_SHARED", shared.hostPath());
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ReindexHelper.Run"});
  ASSERT_TRUE(child.waitForStarted(60000));
  struct RemoveProgram {
    QString path;
    ~RemoveProgram() {
      if (!path.isEmpty()) QDir(path).removeRecursively();
    }
  } program;
  QElapsedTimer clock;
  clock.start();
  // The file appears before its text is in it: the path is read once it is there.
  QFile programFile(shared.hostPath("program"));
  while ((!programFile.exists() || programFile.size() == 0) && child.state() == QProcess::Running &&
         clock.elapsed() < 120000)
    child.waitForReadyRead(10);
  program.path = QString::fromUtf8(readHostFile(shared.hostPath("program")));
  ASSERT_FALSE(program.path.isEmpty()) << child.readAll().toStdString();
  const QString database = program.path + "/Datenbank";
  const QByteArray older = readHostFile(database + "/Akten_UTF8Dokument.txt");
  const QByteArray whole = newDocument(*drive);
  ASSERT_GT(whole.size(), 2000000);

  const int events = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(events, 0);
  ASSERT_GE(inotify_add_watch(
                events, QFile::encodeName(database).constData(),
                IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE),
            0);
  // Each change of the document file's name, in order.
  QList<uint32_t> changes;
  auto readChanges = [&] {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t got = ::read(events, buffer, sizeof buffer);
      if (got <= 0) return;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && QByteArray(event->name) == "Akten_UTF8Dokument.txt")
          changes.append(event->mask);
        at += ssize_t(sizeof(inotify_event)) + event->len;
      }
    }
  };
  ASSERT_TRUE(writeHostFile(shared.hostPath("go"), ""));
  clock.restart();
  while (changes.isEmpty() && child.state() == QProcess::Running && clock.elapsed() < 300000) {
    pollfd waiting{events, POLLIN, 0};
    if (::poll(&waiting, 1, 50) > 0) readChanges();
  }
  // Under heavy load the re-index may have ended before the kill; what stands must hold then too.
  if (child.state() == QProcess::Running) ::kill(pid_t(child.processId()), SIGKILL);
  child.waitForFinished(60000);
  readChanges();
  ::close(events);
  ASSERT_FALSE(changes.isEmpty()) << child.readAll().toStdString();

  EXPECT_EQ(changes, QList<uint32_t>{IN_MOVED_TO}) << "the document file changed more than once";
  const QByteArray standing = readHostFile(database + "/Akten_UTF8Dokument.txt");
  EXPECT_TRUE(standing == older || standing == whole)
      << standing.size() << " bytes, the older document has " << older.size() << ", the new one "
      << whole.size();
}
