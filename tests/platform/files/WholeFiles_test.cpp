// Whole files through a descriptor: reading to the end, and the file written beside its target.
#include "platform/files/WholeFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "tests/support/TempFolder.h"

namespace {

// Turns a Qt path into the local 8-bit bytes that the POSIX calls take.
QByteArray hostBytes(const QString& path) {
  return QFile::encodeName(path);
}

QByteArray contentsOf(const QString& path) {
  QFile file(path);
  // A missing or unreadable file reads as the text <missing>, so a check against real contents
  // fails on it.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One file's contents and how far the descriptor is moved before readToEnd runs; the expected
// result is the bytes from that offset on.
struct ReadCase {
  const char* name;
  QByteArray bytes;
  int skip;  // bytes read before readToEnd takes over
};
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadToEnd : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadToEnd, GivesTheRestOfTheFile) {
  testing_support::TempFolder folder;
  ASSERT_TRUE(folder.writeFile("f", GetParam().bytes));
  const int fd = ::open(hostBytes(folder.hostPath("f")).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::lseek(fd, GetParam().skip, SEEK_SET), GetParam().skip);
  // Starts with other contents, so the check shows that readToEnd replaces them rather than
  // appending.
  QByteArray contents = "alt";
  EXPECT_TRUE(platform::readToEnd(fd, contents));
  ::close(fd);
  EXPECT_TRUE(contents == GetParam().bytes.mid(GetParam().skip));
}

// Covers an empty file, a start after an offset, exactly 65536 bytes, one byte more after a
// three-byte skip, and 200003 bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadToEnd,
    ::testing::Values(ReadCase{"empty", QByteArray(), 0}, ReadCase{"short", "abc\r\n", 0},
                      ReadCase{"after two bytes", "abc\r\n", 2},
                      ReadCase{"one piece exactly", QByteArray(65536, 'y'), 0},
                      ReadCase{"a piece and a little", QByteArray(65536, 'y') + "z", 3},
                      ReadCase{"large", QByteArray(200000, 'x') + "end", 0}));

TEST(ReadToEnd, ReadsAPipeWithoutLength) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const QByteArray bytes = QByteArray(100000, 'p');
  // Only 60000 of the 100000 bytes are written, so the write finishes before anything reads;
  // closing the write end then gives the reader its end of input.
  ASSERT_EQ(::write(ends[1], bytes.constData(), 60000), 60000);  // within the pipe's buffer
  ::close(ends[1]);
  QByteArray contents;
  EXPECT_TRUE(platform::readToEnd(ends[0], contents));
  ::close(ends[0]);
  EXPECT_EQ(contents.size(), 60000);
}

TEST(FileBeside, ReplacesTheTargetOnlyOnCommit) {
  testing_support::TempFolder folder;
  ASSERT_TRUE(folder.writeFile("ziel.txt", "alt"));
  const QString beside = folder.hostPath(".ziel.txt.1.tmp");
  for (const bool sync : {false, true}) {
    platform::FileBeside file;
    ASSERT_TRUE(file.create(AT_FDCWD, hostBytes(beside), 0644));
    ASSERT_TRUE(file.write("neu", 3));
    // When sync is false the target still holds alt before commit; the sync round runs second,
    // after the first round's commit already wrote neu, so neu is what it sees.
    EXPECT_EQ(contentsOf(folder.hostPath("ziel.txt")), sync ? "neu" : "alt");
    ASSERT_TRUE(file.commit(hostBytes(folder.hostPath("ziel.txt")), sync));
    EXPECT_EQ(contentsOf(folder.hostPath("ziel.txt")), "neu");
    // Commit moves the file beside onto the target, so nothing is left under the temporary name.
    EXPECT_FALSE(QFile::exists(beside));
  }
}

TEST(FileBeside, NamesRelativeToAnOpenFolder) {
  testing_support::TempFolder folder;
  const int dir = ::open(hostBytes(folder.hostPath()).constData(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  {
    platform::FileBeside file;
    // The name is taken relative to the open folder descriptor, and so is commit's target a.
    ASSERT_TRUE(file.create(dir, ".a.tmp", 0600));
    ASSERT_TRUE(file.write("x", 1));
    ASSERT_TRUE(file.commit("a", true));
  }
  ::close(dir);
  EXPECT_EQ(contentsOf(folder.hostPath("a")), "x");
  EXPECT_EQ(QDir(folder.hostPath()).entryList(QDir::Files | QDir::Hidden), QStringList{"a"});
}

TEST(FileBeside, LeavesTheTargetWhenNotCommitted) {
  testing_support::TempFolder folder;
  ASSERT_TRUE(folder.writeFile("ziel.txt", "alt"));
  const QString beside = folder.hostPath(".ziel.txt.2.tmp");
  {
    platform::FileBeside file;
    ASSERT_TRUE(file.create(AT_FDCWD, hostBytes(beside), 0644));
    ASSERT_TRUE(file.write("neu", 3));
    EXPECT_TRUE(QFile::exists(beside));
  }
  // Leaving scope without commit removes the file beside and leaves the target as it was.
  EXPECT_FALSE(QFile::exists(beside));
  EXPECT_EQ(contentsOf(folder.hostPath("ziel.txt")), "alt");
}

TEST(FileBeside, RefusesANameThatExists) {
  testing_support::TempFolder folder;
  ASSERT_TRUE(folder.writeFile("da.tmp", "fremd"));
  platform::FileBeside file;
  EXPECT_FALSE(file.create(AT_FDCWD, hostBytes(folder.hostPath("da.tmp")), 0644));
  // create fails on an existing name with errno EEXIST; the later commit of the never-created file
  // fails too and touches neither file.
  EXPECT_EQ(errno, EEXIST);
  EXPECT_FALSE(file.commit(hostBytes(folder.hostPath("ziel.txt")), false));
  EXPECT_EQ(contentsOf(folder.hostPath("da.tmp")), "fremd");
  EXPECT_FALSE(QFile::exists(folder.hostPath("ziel.txt")));
}

TEST(FileBeside, AFailedRenameRemovesTheFileBeside) {
  testing_support::TempFolder folder;
  ASSERT_TRUE(QDir().mkpath(folder.hostPath("ordner/inhalt")));
  const QString beside = folder.hostPath(".ordner.tmp");
  platform::FileBeside file;
  ASSERT_TRUE(file.create(AT_FDCWD, hostBytes(beside), 0644));
  // Renaming a file onto a folder that holds an entry fails, and commit then removes the file
  // beside instead of leaving it.
  EXPECT_FALSE(file.commit(hostBytes(folder.hostPath("ordner")), false));  // a full folder
  EXPECT_FALSE(QFile::exists(beside));
  EXPECT_TRUE(QDir(folder.hostPath("ordner/inhalt")).exists());
}

}  // namespace
