// The bytes WriteToStream stores for each code page, and that a failed write never damages
// the file that was there before.
#include "common/WriteToStream.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/Utf8ByteText.h"
#include "platform/classlib/ClassLib.h"
#include "tests/support/TempFolder.h"

namespace {

// Returns the text "<missing>" when the file cannot be opened, so a missing file fails a
// comparison even where the expected content is empty, as in the empty-file rows.
QByteArray readHostFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll();
}

// Writes the earlier content that a test later replaces; a failed open through ASSERT_TRUE marks
// the test failed but returns only from this helper.
void writeHostFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// One row of the byte table: the UTF-16 text, the code page handed to WriteToStream, and the exact
// bytes the file must hold.
struct ByteFormCase {
  const char* name;
  std::u16string text;
  uint16_t codePage;
  QByteArray bytes;
};

// googletest calls this overload to show a failing parameter by its name instead of its raw
// fields.
void PrintTo(const ByteFormCase& c, std::ostream* os) {
  *os << c.name;
}

class WriteToStreamBytes : public ::testing::TestWithParam<ByteFormCase> {};

// Each row is checked twice, through the file WriteToStream writes and through encodeForCodePage
// directly, so both must yield the same bytes; comparing hex strings shows a mismatch byte by
// byte.
TEST_P(WriteToStreamBytes, FileHoldsExactlyTheseBytes) {
  const ByteFormCase& c = GetParam();
  testing_support::TempFolder folder;
  const QString text = QString::fromStdU16String(c.text);
  // The same file is named the Windows way for WriteToStream and the host way for reading it back.
  WriteToStream(text, folder.windowsPath("out.txt"), c.codePage);
  EXPECT_EQ(readHostFile(folder.hostPath("out.txt")).toHex(' '), c.bytes.toHex(' '));
  EXPECT_EQ(encodeForCodePage(text, c.codePage).toHex(' '), c.bytes.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, WriteToStreamBytes,
    ::testing::Values(
        ByteFormCase{"utf8_mixed_no_mark", u"A\u00E4\u20AC", 65001,
                     QByteArray::fromHex("41 C3 A4 E2 82 AC")},
        ByteFormCase{"utf16_mark_and_low_byte_first", u"A\u00E4\u20AC", 1200,
                     QByteArray::fromHex("FF FE 41 00 E4 00 AC 20")},
        ByteFormCase{"ansi_1252", u"A\u00E4\u20AC", 1252, QByteArray::fromHex("41 E4 80")},
        ByteFormCase{"ansi_lacking_character_is_question_mark", u"a\u0416b", 1252,
                     QByteArray("a?b")},
        ByteFormCase{"utf8_zero_as_three_bytes", std::u16string(1, u'\0'), 65001,
                     QByteArray::fromHex("E0 80 80")},
        ByteFormCase{"utf8_surrogate_halves_separately", u"\xD83D\xDE00", 65001,
                     QByteArray::fromHex("ED A0 BD ED B8 80")},
        ByteFormCase{"utf8_two_byte_limits", u"\u007F\u0080\u07FF\u0800\uFFFF", 65001,
                     QByteArray::fromHex("7F C2 80 DF BF E0 A0 80 EF BF BF")},
        ByteFormCase{"utf8_empty_file", u"", 65001, QByteArray()},
        ByteFormCase{"utf16_empty_is_the_mark_alone", u"", 1200, QByteArray::fromHex("FF FE")},
        ByteFormCase{"ansi_empty_file", u"", 1252, QByteArray()},
        ByteFormCase{"line_ends_unchanged", u"a\r\nb\n", 65001, QByteArray("a\r\nb\n")}),
    [](const auto& info) { return std::string(info.param.name); });

// Utf8ByteText written in 65001 arrives UTF-8-encoded twice.
TEST(WriteToStream, Utf8ByteTextIsEncodedTwice) {
  // The two characters become eight bytes, because each unit of the byte text is encoded again as
  // its own two-byte sequence.
  testing_support::TempFolder folder;
  WriteToStream(makeUtf8ByteText(u"\u00E4\u00DF"), folder.windowsPath("twice.txt"), 65001);
  EXPECT_EQ(readHostFile(folder.hostPath("twice.txt")).toHex(' '),
            QByteArray::fromHex("C3 83 C2 A4 C3 83 C5 B8").toHex(' '));
}

// The ASCII fast path works in blocks; every position of a non-ASCII unit and of U+0000 in and
// around a block must come out as if encoded one unit at a time.
TEST(WriteToStream, BlockBoundariesInUtf8) {
  // Lengths 1 to 40, every position and four special units give 3280 texts. U+007F is the largest
  // one-byte unit, U+00E4 takes two bytes, U+20AC three, and U+0000 the three-byte form from the
  // table.
  for (int length = 1; length <= 40; ++length) {
    for (int at = 0; at < length; ++at) {
      for (char16_t special : {u'\0', u'\u00E4', u'\u20AC', u'\x7F'}) {
        QString text(length, QChar(u'x'));
        text[at] = QChar(special);
        // The reference is built one unit at a time with Qt's toUtf8, except U+0000, which takes
        // the table's form E0 80 80.
        QByteArray expected;
        for (QChar c : text) {
          if (c == QChar(u'\0'))
            expected += QByteArray::fromHex("E0 80 80");
          else
            expected += QString(c).toUtf8();
        }
        // ASSERT_EQ stops at the first mismatch, and the streamed length and position name the
        // text that differed.
        ASSERT_EQ(encodeForCodePage(text, 65001), expected) << length << " " << at;
      }
    }
  }
}

// A text larger than one encoding round comes out as one piece.
TEST(WriteToStream, LargeTextAcrossRounds) {
  // 716800 units: every seventh is U+00E4, every eleventh of the rest is U+20AC, and the others
  // are letters. With no zero and no surrogate among them, Qt's toUtf8 is an exact reference.
  testing_support::TempFolder folder;
  QString text;
  for (int i = 0; i < 700 * 1024; ++i)
    text += QChar(char16_t(i % 7 == 0 ? 0xE4 : i % 11 == 0 ? 0x20AC : 'a' + i % 26));
  WriteToStream(text, folder.windowsPath("gross.txt"), 65001);
  // EXPECT_TRUE on == keeps a failure from printing both large byte arrays in full.
  EXPECT_TRUE(readHostFile(folder.hostPath("gross.txt")) == text.toUtf8());
}

// The earlier file holds 5000 bytes against the new five, so any tail left over from it would show
// in the comparison.
TEST(WriteToStream, ReplacesAnEarlierFileWholeAndKeepsItsRights) {
  testing_support::TempFolder folder;
  const QString host = folder.hostPath("list.txt");
  writeHostFile(host, QByteArray(5000, 'o'));
  // The rights are set explicitly to owner read and write, then recorded so they can be compared
  // after the write.
  ASSERT_TRUE(QFile::setPermissions(host, QFile::ReadOwner | QFile::WriteOwner));
  const QFile::Permissions rights = QFile::permissions(host);
  WriteToStream("neu\r\n", folder.windowsPath("list.txt"), 65001);
  EXPECT_EQ(readHostFile(host), QByteArray("neu\r\n"));
  EXPECT_EQ(QFile::permissions(host), rights);
  // Nothing is left beside the file.
  EXPECT_EQ(QDir(folder.hostPath()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.txt"});
}

// A target that cannot be created, given relative to the temp folder.
struct FailureCase {
  const char* name;
  QString relativeTarget;  // below the temp folder, Windows separators
};
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class WriteToStreamCannotCreate : public ::testing::TestWithParam<FailureCase> {};

// "Ordner" is made as a folder so the target_is_a_folder row points at a directory. After the
// error, that folder must still stand and nothing else may appear beside it.
TEST_P(WriteToStreamCannotCreate, RaisesTheFileStreamErrorWithTheName) {
  testing_support::TempFolder folder;
  QDir(folder.hostPath()).mkdir("Ordner");
  const QString target = folder.windowsPath(GetParam().relativeTarget);
  try {
    WriteToStream("Text", target, 65001);
    FAIL() << "no error raised";
  } catch (const platform::VclError& error) {
    // The message carries the full Windows path exactly as it was passed.
    EXPECT_EQ(error.message(), "Datei " + target + " kann nicht erstellt werden");
  }
  EXPECT_TRUE(QDir(folder.hostPath("Ordner")).exists());
  EXPECT_EQ(
      QDir(folder.hostPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
      QStringList{"Ordner"});
}

// "Fehlt" is never created, so its file has no folder; "Ordner" is the folder made in the test
// body.
INSTANTIATE_TEST_SUITE_P(Targets, WriteToStreamCannotCreate,
                         ::testing::Values(FailureCase{"missing_folder", "Fehlt\\a.txt"},
                                           FailureCase{"target_is_a_folder", "Ordner"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A full disk: the write fails, is reported, and the earlier file keeps every byte.
TEST(WriteToStream, FullDiskKeepsTheEarlierFile) {
  testing_support::TempFolder folder;
  const QString mountPoint = folder.hostPath("klein");
  QDir().mkpath(mountPoint);
  // Mounting a tmpfs needs root; a nonzero exit skips the test instead of failing it.
  const int mounted =
      QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mountPoint});
  if (mounted != 0) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root); skipped";
  // The destructor unmounts on every way out of the test, a failed ASSERT included; -l detaches
  // the mount even while it is still busy.
  struct Unmount {
    QString path;
    ~Unmount() { QProcess::execute("umount", {"-l", path}); }
  } unmount{mountPoint};

  const QString target = folder.windowsPath("klein\\Liste.txt");
  const QByteArray earlier = "alte Zeile\r\n";
  WriteToStream(QString::fromLatin1(earlier), target, 65001);
  ASSERT_EQ(readHostFile(mountPoint + "/Liste.txt"), earlier);

  // 204800 units of U+00E4 at two bytes each make 409600 bytes, far beyond the 64 KB disk.
  const QString big(200 * 1024, QChar(u'\u00E4'));  // 400 KB of UTF-8 on a 64 KB disk
  try {
    WriteToStream(big, target, 65001);
    FAIL() << "the short write was not reported";
  } catch (const platform::VclError& error) {
    EXPECT_EQ(error.message(), "Datei " + target + " kann nicht erstellt werden");
  }
  // The earlier line survives byte for byte, and no leftover file sits beside it.
  EXPECT_EQ(readHostFile(mountPoint + "/Liste.txt"), earlier);
  EXPECT_EQ(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden), QStringList{"Liste.txt"});
  // The space is free again: a small write succeeds afterwards.
  WriteToStream("neu", target, 1252);
  // This write succeeding shows the space taken by the failed attempt was given back; "neu" is
  // ASCII, so 1252 yields the same three bytes.
  EXPECT_EQ(readHostFile(mountPoint + "/Liste.txt"), QByteArray("neu"));
}

// Long names of multi-byte characters: the name beside the target stays within the host's
// 255 bytes, so every name the folder takes can be written.
struct LongNameCase {
  const char* name;
  QString fileName;
};
void PrintTo(const LongNameCase& c, std::ostream* os) {
  *os << c.name;
}
class WriteToStreamLongNames : public ::testing::TestWithParam<LongNameCase> {};
TEST_P(WriteToStreamLongNames, AreWrittenAndLeaveNothingBeside) {
  const QString fileName = GetParam().fileName;
  // The name itself is checked first against the host limit, so a failure below lies in the write
  // and not in the name.
  ASSERT_LE(QFile::encodeName(fileName).size(), 255);
  testing_support::TempFolder folder;
  // An earlier file gives the write something to replace; afterwards only the target name may
  // remain.
  writeHostFile(folder.hostPath(fileName), "alt");
  WriteToStream("neu", folder.windowsPath(fileName), 65001);
  EXPECT_EQ(readHostFile(folder.hostPath(fileName)), QByteArray("neu"));
  EXPECT_EQ(QDir(folder.hostPath()).entryList(QDir::Files | QDir::Hidden), QStringList{fileName});
}
// Byte lengths of the names with ".txt": 80 × 3 + 4 = 244, 60 × 4 + 4 = 244, 125 × 2 + 4 = 254,
// and 251 + 4 = 255, the last exactly at the limit.
INSTANTIATE_TEST_SUITE_P(
    Names, WriteToStreamLongNames,
    ::testing::Values(
        LongNameCase{"euro_signs_three_bytes_each", QString(80, QChar(u'\u20AC')) + ".txt"},
        LongNameCase{"pairs_four_bytes_each",
                     QString::fromUtf16(u"\U0001F600").repeated(60) + ".txt"},
        LongNameCase{"umlauts_two_bytes_each", QString(125, QChar(u'\u00E4')) + ".txt"},
        LongNameCase{"ascii_up_to_the_limit", QString(251, QChar(u'a')) + ".txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the body with the rights of an ordinary user: root passes every folder's permissions,
// so as root the effective ids become "nobody" for a while (the real ids stay, to come back).
template <typename Body>
void asOrdinaryUser(Body body) {
  // The group id is dropped first, because once the effective user is no longer root the process
  // may not change its effective group; Restore goes the other way round, user first.
  const bool root = ::geteuid() == 0;
  if (root) {
    // A failed ASSERT here returns before the body runs.
    ASSERT_EQ(::setegid(65534), 0);
    ASSERT_EQ(::seteuid(65534), 0);
  }
  struct Restore {
    bool root;
    ~Restore() {
      if (root) {
        EXPECT_TRUE(::seteuid(0) == 0 && ::setegid(0) == 0);
      }
    }
  } restore{root};  // also when the body throws
  // An ASSERT inside the body returns from the lambda only, so the restore still follows.
  body();
}

// A folder that takes no new file: a writable target in it is rewritten in place, exactly to
// the new text, and nothing else appears; a new file there still cannot be made.
TEST(WriteToStream, ReadOnlyFolderRewritesAWritableTargetInPlace) {
  testing_support::TempFolder folder;
  ASSERT_TRUE(QDir(folder.hostPath()).mkdir("Fest"));
  const QString host = folder.hostPath("Fest/Liste.txt");
  writeHostFile(host, QByteArray(5000, 'o'));
  // 0755 lets the ordinary user pass through the temp folder, 0666 makes the target writable for
  // anyone, and 0555 on "Fest" refuses every new entry in it.
  ASSERT_EQ(::chmod(QFile::encodeName(folder.hostPath()).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(host).constData(), 0666), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(folder.hostPath("Fest")).constData(), 0555), 0);
  const QString missing = folder.windowsPath("Fest\\Neu.txt");
  asOrdinaryUser([&] {
    // AT_EACCESS checks with the effective ids, so the answer is the one the ordinary user would
    // get.
    ASSERT_NE(::faccessat(AT_FDCWD, QFile::encodeName(folder.hostPath("Fest")).constData(), W_OK,
                          AT_EACCESS),
              0)
        << "the folder must refuse new files for this test";
    ASSERT_EQ(::faccessat(AT_FDCWD, QFile::encodeName(host).constData(), W_OK, AT_EACCESS), 0)
        << "the target must be writable for this test (is the temp folder reachable?)";
    WriteToStream(QString::fromUtf8("neu \u00E4\r\n"), folder.windowsPath("Fest\\Liste.txt"),
                  65001);
    try {
      WriteToStream("Text", missing, 65001);
      ADD_FAILURE() << "a new file was made in a read-only folder";
    } catch (const platform::VclError& error) {
      EXPECT_EQ(error.message(), "Datei " + missing + " kann nicht erstellt werden");
    }
  });
  // Under 65001 the ä is stored as C3 A4, and none of the 5000 earlier bytes remain.
  EXPECT_EQ(readHostFile(host), QByteArray("neu \xC3\xA4\r\n"));
  // Only the target may remain. The closing chmod gives "Fest" its write right back, without which
  // its entries could not be removed.
  EXPECT_EQ(QDir(folder.hostPath("Fest")).entryList(QDir::Files | QDir::Hidden),
            QStringList{"Liste.txt"});
  ::chmod(QFile::encodeName(folder.hostPath("Fest")).constData(), 0755);
}

}  // namespace

// The standard form a browser reads: a pair is one four-byte sequence, a lone half U+FFFD.
struct StandardUtf8Case {
  const char* name;
  QString text;
  QByteArray bytes;
};
class StandardUtf8 : public ::testing::TestWithParam<StandardUtf8Case> {};
TEST_P(StandardUtf8, Bytes) {
  EXPECT_EQ(encodeStandardUtf8(GetParam().text), GetParam().bytes);
}
INSTANTIATE_TEST_SUITE_P(
    Table, StandardUtf8,
    ::testing::Values(
        StandardUtf8Case{"Ascii", u"Plan 7"_qs, "Plan 7"},
        StandardUtf8Case{"TwoAndThreeBytes", u"\u00E4\u20AC\u6771"_qs,
                         "\xC3\xA4\xE2\x82\xAC\xE6\x9D\xB1"},
        StandardUtf8Case{"PairsAsFourBytes", u"\U0001D400\U0001D401x\U0001F4C4"_qs,
                         "\xF0\x9D\x90\x80\xF0\x9D\x90\x81x\xF0\x9F\x93\x84"},
        StandardUtf8Case{"LoneHighHalfAtTheEnd", u"a"_qs + QChar(0xD835), "a\xEF\xBF\xBD"},
        StandardUtf8Case{"LoneLowHalfAtTheStart", QChar(0xDC00) + u"a"_qs,
                         "\xEF\xBF\xBD"
                         "a"},
        StandardUtf8Case{"TwoHighHalves", QString(QChar(0xD835)) + QChar(0xD835) + QChar(0xDC00),
                         "\xEF\xBF\xBD\xF0\x9D\x90\x80"},
        StandardUtf8Case{"Empty", QString(), QByteArray()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteStandardUtf8, WritesTheBytesAndReplacesTheFile) {
  testing_support::TempFolder folder;
  writeHostFile(folder.hostPath("Seite.htm"), "alt und lang");
  WriteStandardUtf8(u"\U0001D400\r\n"_qs, folder.windowsPath("Seite.htm"));
  EXPECT_EQ(readHostFile(folder.hostPath("Seite.htm")), QByteArray("\xF0\x9D\x90\x80\r\n"));
  EXPECT_EQ(QDir(folder.hostPath()).entryList(QDir::Files), QStringList{"Seite.htm"});
}
