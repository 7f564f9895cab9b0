/*
 * Checks how checkInstalledBrowsers turns browser display names, an edge-file flag and a setting
 * value into the pictures shown, their hints and the current picture, and how
 * ListInstalledBrowsers reads application entries from data folders. The table test feeds name
 * lists straight in and compares the shown flags as a seven-letter string. The fixture tests point
 * the data-folder variables at a temporary folder, so only the entries written there can be found.
 */
#include "main/BrowserPictures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <ostream>

#include "tests/support/TempFolder.h"

using namespace browserpictures;

namespace {

// Which of the seven pictures are shown, as letters: S I E C O A F ("-" hidden).
std::string shownLetters(const InstalledPictures& pictures) {
  std::string letters;
  // Index i picks the i-th letter of the string, or '-' when that picture is hidden; for example,
  // only indexes 0 and 3 shown gives "S--C---".
  for (int i = 0; i < kPictureCount; ++i) letters += pictures.shown[i] ? "SIECOAF"[i] : '-';
  return letters;
}

}  // namespace

struct ShownCase {
  const char* name;
  QStringList displayNames;
  bool edgeFile;
  std::string shown;
};
// Google Test calls this to print a parameter in failure messages and test names, so only the case
// name is printed rather than the struct's bytes.
void PrintTo(const ShownCase& c, std::ostream* os) {
  *os << c.name;
}
class ShownTable : public ::testing::TestWithParam<ShownCase> {};
TEST_P(ShownTable, ShowsThePicturesOfTheNames) {
  const InstalledPictures pictures =
      checkInstalledBrowsers(GetParam().displayNames, GetParam().edgeFile, QString());
  EXPECT_EQ(shownLetters(pictures), GetParam().shown);
  // Index 0 is left out, so its hint is not checked; for every other picture, a shown one must
  // have a non-empty hint and a hidden one an empty hint.
  for (int i = 1; i < kPictureCount; ++i)
    EXPECT_EQ(pictures.hint[i].isEmpty(), !pictures.shown[i]) << i;
}
INSTANTIATE_TEST_SUITE_P(
    Names, ShownTable,
    ::testing::Values(
        ShownCase{"none", {}, false, "S------"},
        ShownCase{"only Google Chrome", {"Google Chrome"}, false, "S--C---"},
        ShownCase{"Internet Explorer shows Edge too", {"Internet Explorer"}, false, "SIE----"},
        ShownCase{"Edge file", {}, true, "S-E----"},
        ShownCase{"letter case of the name", {"FIREFOX ESR", "oPeRa"}, false, "S---O-F"},
        ShownCase{"all", {"Safari", "Opera Stable", "Mozilla Firefox", "Chrome"}, false, "S--COAF"},
        ShownCase{"Chromium stands for Chrome", {"Chromium"}, false, "S--C---"},
        ShownCase{"the Edge package", {"Microsoft Edge"}, false, "S-E----"},
        ShownCase{"unknown names", {"Lynx", "Web", ""}, false, "S------"},
        // Only ASCII letters are lowered: a dotted capital stays as it is.
        ShownCase{"non-ASCII capitals", {"F\u0130REFOX"}, false, "S------"}));

// The value is matched against the names in a fixed order, and a later match replaces an earlier
// one: in "firefox chrome" the firefox match comes later and wins, and in "standard opera" opera
// wins.
TEST(CurrentBrowserPicture, LastContainedValueWins) {
  struct Case {
    QString value;
    std::optional<Picture> current;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"standard", Standard},
      {"firefox", Firefox},
      {"internet explorer", InternetExplorer},
      {"edge", Edge},
      {"firefox chrome", Firefox},  // firefox comes after chrome in the order
      {"Chrome", std::nullopt},     // case-sensitive
      {"nichts", std::nullopt},
      {"standard opera", Opera},
  };
  for (const Case& c : cases)
    EXPECT_EQ(checkInstalledBrowsers({}, false, c.value).current, c.current)
        << c.value.toStdString();
}

class BrowserDataFolder : public ::testing::Test {
 protected:
  // Both variables are saved before being changed, so that TearDown can put them back; pointing
  // them at "home" and "system" under the temporary folder hides the machine's own entries.
  void SetUp() override {
    savedHome_ = qgetenv("XDG_DATA_HOME");
    savedDirs_ = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", temp_.hostPath("home").toUtf8());
    qputenv("XDG_DATA_DIRS", temp_.hostPath("system").toUtf8());
  }
  void TearDown() override {
    qputenv("XDG_DATA_HOME", savedHome_);
    qputenv("XDG_DATA_DIRS", savedDirs_);
  }
  // Writes <folder>/applications/<id>.desktop under the temporary folder, making the applications
  // folder first because the temporary folder starts empty.
  void writeEntry(const QString& folder, const QString& id, const QByteArray& text) {
    ASSERT_TRUE(QDir().mkpath(temp_.hostPath(folder + "/applications")));
    QFile file(temp_.hostPath(folder + "/applications/" + id + ".desktop"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  testing_support::TempFolder temp_;
  QByteArray savedHome_, savedDirs_;
};

TEST_F(BrowserDataFolder, TwoInstalledBrowsers) {
  writeEntry("system", "firefox-esr",
             "[Desktop Entry]\nType=Application\nName=Firefox ESR\nExec=firefox-esr %u\n"
             "Categories=Network;WebBrowser;\n");
  writeEntry("system", "chromium",
             "[Desktop Entry]\nType=Application\nName=Chromium\nExec=chromium %U\n"
             "Categories=Network;WebBrowser;\n");
  // This entry's Name contains a browser's name, but its category is not WebBrowser, so it must
  // not be listed.
  writeEntry("home", "editor",
             "[Desktop Entry]\nType=Application\nName=Opera Notes\nCategories=Office;\n");
  QStringList names;
  ListInstalledBrowsers(names);
  names.sort();
  EXPECT_EQ(names, QStringList({"Chromium", "Firefox ESR"}));
  // With "firefox" as the setting and the two listed names, the shown pictures are Standard plus
  // the C and F letters: Chromium counts as C, and Firefox ESR as F.
  EXPECT_EQ(shownLetters(checkInstalledBrowsers(names, false, "firefox")), "S--C--F");
}

TEST_F(BrowserDataFolder, NoneInstalled) {
  // The list is only appended to: a name already in it stays, and an empty search adds nothing.
  QStringList names = {"schon da"};
  ListInstalledBrowsers(names);
  EXPECT_EQ(names, QStringList({"schon da"}));  // adds nothing, keeps what was there
  // An entry in the WebBrowser category with an empty Name still adds nothing.
  writeEntry("home", "empty-name",
             "[Desktop Entry]\nType=Application\nName=\nCategories=WebBrowser;\n");
  names.clear();
  ListInstalledBrowsers(names);
  EXPECT_TRUE(names.isEmpty());
}
