// The main window's rules without a window: start-up values, colours, row picture, entries.
#include <gtest/gtest.h>

#include <ostream>

#include "app/Pictures.h"
#include "main/MainWindowLogic.h"

using namespace mainwindow;

// Screens up to 1024 pixels wide give their own width as the default window width, and any wider
// screen gets 900, so the step lies between 1024 and 1025.
TEST(DefaultWindowWidth, FollowsScreensUpTo1024Pixels) {
  EXPECT_EQ(defaultWindowWidthFor(800), 800);
  EXPECT_EQ(defaultWindowWidthFor(1024), 1024);
  EXPECT_EQ(defaultWindowWidthFor(1025), 900);
  EXPECT_EQ(defaultWindowWidthFor(1920), 900);
}

// With a non-empty parameter the base folder is the program path up to and including its last
// backslash. With an empty one it is the current directory with a backslash added, and none is
// added when it already ends in one, as the "C:\\" case shows.
TEST(BaseFolder, ProgramFolderWithParameterElseCurrentDirectory) {
  EXPECT_EQ(baseFolderFrom("x", "C:\\opt\\varnik\\bin\\VARNIK_PDF", "C:\\home\\anna"),
            "C:\\opt\\varnik\\bin\\");
  EXPECT_EQ(baseFolderFrom("", "C:\\opt\\varnik\\bin\\VARNIK_PDF", "C:\\home\\anna"),
            "C:\\home\\anna\\");
  EXPECT_EQ(baseFolderFrom("", "C:\\opt\\VARNIK_PDF", "C:\\"), "C:\\");
  // Both come as ANSI text: a character outside 1252 does not arrive intact.
  EXPECT_EQ(baseFolderFrom("", "", QString::fromUtf8("C:\\home\\\u0416ora")), "C:\\home\\?ora\\");
}

// One row: the stored selection text, the number of list entries, and the index expected back.
struct SelectionCase {
  const char* stored;
  int entries;
  int selected;
};
class StoredSelection : public ::testing::TestWithParam<SelectionCase> {};
TEST_P(StoredSelection, SelectsAnEntryOfTheList) {
  EXPECT_EQ(restoredSelectionIndex(QString::fromLatin1(GetParam().stored), GetParam().entries),
            GetParam().selected);
}
// With three entries only "1" and "2" survive. Index 3 lies past the end, and negatives, empty
// text and a non-number all fall back to 0, as does an empty list.
INSTANTIATE_TEST_SUITE_P(Rules, StoredSelection,
                         ::testing::Values(SelectionCase{"1", 3, 1}, SelectionCase{"2", 3, 2},
                                           SelectionCase{"3", 3, 0}, SelectionCase{"4", 3, 0},
                                           SelectionCase{"-1", 3, 0}, SelectionCase{"-7", 3, 0},
                                           SelectionCase{"", 3, 0}, SelectionCase{"zwei", 3, 0},
                                           SelectionCase{"0", 0, 0}));

// Nothing selected stores 0 when the list has entries but -1 when it is empty, and a real
// selection is stored as it stands.
TEST(SelectionToStore, NoSelectionInAFilledListStoresZero) {
  EXPECT_EQ(selectionIndexToStore(-1, 3), 0);
  EXPECT_EQ(selectionIndexToStore(-1, 0), -1);
  EXPECT_EQ(selectionIndexToStore(2, 3), 2);
}

