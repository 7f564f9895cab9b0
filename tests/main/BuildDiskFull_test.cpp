// A re-index of PDFs on a real NTFS drive whose database folder lies on a small file system (a
// size-limited tmpfs) that another file has filled up, with the real pdftotext: the build stops
// with the box of a full disk and leaves the older database byte for byte, whether pdftotext's text
// was cut short or a write of the build failed. Once there is room again, the same re-index indexes
// every PDF, the one without text included.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>

#include "main/NewDatabaseDialogLogic.h"
#include "platform/classlib/Dialogs.h"
#include "tests/support/BuildDriving.h"
#include "tests/support/GatedPdftotext.h"
#include "tests/support/MountedNtfsDrive.h"

using namespace newdatabasedialog;
using namespace testing_support;

namespace {

// The drive: a PDF whose text alone passes 2,000,000 characters (a part is written after it),
// a PDF with one page and no text, and two small ones.
void fillDrive(const QString& root) {
  writePdf(root + "/Akten/A.pdf", "Erster Bericht");
  writePdf(root + "/Akten/Leer.pdf", "");
  writePdf(root + "/Akten/B.pdf", numberedLines(30000));
  writePdf(root + "/Akten/C.pdf", "Letzter Bericht");
}
const QStringList kListed{"E:\\Akten\\A.pdf", "E:\\Akten\\Leer.pdf", "E:\\Akten\\B.pdf",
                          "E:\\Akten\\C.pdf"};

// The older database "Akten" as an earlier build left it.
const QList<std::pair<QString, QByteArray>> kOlderFiles{
    {"Akten.dat", "PFAD_UND_ENDUNGEN= E:\\Akten *.pdf    \r\nE:\\Akten\\A.pdf\r\n"},
    {"Akten_UTF8Dokument.txt", " \r\n \r\n \r\n#E:\\Akten\\A.pdf\r\n=======\r\nalter Text\r\n"},
    {"Akten_Utf8_TitelPositionen.txt", "9 #E:\\Akten\\A.pdf\r\n"},
    {"Akten.log", QByteArray("\xFF\xFE \0\r\0\n\0", 8)}};

// A tmpfs of 16 MiB over the program's database folder, with the folders the program expects.
class SmallDatabaseVolume {
 public:
  explicit SmallDatabaseVolume(const QString& databaseFolder) : folder_(databaseFolder) {
    mounted_ =
        ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", 0, "size=16m") == 0;
    QDir().mkpath(folder_ + "/Temp");
    QDir().mkpath(folder_ + "/Suchwoerterlisten");
  }
  ~SmallDatabaseVolume() {
    if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  int64_t freeBytes() const {
    struct statvfs volume;
    if (::statvfs(QFile::encodeName(folder_).constData(), &volume) != 0) return -1;
    return int64_t(volume.f_bavail) * int64_t(volume.f_frsize);
  }
  // Another program's file takes all but `room` bytes of the volume.
  bool fillUpTo(int64_t room) {
    QFile filler(fillerPath());
    if (!filler.open(QIODevice::WriteOnly)) return false;
    const QByteArray block(1 << 16, 'x');
    for (int64_t left = freeBytes() - room; left > 0; left -= block.size())
      if (filler.write(block.constData(), std::min<int64_t>(left, block.size())) < 0) return false;
    return true;
  }
  QString fillerPath() const { return folder_ + "/Fremde_Datei.bin"; }

 private:
  QString folder_;
  bool mounted_ = false;
};

const QString kDiskFullBox =
    "Auf dem Datenträger der Datenbank ist kein Platz mehr frei! Das aktuelle Indizieren ist "
    "gescheitert, die Datenbank bleibt, wie sie vorher war. Schaffen Sie Platz auf dem "
    "Datenträger und starten Sie das Indizieren dann erneut.";

}  // namespace

// How much room the other program's file leaves: too little for B's text (pdftotext cuts it and
// still ends with 0), or room for every text but not for the part written after B.
struct RoomCase {
  const char* name;
  int64_t room;
};
class DiskFull : public ::testing::TestWithParam<RoomCase> {};

TEST_P(DiskFull, StopsTheBuildWithItsBoxAndKeepsTheOlderDatabase) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounts a tmpfs: needs root";
  newDatabaseDialogState() = NewDatabaseDialogState();
  TempFolder driveFolder;
  MountedNtfsDrive drive(driveFolder.hostPath(), u'E', 32, fillDrive);
  ASSERT_TRUE(drive.ready()) << drive.error().toStdString();
  ProgramWindows windows;
  const QString database = windows.program.hostPath("Datenbank");
  SmallDatabaseVolume volume(database);
  ASSERT_TRUE(volume.mounted());
  for (const auto& [name, bytes] : kOlderFiles)
    ASSERT_TRUE(writeHostFile(database + "/" + name, bytes)) << name.toStdString();
  ASSERT_TRUE(writeHostFile(database + "/Haupt_Dateinamen_Liste_Laufwerk_E.txt",
                            kListed.join("\r\n").toUtf8() + "\r\n"));
  // C.pdf is converted only once the other program's file is gone: a build that goes on after a
  // cut text reaches its end with room again, as one does whose disk was full only for a while.
  pdftotextHeldUntil(windows.program.hostPath(), "*C.pdf",
                     "[ ! -e '" + volume.fillerPath().toUtf8() + "' ]");
  ASSERT_TRUE(volume.fillUpTo(GetParam().room));
  platform::DialogScript boxes;
  platform::FolderBrowserScript folders;
  windows.start();
  ASSERT_EQ(windows.mainForm->ListBox1->count(), 1);

  // The other program's file goes once the walk has passed B: a build that took a cut text
  // for a whole one then ends as if all went well.
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (windows.mainForm->caption().contains("C.pdf")) QFile::remove(volume.fillerPath());
  });
  watch.start();
  selectAndReindex(windows, folders);
  watch.stop();
  EXPECT_EQ(windows.mainForm->Label1->text().toStdString(),
            "Fertig mit der abgebrochenen Indizierung.");
  EXPECT_EQ(boxes.texts(), QStringList{kDiskFullBox});
  ASSERT_FALSE(boxes.shown().isEmpty());
  EXPECT_EQ(boxes.shown().last().caption, "Datenträger voll");
  EXPECT_EQ(boxes.shown().last().kind, platform::DialogKind::Error);
  for (const auto& [name, bytes] : kOlderFiles)
    EXPECT_EQ(readHostFile(database + "/" + name), bytes) << name.toStdString();
  EXPECT_EQ(windows.mainForm->ListBox1->count(), 1);

  // Room again: the re-index indexes every PDF, the one without text with its empty page.
  QFile::remove(volume.fillerPath());
  boxes.clear();
  selectAndReindex(windows, folders);
  EXPECT_EQ(boxes.texts(), QStringList());
  EXPECT_EQ(windows.mainForm->Label1->text(), "Fertig mit der Indizierung.");
  QByteArray document;
  for (const QString& path : kListed)
    document +=
        documentEntry(path, extractText(drive.hostPath(path.mid(3).replace('\\', '/'))).text);
  EXPECT_TRUE(document.contains("#E:\\Akten\\Leer.pdf\r\n========\r\n\f\r\n"));
  EXPECT_EQ(readHostFile(database + "/Akten_UTF8Dokument.txt"), document);
}

INSTANTIATE_TEST_SUITE_P(Table, DiskFull,
                         ::testing::Values(RoomCase{"TextCutShort", int64_t(1) << 20},
                                           RoomCase{"PartNotWritten", int64_t(4) << 20}),
                         [](const auto& info) { return std::string(info.param.name); });
