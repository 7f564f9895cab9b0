/*
 * Tests reading and writing settings through a registry file whose path comes from an environment
 * variable. The fixture points that variable at a temporary .reg file and restores it afterwards.
 * The tests cover missing values and keys reading empty, case-blind lookup, the exact file layout,
 * names and texts passing through the ANSI code page, and the error messages for a wrong value
 * type and for a write that cannot be done.
 */
#include "app/Settings.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QFile>

#include "platform/classlib/ClassLib.h"
#include "tests/support/TempFolder.h"

using platform::VclError;
using testing_support::TempFolder;

namespace {

// Fills the value first with non-empty text, so a test can see LeseRegKey overwrite it with empty
// text for a missing value.
QString lese(const QString& name) {
  QString value = QStringLiteral("alter Inhalt");
  LeseRegKey(SettingsKey, name, value);
  return value;
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// gtest makes a new fixture for each test, so every test writes to its own temporary file;
// TearDown puts back the variable's earlier value.
class SettingsStore : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = qgetenv("VARNIK_REGISTRY");
    qputenv("VARNIK_REGISTRY", path().toUtf8());
  }
  void TearDown() override { qputenv("VARNIK_REGISTRY", saved_); }
  QString path() const { return temp_.hostPath("HKCU.reg"); }
  TempFolder temp_;
  QByteArray saved_;
};

// Returns the VclError's message, or an empty string when the call throws nothing; any other
// exception goes on to the test.
QString errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const VclError& error) {
    return error.message();
  }
  return QString();
}

}  // namespace

TEST_F(SettingsStore, MissingValueAndMissingKeyReadEmpty) {
  EXPECT_EQ(lese("Ausgewaehlte_Datenbank"), "");  // no file, no key
  SchreibeRegKey(SettingsKey, "Hoehe", "506");
  EXPECT_EQ(lese("Ausgewaehlte_Datenbank"), "");
  EXPECT_EQ(lese("Hoehe"), "506");
  EXPECT_EQ(lese("HOEHE"), "506");  // looked up without regard to case
  QString value = "x";
  // An unknown key path reads empty too, and also overwrites the earlier text.
  LeseRegKey("Software\\Niemand\\", "Hoehe", value);
  EXPECT_EQ(value, "");
}

TEST_F(SettingsStore, ValuesAreStoredUnderTheSettingsKey) {
  SchreibeRegKey(SettingsKey, "Farbe", "$000090FF");
  SchreibeRegKey(SettingsKey, "Farbe", "clBlack");  // the last writer wins
  // The file has a header, a blank line, the key section and one line per value, all ending in
  // CRLF; the second write replaced the first.
  EXPECT_EQ(readFile(path()),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Heldrun\\Varnik-PDF]\r\n"
            "\"Farbe\"=\"clBlack\"\r\n");
}

// storedName and readText are what the name and the text become after the ANSI code page, where a
// character it lacks turns into '?'.
struct AnsiCase {
  const char16_t* name;
  const char16_t* storedName;
  const char16_t* text;
  const char16_t* readText;
};
void PrintTo(const AnsiCase& c, std::ostream* os) {
  *os << QString::fromUtf16(c.name).toUtf8().constData();
}
class SettingsThroughAnsi : public SettingsStore, public ::testing::WithParamInterface<AnsiCase> {};
TEST_P(SettingsThroughAnsi, NamesAndTextsPassTheCodePage) {
  SchreibeRegKey(SettingsKey, QString::fromUtf16(GetParam().name),
                 QString::fromUtf16(GetParam().text));
  EXPECT_EQ(lese(QString::fromUtf16(GetParam().storedName)),
            QString::fromUtf16(GetParam().readText));
  // Reading with the original name finds the value as well, because the name goes through the same
  // conversion.
  EXPECT_EQ(lese(QString::fromUtf16(GetParam().name)), QString::fromUtf16(GetParam().readText));
}
INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsThroughAnsi,
    ::testing::Values(AnsiCase{u"Lesezeichen_Utf8_\u00C4rger", u"Lesezeichen_Utf8_\u00C4rger",
                               u"12345", u"12345"},
                      AnsiCase{u"Lesezeichen_Utf8_\u0416\u0416", u"Lesezeichen_Utf8_??", u"-1",
                               u"-1"},
                      AnsiCase{u"Varnik_Control", u"Varnik_Control", u"C:\\Steuer \u20AC\u0416",
                               u"C:\\Steuer \u20AC?"}));

// Both names become the same stored name, so the second write overwrites the first.
TEST_F(SettingsStore, TwoDatabasesOutsideTheCodePageShareOneBookmark) {
  SchreibeRegKey(SettingsKey, u"Lesezeichen_Utf8_\u0416"_qs, "100");
  SchreibeRegKey(SettingsKey, u"Lesezeichen_Utf8_\u0414"_qs, "200");
  EXPECT_EQ(lese(u"Lesezeichen_Utf8_\u0416"_qs), "200");
}

TEST_F(SettingsStore, RefusedWriteAndWrongTypeRaiseTheirErrors) {
  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Heldrun\\Varnik-PDF]\r\n"
      "\"SplitterPos\"=dword:000001e3\r\n");
  file.close();
  // A dword value cannot be read as text and raises an error that names the value.
  EXPECT_EQ(errorOf([] { lese("SplitterPos"); }),
            QString::fromUtf8("Ungültiger Datentyp für 'SplitterPos'"));

  // A path below an existing file cannot be created, so the write fails; its message shows the
  // converted name.
  qputenv("VARNIK_REGISTRY", (path() + "/unter/einer/Datei.reg").toUtf8());
  EXPECT_EQ(errorOf([] { SchreibeRegKey(SettingsKey, u"Weite_\u0416"_qs, "900"); }),
            QString::fromUtf8("Konnte Daten für 'Weite_?' nicht setzen"));
  EXPECT_EQ(lese("Weite"), "");  // a registry that cannot be read is no error for readers
}