// decimalOr accepts only a whole signed number, so a trailing unit such as "px" makes the whole
// text count as missing. switchValue takes "1" as true, any other number as false, and a
// non-number as absent.
TEST(StoredValues, TextThatIsNoNumberCountsAsMissing) {
  EXPECT_EQ(decimalOr("506", 1), 506);
  EXPECT_EQ(decimalOr("-3", 1), -3);
  EXPECT_EQ(decimalOr("", 7), 7);
  EXPECT_EQ(decimalOr("12px", 7), 7);
  EXPECT_EQ(switchValue("1"), true);
  EXPECT_EQ(switchValue("0"), false);
  EXPECT_EQ(switchValue("2"), false);
  EXPECT_EQ(switchValue(""), std::nullopt);
  EXPECT_EQ(switchValue("ja"), std::nullopt);
  // "$000090FF" is hex 0x90FF = 144 * 256 + 255 = 37119, the colour the brightness cases below
  // start from. The lowercase name "clblack" is also accepted.
  EXPECT_EQ(colorFromText("$000090FF"), 37119);
  EXPECT_EQ(colorFromText("clblack"), platform::clBlack);
  EXPECT_EQ(colorFromText("orange"), std::nullopt);
  EXPECT_EQ(colorFromText(""), std::nullopt);
}

// A stored viewer font size outside what the settings window offers (1..72 points) counts as
// absent, as the window sizes do.
struct StoredFontCase {
  const char* stored;
  int pointSize;
};
// Prints a case by its stored text, so a failing parameter shows which input it was.
void PrintTo(const StoredFontCase& c, std::ostream* os) {
  *os << '"' << c.stored << '"';
}
class StoredViewerFont : public ::testing::TestWithParam<StoredFontCase> {};
TEST_P(StoredViewerFont, OutsideTheOfferedSizesCountsAsAbsent) {
  EXPECT_EQ(storedViewerFontSize(GetParam().stored), GetParam().pointSize);
}
// Every rejected text gives the default of 10 points. "1" and "72" are accepted as the inclusive
// bounds, a decimal point is refused, and blanks around the number are tolerated.
INSTANTIATE_TEST_SUITE_P(Cases, StoredViewerFont,
                         ::testing::Values(StoredFontCase{"500", 10}, StoredFontCase{"73", 10},
                                           StoredFontCase{"0", 10}, StoredFontCase{"-5", 10},
                                           StoredFontCase{"gross", 10}, StoredFontCase{"12.5", 10},
                                           StoredFontCase{"", 10}, StoredFontCase{"1", 1},
                                           StoredFontCase{"72", 72}, StoredFontCase{" 14 ", 14}));

struct BrightnessCase {
  // TColor keeps red in the low byte, green in the next and blue in the third, as 237 | (133 << 8)
  // shows.
  platform::TColor in;
  int percent;
  platform::TColor out;
};
class Brightness : public ::testing::TestWithParam<BrightnessCase> {};
TEST_P(Brightness, ChangesEachChannel) {
  EXPECT_EQ(ChangeColorBrightness(GetParam().in, GetParam().percent), GetParam().out);
}
// Darkening scales each channel toward 0 and truncates. Lightening adds the percentage of what is
// left up to 255 and rounds up. 0x80 darkened by 50 % is 128 -> 64 = 0x40, and black lightened by
// 127 % would pass 255 and ends as white.
INSTANTIATE_TEST_SUITE_P(
    Channels, Brightness,
    ::testing::Values(
        // 37119 = R 255, G 144, B 0; darker by 7 %: 255 -> trunc(237.15), 144 -> trunc(133.92)
        BrightnessCase{37119, -7, 237 | (133 << 8)},
        // lighter rounds up: 144 + 111 * 0.1 = 155.1 -> 156, 0 + 25.5 -> 26
        BrightnessCase{37119, 10, 255 | (156 << 8) | (26 << 16)},
        BrightnessCase{platform::clWhite, 0, platform::clWhite},
        BrightnessCase{platform::clBlack, -128, platform::clBlack},
        BrightnessCase{0x808080, -50, 0x404040}, BrightnessCase{0x000000, 127, 0xFFFFFF}));

