// Writing a file as an elevated program: no link is followed, the file goes to the user who
// started the program, and an older file stays until the new one is complete.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/files/ElevatedFile.h"

namespace {

// A file that cannot be opened reads as the marker "<missing>", so a missing file fails the
// comparisons with a readable value.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The ASSERT here only returns from this helper, not from the test that calls it.
void writeText(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// Sets the three elevation variables for one test and clears all three when destroyed, so no value
// is left for later tests; earlier values are not restored.
struct UserEnvironment {
  UserEnvironment(const char* pkexec, const char* sudo, const char* sudoGid) {
    set("PKEXEC_UID", pkexec);
    set("SUDO_UID", sudo);
    set("SUDO_GID", sudoGid);
  }
  ~UserEnvironment() {
    for (const char* name : {"PKEXEC_UID", "SUDO_UID", "SUDO_GID"}) qunsetenv(name);
  }
  // A null value means the variable is removed, not set to an empty text.
  static void set(const char* name, const char* value) {
    if (value)
      qputenv(name, value);
    else
      qunsetenv(name);
  }
};

// The Hidden flag also lists dot-files, so a temporary file left in the folder after commit would
// make this test fail.
TEST(ElevatedFile, WritesTheFileAndLeavesNothingElse) {
  QTemporaryDir dir;
  const QString target = dir.path() + "/liste.txt";
  writeText(target, "alt");
  platform::ElevatedFile file;
  ASSERT_TRUE(file.create(target)) << file.errorText().toStdString();
  EXPECT_EQ(readAll(target), "alt") << "the older file stays until the new one is complete";
  ASSERT_TRUE(file.write("neu\r\n", 5));
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(readAll(target), "neu\r\n");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"liste.txt"});
}

// The file goes out of scope without commit, which must leave the old content and no partial file
// behind.
TEST(ElevatedFile, AnUnfinishedFileLeavesTheOlderOne) {
  QTemporaryDir dir;
  const QString target = dir.path() + "/liste.txt";
  writeText(target, "alt");
  {
    platform::ElevatedFile file;
    ASSERT_TRUE(file.create(target));
    file.write("halb", 4);
  }
  EXPECT_EQ(readAll(target), "alt");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"liste.txt"});
}

// The target is a symlink to another file. Committing must replace the link itself, and the file
// it pointed to keeps "bleibt".
TEST(ElevatedFile, ALinkInPlaceOfTheFileIsReplacedNotFollowed) {
  QTemporaryDir dir;
  const QString victim = dir.path() + "/geheim.txt";
  writeText(victim, "bleibt");
  const QString target = dir.path() + "/liste.txt";
  ASSERT_TRUE(QFile::link(victim, target));
  platform::ElevatedFile file;
  ASSERT_TRUE(file.create(target));
  ASSERT_TRUE(file.write("x", 1));
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(readAll(victim), "bleibt");
  EXPECT_FALSE(QFileInfo(target).isSymLink());
  EXPECT_EQ(readAll(target), "x");
}

// A missing parent folder fails already in create, with an error text. A folder as target passes
// create and fails only in commit, and the folder stays.
TEST(ElevatedFile, MissingFolderOrFolderNameFails) {
  QTemporaryDir dir;
  platform::ElevatedFile file;
  EXPECT_FALSE(file.create(dir.path() + "/fehlt/liste.txt"));
  EXPECT_FALSE(file.errorText().isEmpty());
  platform::ElevatedFile folder;
  QDir(dir.path()).mkdir("ordner");
  ASSERT_TRUE(folder.create(dir.path() + "/ordner"));
  folder.write("x", 1);
  EXPECT_FALSE(folder.commit()) << "a folder is never replaced by the list";
  EXPECT_TRUE(QFileInfo(dir.path() + "/ordner").isDir());
}

// Run as root for a user, the folder is reached without any link on its way, also one the
// user made before the path was given; for the program's own user a link on the way is that
// user's own and is followed.
TEST(ElevatedFile, ForAnotherUserNoLinkOnTheWayToTheFolderIsFollowed) {
  // Datenbank is a link to ziel, so the target path passes through a link.
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("ziel");
  ASSERT_TRUE(QFile::link(dir.path() + "/ziel", dir.path() + "/Datenbank"));
  const QString target = dir.path() + "/Datenbank/liste.txt";
  {
    // For the program's own user the link is followed, and the file lands in ziel; it is then
    // removed so the folder is empty again.
    platform::ElevatedFile own;
    ASSERT_TRUE(own.create(target)) << own.errorText().toStdString();
    ASSERT_TRUE(own.commit());
  }
  EXPECT_TRUE(QFile::remove(dir.path() + "/ziel/liste.txt"));
  // The run for another user needs an effective uid of 0, so without root only the first half of
  // this test runs.
  if (::geteuid() != 0) GTEST_SKIP() << "a run for another user needs root";
  UserEnvironment env(nullptr, "4322", "777");
  platform::ElevatedFile forUser;
  EXPECT_FALSE(forUser.create(target));
  // create fails because of the link, and nothing may have been written into ziel.
  EXPECT_TRUE(QDir(dir.path() + "/ziel").isEmpty());
}

struct OwnerCase {
  const char* pkexec;
  const char* sudo;
  const char* sudoGid;
  // Also the value expected from invokingUserId.
  int64_t owner;  // -1: the program's own user
  int64_t group;  // -1: not checked
};

class ElevatedFileOwner : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(ElevatedFileOwner, IsTheUserWhoStartedTheProgram) {
  const OwnerCase& c = GetParam();
  UserEnvironment env(c.pkexec, c.sudo, c.sudoGid);
  QTemporaryDir dir;
  const QString target = dir.path() + "/liste.txt";
  platform::ElevatedFile file;
  ASSERT_TRUE(file.create(target)) << file.errorText().toStdString();
  ASSERT_TRUE(file.commit());
  const QFileInfo info(target);
  // Without an invoking user, the file's owner must be the owner of the temporary folder, which is
  // the running user.
  const int64_t expectedOwner = c.owner >= 0 ? c.owner : int64_t(QFileInfo(dir.path()).ownerId());
  EXPECT_EQ(int64_t(info.ownerId()), expectedOwner);
  if (c.group >= 0) {
    EXPECT_EQ(int64_t(info.groupId()), c.group);
  }
  // PKEXEC_UID wins over SUDO_UID, so 4323 beats 4324. A text that is not a number, like "kein",
  // or no variable at all gives -1.
  EXPECT_EQ(platform::invokingUserId(), c.owner);
}

// The group is checked only when SUDO_GID comes with SUDO_UID alone (777); with PKEXEC_UID also
// set, the group is not checked.
INSTANTIATE_TEST_SUITE_P(Environments, ElevatedFileOwner,
                         ::testing::Values(OwnerCase{"4321", nullptr, nullptr, 4321, -1},
                                           OwnerCase{nullptr, "4322", "777", 4322, 777},
                                           OwnerCase{"4323", "4324", "778", 4323, -1},
                                           OwnerCase{"kein", nullptr, nullptr, -1, -1},
                                           OwnerCase{nullptr, nullptr, nullptr, -1, -1}));

}  // namespace
