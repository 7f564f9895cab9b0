#include "platform/files/DriveMap.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <ostream>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/support/StateWait.h"

using namespace platform;

namespace {

void writeFile(const QString& path, const QByteArray& contents) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(contents);
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A private map file and a fake mount table for every test; mounts are real folders so the
// "is a folder" rule holds.
class DriveMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    savedMap_ = qgetenv("VARNIK_DRIVE_MAP");
    qputenv("VARNIK_DRIVE_MAP", mapPath().toUtf8());
    QDir(dir_.path()).mkpath("mnt/archiv");
    QDir(dir_.path()).mkpath("mnt/usb stick");
    QDir(dir_.path()).mkpath("mnt/ram");
    QDir(dir_.path()).mkpath("mnt/archiv/inner");
    mountInfo_ = dir_.path() + "/mountinfo";
    QByteArray escapedUsb = (dir_.path() + "/mnt/usb\\040stick").toUtf8();
    writeFile(mountInfo_,
              "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
              "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
              "40 27 8:17 / " +
                  (dir_.path() + "/mnt/archiv").toUtf8() +
                  " rw,relatime shared:1 - fuseblk /dev/sdb1 rw\n"
                  "41 27 8:33 / " +
                  escapedUsb +
                  " rw - vfat /dev/sdc1 rw\n"
                  "42 27 0:30 / " +
                  (dir_.path() + "/mnt/ram").toUtf8() +
                  " rw - tmpfs tmpfs rw\n"
                  "43 40 7:0 / " +
                  (dir_.path() + "/mnt/archiv/inner").toUtf8() + " rw - ext4 /dev/loop0 rw\n");
    DriveMap::setMountInfoPath(mountInfo_);
  }
  void TearDown() override {
    DriveMap::setMountInfoPath(QString());
    qputenv("VARNIK_DRIVE_MAP", savedMap_);
  }
  QString mapPath() const { return dir_.path() + "/Laufwerke.txt"; }
  QString root(const QString& name) const { return dir_.path() + "/mnt/" + name; }

  QTemporaryDir dir_;
  QString mountInfo_;
  QByteArray savedMap_;
};

}  // namespace

TEST_F(DriveMapTest, MapFileLinesGiveLettersFoldersAndDevices) {
  writeFile(mapPath(),
            "e: /media/anna/ARCHIV | /dev/sdb1\n"
            "C: /somewhere/else\n"
            "F: /media/anna/Mein Stick/\n"
            "garbage line\n");
  const QList<DriveEntry> entries = DriveMap::entries();
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0].letter, u'C');
  EXPECT_EQ(entries[0].folder, "/");  // C: is always the host root
  EXPECT_EQ(entries[1].letter, u'E');
  EXPECT_EQ(entries[1].folder, "/media/anna/ARCHIV");
  EXPECT_EQ(entries[1].device, "/dev/sdb1");
  EXPECT_EQ(entries[2].folder, "/media/anna/Mein Stick");
  EXPECT_TRUE(entries[2].device.isEmpty());
}

struct PathCase {
  const char* windows;
  const char* host;
};
void PrintTo(const PathCase& c, std::ostream* os) {
  *os << "'" << c.windows << "'";
}
class WindowsToHost : public DriveMapTest, public ::testing::WithParamInterface<PathCase> {};
TEST_P(WindowsToHost, ConvertsByLetter) {
  writeFile(mapPath(), "E: /media/anna/ARCHIV\n");
  EXPECT_EQ(DriveMap::toHostPath(GetParam().windows), GetParam().host);
}
INSTANTIATE_TEST_SUITE_P(
    Paths, WindowsToHost,
    ::testing::Values(PathCase{"C:\\tmp\\x.txt", "/tmp/x.txt"}, PathCase{"c:\\", "/"},
                      PathCase{"C:", "/"},
                      PathCase{"E:\\Akten\\a.pdf", "/media/anna/ARCHIV/Akten/a.pdf"},
                      PathCase{"e:\\Akten\\", "/media/anna/ARCHIV/Akten/"},
                      PathCase{"E:", "/media/anna/ARCHIV"}, PathCase{"G:\\x", ""},  // no letter
                      PathCase{"C:x", ""}, PathCase{"\\\\server\\share", ""},
                      PathCase{"relative\\x", ""}, PathCase{"", ""}));

