/*
 * Tests the Windows-style file layer over host folders. Paths given as TempFolder::windowsPath are
 * checked against the host files under hostPath, so each check sees both sides of the drive
 * mapping. Failures are checked by the error code read right after the call, through GetLastError
 * or WinFile::lastError. The cases cover wildcard matching, existence and size queries, moves and
 * deletes, the finder's masks, attributes and name order, and WinFile dispositions and share
 * modes. They also cover locked rewrites of host files, including as root.
 */
#include "platform/files/WinFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <ostream>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <vector>

#include "platform/text/CodePage.h"
#include "tests/support/TempFolder.h"

using namespace platform;
using testing_support::TempFolder;

namespace {

// Creates missing parent folders first, so callers can name a file deep in a fresh tree; the
// contents default to one byte.
void makeFile(const QString& hostPath, const QByteArray& contents = "x") {
  QDir().mkpath(QFileInfo(hostPath).absolutePath());
  QFile file(hostPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(contents);
}

// Collects every name the finder reports for a mask and sorts them, so the checks do not depend on
// listing order; 0x3F is the attribute set passed when a test gives none.
QStringList findNames(const QString& mask, uint32_t attributes = 0x3F) {
  FileFinder finder(mask, attributes);
  QStringList names;
  FindData data;
  while (finder.next(data)) names.append(data.name);
  names.sort();
  return names;
}

}  // namespace

// A name, a mask, and whether matchesWildcard should accept the pair.
struct WildcardCase {
  const char* name;
  const char* mask;
  bool matches;
};
void PrintTo(const WildcardCase& c, std::ostream* os) {
  *os << c.name << " ~ " << c.mask;
}
class Wildcards : public ::testing::TestWithParam<WildcardCase> {};
TEST_P(Wildcards, MatchAsWindowsDoes) {
  EXPECT_EQ(matchesWildcard(GetParam().name, GetParam().mask), GetParam().matches)
      << GetParam().name << " ~ " << GetParam().mask;
}
// Case is ignored, umlauts included; *.* and a*.* accept a name with no dot; *. accepts only names
// without an extension; ? needs exactly one character; an empty mask matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Names, Wildcards,
    ::testing::Values(WildcardCase{"a.pdf", "*.pdf", true}, WildcardCase{"A.PDF", "*.pdf", true},
                      WildcardCase{"a.pdfx", "*.pdf", false}, WildcardCase{"README", "*.*", true},
                      WildcardCase{".hidden", "*", true}, WildcardCase{"ab.txt", "a?.txt", true},
                      WildcardCase{"a.txt", "a?.txt", false},
                      WildcardCase{"abc", "a*.*", true},  // ".*" also takes no extension
                      WildcardCase{"abc", "*.", true}, WildcardCase{"abc.d", "*.", false},
                      WildcardCase{"x.tar.gz", "*.gz", true}, WildcardCase{"Ärger.txt", "ä*", true},
                      WildcardCase{"a", "", false}));

TEST(WinFiles, ExistsSizesTimesAndFolders) {
  TempFolder temp;
  makeFile(temp.hostPath("a.txt"), QByteArray(5, 'x'));
  EXPECT_TRUE(FileExists(temp.windowsPath("a.txt")));
  EXPECT_FALSE(FileExists(temp.windowsPath()));  // a folder is no file
  EXPECT_TRUE(DirectoryExists(temp.windowsPath()));
  EXPECT_FALSE(DirectoryExists(temp.windowsPath("a.txt")));
  EXPECT_EQ(GetFileSize64(temp.windowsPath("a.txt")), 5);
  EXPECT_EQ(GetFileSize32(temp.windowsPath("a.txt")), 5);
  EXPECT_EQ(GetFileSize64(temp.windowsPath("missing.txt")), -1);
  EXPECT_EQ(GetFileSize32(temp.windowsPath("missing.txt")), -1);
  EXPECT_TRUE(FileLastWriteTime(temp.windowsPath("a.txt")).isValid());
  EXPECT_FALSE(FileLastWriteTime(temp.windowsPath("missing.txt")).isValid());

  EXPECT_TRUE(CreateDir(temp.windowsPath("sub")));
  EXPECT_FALSE(CreateDir(temp.windowsPath("sub")));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDir(temp.windowsPath("x\\y")));  // one level only
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // ForceDirectories makes every missing level, which CreateDir refuses to do.
  EXPECT_TRUE(ForceDirectories(temp.windowsPath("x\\y\\z")));
  EXPECT_TRUE(DirectoryExists(temp.windowsPath("x\\y\\z")));
}