// Only an exact 255,0,0 pixel takes the brush colour. The nearby 254,0,0 and any other colour keep
// their value.
TEST(RowPicture, PureRedBecomesTheBrushColour) {
  QImage picture(3, 1, QImage::Format_ARGB32);
  picture.setPixel(0, 0, qRgb(255, 0, 0));
  picture.setPixel(1, 0, qRgb(254, 0, 0));
  picture.setPixel(2, 0, qRgb(10, 20, 30));
  const QImage result = replacePureRed(picture, QColor(1, 2, 3));
  EXPECT_EQ(result.pixel(0, 0), qRgb(1, 2, 3));
  EXPECT_EQ(result.pixel(1, 0), qRgb(254, 0, 0));
  EXPECT_EQ(result.pixel(2, 0), qRgb(10, 20, 30));
}

// The corner pixel belongs to the pure-red background, so recolouring turns it white. The pixel at
// 11,10 is part of the drawing and must not turn white.
TEST(RowPicture, TheShippedPictureIs24By21WithARedBackground) {
  const QImage row = pictures::image(pictures::DatabaseRow);
  ASSERT_FALSE(row.isNull());
  EXPECT_EQ(row.size(), QSize(24, 21));
  EXPECT_EQ(row.pixel(0, 0), qRgb(255, 0, 0));
  const QImage recoloured = replacePureRed(row, Qt::white);
  EXPECT_EQ(recoloured.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_NE(recoloured.pixel(11, 10), qRgb(255, 255, 255));
}

// Counts one to five give that many degree signs separated by single blanks, and six gives empty
// text.
TEST(Patience, DegreeSignsThenEmpty) {
  EXPECT_EQ(patienceText(1), QString::fromUtf8("°"));
  EXPECT_EQ(patienceText(3), QString::fromUtf8("° ° °"));
  EXPECT_EQ(patienceText(5), QString::fromUtf8("° ° ° ° °"));
  EXPECT_EQ(patienceText(6), QString());
}

// The .dat ending is removed in any case and only once, so "Bericht.data.dat" keeps its inner
// ".data". Names ending in _mht.dat, in any case, give no entry at all.
TEST(DatabaseEntries, DatEndingRemovedMhtSkipped) {
  EXPECT_EQ(databaseEntryName("Akten.dat"), "Akten");
  EXPECT_EQ(databaseEntryName("Post.DAT"), "Post");
  EXPECT_EQ(databaseEntryName("Bericht.data.dat"), "Bericht.data");
  EXPECT_EQ(databaseEntryName("Alt_mht.dat"), std::nullopt);
  EXPECT_EQ(databaseEntryName("ALT_MHT.DAT"), std::nullopt);
}

// Every path lies under the base folder's Datenbank folder: the .log first, then the .dat. Index
// 11 and the last lie in its Suchwoerterlisten subfolder.
TEST(DatabaseFiles, FifteenFilesInTheirOrder) {
  const QStringList files = databaseFiles("C:\\v\\", "Akten");
  ASSERT_EQ(files.size(), 15);
  EXPECT_EQ(files.first(), "C:\\v\\Datenbank\\Akten.log");
  EXPECT_EQ(files.at(1), "C:\\v\\Datenbank\\Akten.dat");
  EXPECT_EQ(files.at(10), "C:\\v\\Datenbank\\Akten_Phrasen_Woerter_Utf8Liste.txt");
  EXPECT_EQ(files.at(11), "C:\\v\\Datenbank\\Suchwoerterlisten\\Akten_Ansi_Suchwoerterliste.txt");
  EXPECT_EQ(files.last(),
            "C:\\v\\Datenbank\\Suchwoerterlisten\\Akten_Gesamt_OhneDB_Suchwoerterliste.txt");
}

// Heights up to 44 give 10 points, 45 to 60 give 12, and 61 gives 16. The layout test expects a
// 44-pixel button in the design's 468-pixel client, so at the design size the button gets the
// smallest font.
TEST(SearchButtonFont, FollowsTheButtonHeight) {
  EXPECT_EQ(searchButtonFontSize(44), 10);
  EXPECT_EQ(searchButtonFontSize(45), 12);
  EXPECT_EQ(searchButtonFontSize(60), 12);
  EXPECT_EQ(searchButtonFontSize(61), 16);
}