TEST_F(DriveMapTest, HostToWindowsTakesTheLongestMappedPrefix) {
  writeFile(mapPath(),
            "E: " + root("archiv").toUtf8() + "\nF: " + root("archiv").toUtf8() + "/Akten\n");
  EXPECT_EQ(DriveMap::toWindowsPath(root("archiv") + "/b.pdf"), "E:\\b.pdf");
  EXPECT_EQ(DriveMap::toWindowsPath(root("archiv") + "/Akten/a.pdf"), "F:\\a.pdf");
  EXPECT_EQ(DriveMap::toWindowsPath(root("archiv") + "/Aktenzeichen"), "E:\\Aktenzeichen");
  EXPECT_EQ(DriveMap::toWindowsPath(root("archiv")), "E:\\");
  // Host paths compare as the host does: another letter case is another folder (on C:).
  EXPECT_EQ(DriveMap::toWindowsPath(dir_.path() + "/mnt/ARCHIV/x"),
            "C:" + QString(dir_.path()).replace('/', '\\') + "\\mnt\\ARCHIV\\x");
  EXPECT_EQ(DriveMap::toWindowsPath("/etc/passwd"), "C:\\etc\\passwd");
  EXPECT_EQ(DriveMap::toWindowsPath("/"), "C:\\");
  EXPECT_EQ(DriveMap::toWindowsPath("/tmp/a/../b/"), "C:\\tmp\\b\\");
}

TEST_F(DriveMapTest, NewMountGetsLowestFreeLetterAndKeepsIt) {
  writeFile(mapPath(), "E: /media/somebody\n");
  // The archive mount has no letter: it gets D:, which the map keeps.
  EXPECT_EQ(DriveMap::toWindowsPath(root("archiv") + "/Akten/a.pdf"), "D:\\Akten\\a.pdf");
  EXPECT_TRUE(readFile(mapPath()).contains("D: " + root("archiv").toUtf8() + "\n"));
  // The stick (escaped blank in the mount table) gets F:, E: being taken.
  EXPECT_EQ(DriveMap::toWindowsPath(root("usb stick") + "/x"), "F:\\x");
  // Both stay when asked again and convert back.
  EXPECT_EQ(DriveMap::toWindowsPath(root("archiv") + "/b"), "D:\\b");
  EXPECT_EQ(DriveMap::toHostPath("d:\\Akten\\a.pdf"), root("archiv") + "/Akten/a.pdf");
  EXPECT_EQ(DriveMap::toHostPath("F:\\x"), root("usb stick") + "/x");
  // A mount inside a mount is a volume of its own.
  EXPECT_EQ(DriveMap::toWindowsPath(root("archiv") + "/inner/z"), "G:\\z");
  // A pseudo file system gets no letter: its paths stay under C:.
  EXPECT_TRUE(DriveMap::toWindowsPath(root("ram") + "/r").startsWith("C:\\"));
  const QList<DriveEntry> entries = DriveMap::entries();
  ASSERT_EQ(entries.size(), 5);
  EXPECT_EQ(entries[1].letter, u'D');
}

TEST_F(DriveMapTest, MountOfFindsTheDeepestMount) {
  const std::optional<DriveMap::Mount> inner = DriveMap::mountOf(root("archiv") + "/inner/x");
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->source, "/dev/loop0");
  const std::optional<DriveMap::Mount> stick = DriveMap::mountOf(root("usb stick"));
  ASSERT_TRUE(stick);
  EXPECT_EQ(stick->mountPoint, root("usb stick"));
  EXPECT_EQ(stick->fileSystem, "vfat");
  EXPECT_EQ(DriveMap::mountOf("/etc")->mountPoint, "/");
}

TEST_F(DriveMapTest, SetEntryReplacesTheLineOfItsLetter) {
  DriveMap::setEntry({u'e', "/media/one/", "/dev/sdx1"});
  DriveMap::setEntry({u'F', "/media/two", ""});
  DriveMap::setEntry({u'E', "/media/three", ""});
  DriveMap::setEntry({u'C', "/not/allowed", ""});
  EXPECT_EQ(readFile(mapPath()), "E: /media/three\nF: /media/two\n");
  EXPECT_EQ(DriveMap::entry(u'f')->folder, "/media/two");
  EXPECT_FALSE(DriveMap::entry(u'G'));
}

TEST(DriveMapPath, NamedByEnvironmentElseConfigFolder) {
  const QByteArray saved = qgetenv("VARNIK_DRIVE_MAP");
  const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("VARNIK_DRIVE_MAP", "/x/map.txt");
  EXPECT_EQ(DriveMap::mapFilePath(), "/x/map.txt");
  qunsetenv("VARNIK_DRIVE_MAP");
  qputenv("XDG_CONFIG_HOME", "/cfg");
  EXPECT_EQ(DriveMap::mapFilePath(), "/cfg/Heldrun/Varnik-PDF/Laufwerke.txt");
  qputenv("XDG_CONFIG_HOME", savedConfig);
  qputenv("VARNIK_DRIVE_MAP", saved);
}

// Runs only when a test starts this program as its helper: converts one host path.
TEST(DriveMapHelper, Run) {
  const QString mountInfo = qEnvironmentVariable("VARNIK_TEST_MOUNTINFO");
  if (mountInfo.isEmpty()) GTEST_SKIP() << "helper for the cross-process test";
  DriveMap::setMountInfoPath(mountInfo);
  const QString windows = DriveMap::toWindowsPath(qEnvironmentVariable("VARNIK_TEST_PATH"));
  fprintf(stdout, "windows:%s\n", windows.toUtf8().constData());
}

