/*
 * Tests the reader of Windows-style profile (INI) text, first through profileValue on text held in
 * memory and then through GetPrivateProfileStringA on a real file. The table test gives each case
 * contents, a section, a key and a fallback, and compares the result. The file test writes bytes
 * under the host path and reads them back by the Windows-style path of the same temporary file,
 * converted with wideToAnsi.
 */
#include "platform/registry/IniFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <ostream>

#include "platform/text/CodePage.h"
#include "tests/support/TempFolder.h"

using namespace platform;

// One table row: the profile text, the section and key asked for, the fallback given, and the
// result the reader must return.
struct ProfileCase {
  const char* name;
  QByteArray contents, section, key, fallback, expected;
};
// Makes gtest show the row by its short name rather than by a dump of its byte arrays.
void PrintTo(const ProfileCase& c, std::ostream* os) {
  *os << c.name;
}
class ProfileTable : public ::testing::TestWithParam<ProfileCase> {};
// profileValue works on the contents directly, so every case runs without touching a file.
TEST_P(ProfileTable, ReadsTheValue) {
  const ProfileCase& c = GetParam();
  EXPECT_EQ(profileValue(c.contents, c.section, c.key, c.fallback), c.expected);
}

// 100000 bytes, far beyond any fixed line buffer, so the "long line" case shows that values are
// not cut off.
const QByteArray longValue(100000, 'x');

// Taken together, the rows require these rules. Only the first matching section and the first
// matching key count. An empty value still beats the fallback. Comment lines start with ';', even
// when indented. Lines without '=' are skipped. Section names match whole, not by prefix, and
// without regard to case. A section line without its closing bracket still opens the section. The
// fallback loses its trailing blanks. One pair of matching outer quotes is removed.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProfileTable,
    ::testing::Values(
        ProfileCase{"plain", "[Themen1]\nListe=a,b\n", "Themen1", "Liste", "d", "a,b"},
        ProfileCase{"crlf", "[Themen1]\r\nListe=a,b\r\nX=1\r\n", "Themen1", "Liste", "", "a,b"},
        ProfileCase{"no final line end", "[S]\nK=v", "S", "K", "", "v"},
        ProfileCase{"section without regard to case", "[themen1]\nListe=a\n", "THEMEN1", "liste",
                    "", "a"},
        ProfileCase{"1252 letters fold too", "[\xC4rzte]\nListe=a\n", "\xE4rzte", "Liste", "", "a"},
        ProfileCase{"value trimmed", "[S]\nK =   a b \t\n", "S", "K", "", "a b"},
        ProfileCase{"blanks around names", "  [ S ]  \n  K  = v\n", "S", "K", "", "v"},
        ProfileCase{"double quotes removed", "[S]\nK= \" a, b \" \n", "S", "K", "", " a, b "},
        ProfileCase{"single quotes removed", "[S]\nK='x'\n", "S", "K", "", "x"},
        ProfileCase{"unmatched quote kept", "[S]\nK=\"x\n", "S", "K", "", "\"x"},
        ProfileCase{"lone quote kept", "[S]\nK=\"\n", "S", "K", "", "\""},
        ProfileCase{"equals sign in value", "[S]\nK=http://x/?q=\n", "S", "K", "", "http://x/?q="},
        ProfileCase{"first key of duplicates", "[S]\nK=1\nk=2\n", "S", "K", "", "1"},
        ProfileCase{"first section of duplicates", "[S]\nA=1\n[T]\nK=t\n[s]\nK=2\n", "S", "K", "d",
                    "d"},
        ProfileCase{"key of the first duplicate", "[S]\nK=1\n[S]\nK=2\n", "S", "K", "", "1"},
        ProfileCase{"comment line", "[S]\n;K=1\nK=2\n", "S", "K", "", "2"},
        ProfileCase{"indented comment line", "[S]\n   ; K=1\n", "S", "K", "d", "d"},
        ProfileCase{"missing section", "[S]\nK=1\n", "T", "K", "dflt", "dflt"},
        ProfileCase{"missing key", "[S]\nK=1\n", "S", "L", "dflt", "dflt"},
        ProfileCase{"key of another section", "[S]\n[T]\nK=1\n", "S", "K", "", ""},
        ProfileCase{"key before every section", "K=1\n[S]\n", "S", "K", "", ""},
        ProfileCase{"default loses trailing blanks", "", "S", "K", "ab  ", "ab"},
        ProfileCase{"empty value is a value", "[S]\nK=\nK=1\n", "S", "K", "d", ""},
        ProfileCase{"line without equals sign", "[S]\nK\nK=2\n", "S", "K", "", "2"},
        ProfileCase{"section line without bracket", "[S\nK=3\n", "S", "K", "", "3"},
        ProfileCase{"prefix of a name is no match", "[Themen]\nListe=1\n", "Themen1", "Liste", "",
                    ""},
        ProfileCase{"bytes kept as they are", "[S]\nK=\x80\x81\xFF\n", "S", "K", "",
                    "\x80\x81\xFF"},
        ProfileCase{"utf-8 mark", "\xEF\xBB\xBF[S]\nK=\xC3\xA4\n", "S", "K", "", "\xE4"},
        ProfileCase{"long line", "[S]\nK=" + longValue + "\n", "S", "K", "", longValue}));

// The same file is reached two ways: the test writes it by its host path and reads it by the
// Windows-style path.
TEST(PrivateProfileFile, ReadsThroughTheWindowsPath) {
  testing_support::TempFolder temp;
  QFile file(temp.hostPath("Adressen_Webseiten.txt"));
  // The bytes are written raw, with CRLF line ends and single-byte letters, as a Windows program
  // would leave them.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "[Themen1]\r\nListe=W\xF6rterb\xFC"
      "cher,Suche\r\n");
  file.close();
  const QByteArray path = wideToAnsi(temp.windowsPath("Adressen_Webseiten.txt"));
  EXPECT_EQ(GetPrivateProfileStringA("Themen1", "Liste", "", path),
            "W\xF6rterb\xFC"
            "cher,Suche");
  // The file exists but has no such section, so the empty fallback comes back.
  EXPECT_EQ(GetPrivateProfileStringA("Themen2", "Liste", "", path), "");
  EXPECT_EQ(GetPrivateProfileStringA("Themen1", "Liste", "leer",
                                     wideToAnsi(temp.windowsPath("fehlt.txt"))),
            "leer");
  // A folder of that name cannot be read: the default, no crash.
  EXPECT_EQ(GetPrivateProfileStringA("Themen1", "Liste", "leer", wideToAnsi(temp.windowsPath())),
            "leer");
  // A string that names no file at all also yields the fallback rather than an error.
  EXPECT_EQ(GetPrivateProfileStringA("Themen1", "Liste", "leer", "kein Pfad"), "leer");
}