TEST(WinFiles, SizeOver4GiBKeepsItsLowBitsIn32) {
  TempFolder temp;
  QFile file(temp.hostPath("big.bin"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(file.resize((int64_t(1) << 32) + 7));  // sparse
  file.close();
  EXPECT_EQ(GetFileSize64(temp.windowsPath("big.bin")), (int64_t(1) << 32) + 7);
  // The 32-bit size keeps only the low 32 bits, so 2^32 + 7 gives 7.
  EXPECT_EQ(GetFileSize32(temp.windowsPath("big.bin")), 7);
}

TEST(WinFiles, DeleteAndMoveFollowWindowsRules) {
  TempFolder temp;
  makeFile(temp.hostPath("a.txt"));
  makeFile(temp.hostPath("b.txt"));
  EXPECT_FALSE(MoveFileW(temp.windowsPath("a.txt"), temp.windowsPath("b.txt")));  // no replace
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(MoveFileW(temp.windowsPath("a.txt"), temp.windowsPath("c.txt")));
  EXPECT_TRUE(FileExists(temp.windowsPath("c.txt")));
  // a.txt was moved away above, so a second move of it reports ERROR_FILE_NOT_FOUND.
  EXPECT_FALSE(MoveFileW(temp.windowsPath("a.txt"), temp.windowsPath("d.txt")));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(DeleteFileW(temp.windowsPath("c.txt")));
  EXPECT_FALSE(DeleteFileW(temp.windowsPath("c.txt")));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A missing folder in the path gives ERROR_PATH_NOT_FOUND rather than ERROR_FILE_NOT_FOUND.
  EXPECT_FALSE(DeleteFileW(temp.windowsPath("nofolder\\c.txt")));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(DeleteFileW(temp.windowsPath()));  // folders are not deleted as files
}

TEST(WinFiles, FindReportsByMaskAndAttributeRules) {
  TempFolder temp;
  makeFile(temp.hostPath("a.pdf"), "12345");
  makeFile(temp.hostPath("B.PDF"));
  makeFile(temp.hostPath("c.txt"));
  makeFile(temp.hostPath(".versteckt.pdf"));
  QDir().mkpath(temp.hostPath("Ordner.pdf"));

  // With the default attributes, the dot name .versteckt.pdf and the matching folder Ordner.pdf
  // are reported, and B.PDF matches *.pdf regardless of case; the case-sensitive sort in findNames
  // puts upper case first.
  EXPECT_EQ(findNames(temp.windowsPath("*.pdf")),
            QStringList({".versteckt.pdf", "B.PDF", "Ordner.pdf", "a.pdf"}));
  // Without the hidden and directory attributes, only plain files are reported.
  EXPECT_EQ(findNames(temp.windowsPath("*.pdf"), 0), QStringList({"B.PDF", "a.pdf"}));
  // With only the directory attribute, the folder is back but the dot name stays out, and *.*
  // takes c.txt as well.
  EXPECT_EQ(findNames(temp.windowsPath("*.*"), FILE_ATTRIBUTE_DIRECTORY),
            QStringList({"B.PDF", "Ordner.pdf", "a.pdf", "c.txt"}));
  // A mask without wildcards finds just that name; a mask with no match, or one in a missing
  // folder, gives an empty list.
  EXPECT_EQ(findNames(temp.windowsPath("a.pdf")), QStringList({"a.pdf"}));
  EXPECT_TRUE(findNames(temp.windowsPath("*.doc")).isEmpty());
  EXPECT_TRUE(findNames(temp.windowsPath("nofolder\\*.*")).isEmpty());

  FileFinder finder(temp.windowsPath("a.pdf"));
  FindData data;
  // The finder's data carries the size, here the 5 bytes of 12345, and a valid write time; after
  // the one match, next returns false.
  ASSERT_TRUE(finder.next(data));
  EXPECT_EQ(data.size, 5);
  EXPECT_EQ(data.attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_TRUE(data.lastWrite.isValid());
  EXPECT_FALSE(finder.next(data));
  // A folder comes back with the directory bit set in its attributes.
  FileFinder folders(temp.windowsPath("Ordner.*"));
  ASSERT_TRUE(folders.next(data));
  EXPECT_NE(data.attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(WinFiles, DeleteFilesByMaskTakesFoldersWithContentsAndNothingElse) {
  TempFolder temp;
  makeFile(temp.hostPath("Temp/a.htm"));
  makeFile(temp.hostPath("Temp/b.txt"));
  makeFile(temp.hostPath("Temp/.x"));
  makeFile(temp.hostPath("Temp/sub/deep/c.txt"));
  makeFile(temp.hostPath("outside/keep.txt"));
  // A link inside Temp points at a folder outside it, so the check can show that deletion removes
  // the link without entering its target.
  ASSERT_EQ(::symlink(temp.hostPath("outside").toUtf8().constData(),
                      temp.hostPath("Temp/link").toUtf8().constData()),
            0);
  // A narrow mask removes only the names it matches; b.txt stays.
  EXPECT_TRUE(DeleteFilesByMask(wideToAnsi(temp.windowsPath("Temp\\*.htm"))));
  EXPECT_FALSE(QFile::exists(temp.hostPath("Temp/a.htm")));
  EXPECT_TRUE(QFile::exists(temp.hostPath("Temp/b.txt")));
  // *.* then removes all of Temp's contents, including the dot name, the nested folders and the
  // link.
  EXPECT_TRUE(DeleteFilesByMask(wideToAnsi(temp.windowsPath("Temp\\*.*"))));
  EXPECT_TRUE(QDir(temp.hostPath("Temp"))
                  .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
  EXPECT_TRUE(QDir().exists(temp.hostPath("Temp")));              // the folder itself stays
  EXPECT_TRUE(QFile::exists(temp.hostPath("outside/keep.txt")));  // a link is not followed
  EXPECT_TRUE(DeleteFilesByMask(wideToAnsi(temp.windowsPath("Temp\\*.*"))));  // nothing left
}

TEST(WinFile, DispositionsAndErrors) {
  TempFolder temp;
  WinFile file;
  // OpenExisting on a missing file fails with ERROR_FILE_NOT_FOUND, and with ERROR_PATH_NOT_FOUND
  // when its folder is missing too.
  EXPECT_FALSE(
      file.open(temp.windowsPath("a.bin"), Access::Read, ShareRead, Disposition::OpenExisting));
  EXPECT_EQ(file.lastError(), int(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(
      file.open(temp.windowsPath("no\\a.bin"), Access::Read, ShareRead, Disposition::OpenExisting));
  EXPECT_EQ(file.lastError(), int(ERROR_PATH_NOT_FOUND));
  // CreateNew makes the file; a second CreateNew on it fails with ERROR_FILE_EXISTS, which differs
  // from the ERROR_ALREADY_EXISTS that CreateDir and MoveFileW give.
  ASSERT_TRUE(
      file.open(temp.windowsPath("a.bin"), Access::Write, ShareRead, Disposition::CreateNew));
  EXPECT_EQ(file.write("hello", 5), 5);
  EXPECT_EQ(file.size(), 5);
  file.close();
  WinFile again;
  EXPECT_FALSE(
      again.open(temp.windowsPath("a.bin"), Access::Write, ShareRead, Disposition::CreateNew));
  EXPECT_EQ(again.lastError(), int(ERROR_FILE_EXISTS));
  // Opening a folder as a file is refused with ERROR_ACCESS_DENIED.
  EXPECT_FALSE(again.open(temp.windowsPath(), Access::Read, ShareRead, Disposition::OpenExisting));
  EXPECT_EQ(again.lastError(), int(ERROR_ACCESS_DENIED));

  // OpenAlways opens the existing five bytes without truncating them.
  ASSERT_TRUE(
      again.open(temp.windowsPath("a.bin"), Access::ReadWrite, ShareRead, Disposition::OpenAlways));
  char buffer[8] = {};
  ASSERT_TRUE(again.seek(1));
  // After a seek to 1, a read of 8 returns the 4 bytes that are left and moves the position to 5,
  // the end.
  EXPECT_EQ(again.read(buffer, 8), 4);
  EXPECT_EQ(QByteArray(buffer, 4), "ello");
  EXPECT_EQ(again.position(), 5);
  again.close();
  // TruncateExisting empties the file, so its size is 0 right after opening.
  ASSERT_TRUE(again.open(temp.windowsPath("a.bin"), Access::Write, ShareRead,
                         Disposition::TruncateExisting));
  EXPECT_EQ(again.size(), 0);
}

TEST(WinFile, HostPathStampIsTheOpenHandlesStamp) {
  TempFolder temp;
  makeFile(temp.hostPath("a.bin"), "hello");
  WinFile file;
  ASSERT_TRUE(
      file.open(temp.windowsPath("a.bin"), Access::Read, ShareRead, Disposition::OpenExisting));
  // The stamp read by host path while the handle is open equals the handle's own stamp, size 5
  // included; a missing file has no stamp.
  const std::optional<FileStamp> stamp = hostFileStamp(QFile::encodeName(temp.hostPath("a.bin")));
  ASSERT_TRUE(stamp.has_value());
  EXPECT_EQ(stamp, file.stamp());
  EXPECT_EQ(stamp->size, 5);
  EXPECT_FALSE(hostFileStamp(QFile::encodeName(temp.hostPath("missing.bin"))).has_value());
}

TEST(WinFile, FullDiskIsAFailedWrite) {
  WinFile full;
  // A write to C:\dev\full fails as a whole, returning -1 rather than a short count, with
  // ERROR_DISK_FULL.
  ASSERT_TRUE(
      full.open("C:\\dev\\full", Access::Write, ShareRead | ShareWrite, Disposition::OpenExisting));
  EXPECT_EQ(full.write("abc", 3), -1);
  EXPECT_EQ(full.lastError(), int(ERROR_DISK_FULL));
}

// The access and share flags of two opens of one file, and whether the second open should succeed.
struct ShareCase {
  Access firstAccess;
  unsigned firstShare;
  Access secondAccess;
  unsigned secondShare;
  bool secondOpens;
};
void PrintTo(const ShareCase& c, std::ostream* os) {
  *os << int(c.firstAccess) << "/" << c.firstShare << " then " << int(c.secondAccess) << "/"
      << c.secondShare;
}
class ShareModes : public ::testing::TestWithParam<ShareCase> {};
TEST_P(ShareModes, SecondOpenHonoursTheFirst) {
  TempFolder temp;
  makeFile(temp.hostPath("s.bin"), "data");
  WinFile first, second;
  ASSERT_TRUE(first.open(temp.windowsPath("s.bin"), GetParam().firstAccess, GetParam().firstShare,
                         Disposition::OpenExisting));
  // In these cases the second open succeeds only when the first's share flags allow its access and
  // its own share flags allow the first's access; a refusal is ERROR_SHARING_VIOLATION.
  EXPECT_EQ(second.open(temp.windowsPath("s.bin"), GetParam().secondAccess, GetParam().secondShare,
                        Disposition::OpenExisting),
            GetParam().secondOpens);
  if (!GetParam().secondOpens) {
    EXPECT_EQ(second.lastError(), int(ERROR_SHARING_VIOLATION));
  }
  first.close();
  WinFile third;  // once the first handle is gone, nothing stands in the way
  EXPECT_TRUE(third.open(temp.windowsPath("s.bin"), GetParam().secondAccess, GetParam().secondShare,
                         Disposition::OpenExisting));
}
INSTANTIATE_TEST_SUITE_P(
    Pairs, ShareModes,
    ::testing::Values(
        ShareCase{Access::Read, ShareRead, Access::Read, ShareRead, true},
        ShareCase{Access::Read, ShareRead, Access::Write, ShareRead | ShareWrite, false},
        ShareCase{Access::Read, ShareRead | ShareWrite, Access::Write, ShareRead | ShareWrite,
                  true},
        ShareCase{Access::Write, ShareNone, Access::Read, ShareRead | ShareWrite, false},
        // The second may not deny writing to a first that writes.
        ShareCase{Access::Write, ShareRead | ShareWrite, Access::Read, ShareRead, false},
        ShareCase{Access::Read, ShareRead | ShareWrite, Access::Read, ShareRead | ShareWrite,
                  true}));

TEST(WinFile, RefusedShareLeavesTheFileUntouched) {
  TempFolder temp;
  makeFile(temp.hostPath("keep.bin"), "contents");
  WinFile reader, writer;
  ASSERT_TRUE(reader.open(temp.windowsPath("keep.bin"), Access::Read, ShareRead,
                          Disposition::OpenExisting));
  // The reader's share flags refuse CreateAlways before it truncates, so all eight bytes of
  // contents stay.
  EXPECT_FALSE(writer.open(temp.windowsPath("keep.bin"), Access::Write, ShareRead | ShareWrite,
                           Disposition::CreateAlways));
  EXPECT_EQ(GetFileSize64(temp.windowsPath("keep.bin")), 8);
}

TEST(HostFiles, RewriteReplacesWholeAndKeepsOnRefusal) {
  TempFolder temp;
  const QString path = temp.hostPath("cfg/state.txt");
  // Neither the file nor its folder cfg exists yet, so the callback sees empty contents, and the
  // first rewrite creates both.
  EXPECT_TRUE(rewriteFileLocked(path, [](const QByteArray& old) -> std::optional<QByteArray> {
    EXPECT_TRUE(old.isEmpty());
    return QByteArray("one\n");
  }));
  EXPECT_TRUE(rewriteFileLocked(
      path, [](const QByteArray& old) -> std::optional<QByteArray> { return old + "two\n"; }));
  // A callback that returns nullopt leaves the file as it was, and the call still reports success.
  EXPECT_TRUE(rewriteFileLocked(path, [](const QByteArray&) { return std::nullopt; }));
  QByteArray contents;
  ASSERT_TRUE(readHostFile(path, contents));
  EXPECT_EQ(contents, "one\ntwo\n");
  // No temporary or lock file remains beside state.txt.
  EXPECT_EQ(QDir(temp.hostPath("cfg")).entryList(QDir::Files), QStringList({"state.txt"}));
  // Reading a missing host file succeeds with empty contents.
  ASSERT_TRUE(readHostFile(temp.hostPath("none"), contents));
  EXPECT_TRUE(contents.isEmpty());
}

TEST(HostFiles, RewriteKeepsASymbolicLink) {
  TempFolder temp;
  makeFile(temp.hostPath("elsewhere/real.txt"), "old\n");
  ASSERT_EQ(::symlink(temp.hostPath("elsewhere/real.txt").toUtf8().constData(),
                      temp.hostPath("link.txt").toUtf8().constData()),
            0);
  // Rewriting through a link writes the link's target and keeps the link itself.
  EXPECT_TRUE(rewriteFileLocked(temp.hostPath("link.txt"), [](const QByteArray& old) {
    return std::optional<QByteArray>(old + "new\n");
  }));
  EXPECT_TRUE(QFileInfo(temp.hostPath("link.txt")).isSymLink());
  QByteArray contents;
  ASSERT_TRUE(readHostFile(temp.hostPath("elsewhere/real.txt"), contents));
  EXPECT_EQ(contents, "old\nnew\n");
}

TEST(HostFiles, ElevatedRewriteGivesFilesToTheUserAndFollowsNoLink) {
  // Runs only as root; PKEXEC_UID names the user, here 65534, who is given the files that an
  // elevated rewrite makes.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  TempFolder temp;
  const QByteArray saved = qgetenv("PKEXEC_UID");
  qputenv("PKEXEC_UID", "65534");
  const QString path = temp.hostPath("home/.config/Heldrun/map.txt");
  QDir().mkpath(temp.hostPath("home"));
  // Creates map.txt and the folders missing under home.
  EXPECT_TRUE(rewriteFileLocked(
      path, [](const QByteArray&) { return std::optional<QByteArray>("D: /media/x\n"); }));
  struct stat st;
  ASSERT_EQ(::stat(path.toUtf8().constData(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  ASSERT_EQ(::stat(temp.hostPath("home/.config").toUtf8().constData(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);  // a folder made on the way is the user's too
  ASSERT_EQ(::stat(temp.hostPath("home").toUtf8().constData(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);  // what existed stays as it was
  makeFile(temp.hostPath("secret.txt"), "root's\n");
  ASSERT_EQ(::symlink(temp.hostPath("secret.txt").toUtf8().constData(),
                      temp.hostPath("home/link.txt").toUtf8().constData()),
            0);
  // As root, a link as the last part of the path is refused, so root's secret.txt keeps its
  // contents.
  EXPECT_FALSE(rewriteFileLocked(temp.hostPath("home/link.txt"), [](const QByteArray&) {
    return std::optional<QByteArray>("overwritten");
  }));
  QByteArray contents;
  ASSERT_TRUE(readHostFile(temp.hostPath("secret.txt"), contents));
  EXPECT_EQ(contents, "root's\n");
  // A link in the middle of the path is not followed either, however it got there.
  ASSERT_EQ(::symlink(temp.hostPath("home").toUtf8().constData(),
                      temp.hostPath("swapped").toUtf8().constData()),
            0);
  EXPECT_FALSE(rewriteFileLocked(temp.hostPath("swapped/.config/Heldrun/map.txt"),
                                 [](const QByteArray&) { return std::optional<QByteArray>("x"); }));
  // The map.txt reached by the real path is unchanged by the refused call.
  ASSERT_TRUE(readHostFile(path, contents));
  EXPECT_EQ(contents, "D: /media/x\n");
  // A file that is there keeps its owner: rewritten for the user, root's file stays root's.
  makeFile(temp.hostPath("home/root.txt"), "root's\n");
  ASSERT_EQ(::chmod(temp.hostPath("home/root.txt").toUtf8().constData(), 0600), 0);
  EXPECT_TRUE(rewriteFileLocked(temp.hostPath("home/root.txt"), [](const QByteArray& old) {
    return std::optional<QByteArray>(old + "more\n");
  }));
  ASSERT_EQ(::stat(temp.hostPath("home/root.txt").toUtf8().constData(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  // Both owner root and mode 0600 survive the rewrite.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Restores PKEXEC_UID to what it was, or unsets it if it was absent.
  if (saved.isNull())
    qunsetenv("PKEXEC_UID");
  else
    qputenv("PKEXEC_UID", saved);
}

// Entries come in the order of their upper-cased names, as NTFS hands them out, whatever
// order the host's folder keeps them in.
TEST(FileFinder, ReportsEntriesInUpperCaseNameOrder) {
  TempFolder temp;
  for (const char* name : {"post.dat", "Zeit.dat", "akten.dat", "Bericht.dat", "_x.dat"})
    makeFile(temp.hostPath(name));
  FileFinder finder(temp.windowsPath("*.dat"));
  QStringList names;
  FindData data;
  while (finder.next(data)) names.append(data.name);
  // Upper-cased, akten sorts as AKTEN before BERICHT, POST and ZEIT, and _x comes after them,
  // because the underscore lies above the capital letters.
  EXPECT_EQ(names, QStringList({"akten.dat", "Bericht.dat", "post.dat", "Zeit.dat", "_x.dat"}));
}

// The order key is each UTF-16 unit upper-cased by itself with its simple mapping, as NTFS
// compares names: "ß" and "ﬁ" stay one unit each (no "SS", no "FI"), "İ" stays itself.
struct FolderOrderCase {
  const char* name;
  std::vector<const char16_t*> sorted;  // the names in the order a listing gives them
};
void PrintTo(const FolderOrderCase& c, std::ostream* os) {
  *os << c.name;
}
class FolderOrder : public ::testing::TestWithParam<FolderOrderCase> {};
TEST_P(FolderOrder, FollowsTheSimpleUpperCaseOfEachUnit) {
  TempFolder temp;
  QStringList expected;
  for (const char16_t* name : GetParam().sorted) expected.append(QString::fromUtf16(name));
  // Created in reverse, so the host's own order does not hand out the answer.
  for (qsizetype i = expected.size() - 1; i >= 0; --i) makeFile(temp.hostPath(expected[i]));
  // The mask * lists every file, and the order that next gives is compared unsorted, unlike in
  // findNames.
  FileFinder finder(temp.windowsPath("*"));
  QStringList names;
  FindData data;
  while (finder.next(data)) names.append(data.name);
  EXPECT_EQ(names, expected);
}
// For example, ß keeps its own code 0xDF, which is above Z and above Ä (0xC4), so stß follows Stz
// and ßa follows ä; ı upper-cases to plain I, so ıa sorts as IA before Ib, while İ (0x130) goes
// last.
INSTANTIATE_TEST_SUITE_P(
    Names, FolderOrder,
    ::testing::Values(
        FolderOrderCase{"sharp_s_after_st", {u"Stz", u"st\u00DF", u"\u00E4", u"\u00DFa"}},
        FolderOrderCase{"sharp_s_after_x", {u"Straxe", u"Stra\u00DFe", u"Strzz"}},
        FolderOrderCase{"fi_ligature_after_fj", {u"fj", u"FK", u"\uFB01", u"\uFB01a"}},
        FolderOrderCase{"dotted_capital_i_after_i", {u"ib", u"IC", u"J", u"\u0130a"}},
        FolderOrderCase{"dotless_i_is_capital_i", {u"\u0131a", u"Ib", u"\u0130"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A read at an offset: the bytes up to the end of the file, and a failure told apart from it.
TEST(WinFiles, ReadAtStopsAtTheEndAndTellsAFailure) {
  TempFolder folder;
  makeFile(folder.hostPath("r.txt"), "0123456789");
  WinFile file;
  ASSERT_TRUE(
      file.open(folder.windowsPath("r.txt"), Access::Read, ShareRead, Disposition::OpenExisting));
  struct Case {
    int64_t offset, count;
    bool ok;
    QByteArray bytes;
  };
  // Covers a read wholly inside the file, a read past the end (7 + 10 stops at 10, giving three
  // bytes), a read at the end (success with nothing) and a negative offset (failure), so a short
  // read still counts as success.
  for (const Case& c : {Case{2, 3, true, "234"}, Case{7, 10, true, "789"}, Case{10, 4, true, ""},
                        Case{-1, 4, false, ""}}) {
    QByteArray buffer(qsizetype(c.count), '\0');
    // done starts at -1, so a call that left it unset would show up in the byte check.
    int64_t done = -1;
    EXPECT_EQ(file.readAt(c.offset, buffer.data(), c.count, done), c.ok) << c.offset;
    EXPECT_EQ(buffer.left(qsizetype(done)), c.bytes) << c.offset;
  }
  // On a handle that was never opened, readAt fails and still sets the done count to 0.
  WinFile closed;
  char byte = 0;
  int64_t done = -1;
  EXPECT_FALSE(closed.readAt(0, &byte, 1, done));
  EXPECT_EQ(done, 0);
}