TEST_F(DriveMapTest, ProgramsAssigningAtOnceNeverShareALetter) {
  std::vector<std::unique_ptr<QProcess>> helpers;
  const QStringList roots = {root("archiv") + "/a", root("usb stick") + "/b",
                             root("archiv") + "/inner/c", root("archiv") + "/d"};
  for (const QString& path : roots) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VARNIK_DRIVE_MAP", mapPath());
    env.insert("VARNIK_TEST_MOUNTINFO", mountInfo_);
    env.insert("VARNIK_TEST_PATH", path);
    process->setProcessEnvironment(env);
    process->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DriveMapHelper.Run"});
    helpers.push_back(std::move(process));
  }
  QStringList letters;
  for (auto& process : helpers) {
    ASSERT_TRUE(process->waitForFinished(testing_support::kStateWaitMs));
    const QByteArray out = process->readAllStandardOutput();
    const qsizetype at = out.indexOf("windows:");
    ASSERT_GE(at, 0);
    letters.append(QString::fromUtf8(out.mid(at + 8, 2)));
  }
  // Two mounts in four conversions: the two archive paths share its letter.
  EXPECT_EQ(letters[0], letters[3]);
  EXPECT_NE(letters[0], letters[1]);
  EXPECT_NE(letters[0], letters[2]);
  EXPECT_NE(letters[1], letters[2]);
  EXPECT_EQ(DriveMap::entries().size(), 4);  // C: and one line per mount
}

namespace {

// The map file's modification time an hour back: a map as a user has it, older than any
// file system's time step.
void settle(const QString& path) {
  struct timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Counts the opens of one file while it lives. The closes are watched too: the kernel folds an
// event into the one before it when both are the same, so opens alone would count as one.
class OpenCounter {
 public:
  explicit OpenCounter(const QString& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(inotify_add_watch(fd_, QFile::encodeName(path).constData(),
                                IN_OPEN | IN_CLOSE_NOWRITE | IN_CLOSE_WRITE),
              0);
  }
  ~OpenCounter() { ::close(fd_); }
  int opens() {
    alignas(inotify_event) char buffer[16384];
    ssize_t got;
    while ((got = ::read(fd_, buffer, sizeof buffer)) > 0)
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_OPEN) ++opens_;
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    return opens_;
  }

 private:
  int fd_;
  int opens_ = 0;
};

}  // namespace

TEST_F(DriveMapTest, AnUnchangedMapIsReadOnce) {
  writeFile(mapPath(), "E: /media/anna/ARCHIV\n");
  settle(mapPath());
  OpenCounter counter(mapPath());
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(DriveMap::toHostPath("E:\\Akten\\a.pdf"), "/media/anna/ARCHIV/Akten/a.pdf");
  EXPECT_EQ(DriveMap::entry(u'E')->folder, "/media/anna/ARCHIV");
  EXPECT_EQ(DriveMap::entries().size(), 2);
  EXPECT_LE(counter.opens(), 1);
}

// Each way the map can change between two lookups; the second lookup sees the new map.
struct MapChange {
  const char* name;
  bool settledBefore;  // the first map older than the file system's time step
  void (*change)(const QString& mapPath);
  const char* folderAfter;  // E:'s folder after the change, "" when E: has none
};
void PrintTo(const MapChange& c, std::ostream* os) {
  *os << c.name;
}
class ChangedMap : public DriveMapTest, public ::testing::WithParamInterface<MapChange> {};
TEST_P(ChangedMap, IsSeenAtTheNextLookup) {
  writeFile(mapPath(), "E: /media/aaaa\n");
  if (GetParam().settledBefore) settle(mapPath());
  EXPECT_EQ(DriveMap::toHostPath("E:\\x"), "/media/aaaa/x");
  GetParam().change(mapPath());
  const std::optional<DriveEntry> after = DriveMap::entry(u'E');
  EXPECT_EQ(after ? after->folder : QString(), GetParam().folderAfter);
}
INSTANTIATE_TEST_SUITE_P(
    Ways, ChangedMap,
    ::testing::Values(
        // Rewritten in place, same size, within the same moment as the first write.
        MapChange{"SameSizeAtOnce", false,
                  [](const QString& map) { writeFile(map, "E: /media/bbbb\n"); }, "/media/bbbb"},
        MapChange{"SameSizeLater", true,
                  [](const QString& map) { writeFile(map, "E: /media/bbbb\n"); }, "/media/bbbb"},
        MapChange{"ReplacedByOurRewrite", true,
                  [](const QString&) {
                    DriveMap::setEntry({u'E', "/media/neu", QString()});
                  },
                  "/media/neu"},
        MapChange{"Removed", true, [](const QString& map) { QFile::remove(map); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriveMapTest, AMapCreatedAfterALookupIsSeen) {
  EXPECT_FALSE(DriveMap::entry(u'E'));
  writeFile(mapPath(), "E: /media/neu\n");
  EXPECT_EQ(DriveMap::toHostPath("E:\\x"), "/media/neu/x");
}
