// The internet search of the search window with the program's real windows on the offscreen
// platform: the first-paint filling from the address file, topic and address clicks, hints,
// the drawing of both lists, and "Suche im Internet" starting a browser program on PATH.
#include <gtest/gtest.h>

#include <QSignalBlocker>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTest>
#include <ostream>

#include "app/Settings.h"
#include "app/WindowColours.h"
#include "platform/classlib/Dialogs.h"
#include "platform/text/CodePage.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/StateWait.h"

using testing_support::ProgramWindows;

namespace {

// Topics out of order and in both letter cases, a topic without section, searching and plain
// addresses.
const QByteArray kAddressFile =
    "; Beispiel\r\n"
    "[Themen1]\r\nListe=Suche, karten,\r\n"
    "[Themen2]\r\nListe=Akten, Leer\r\n"
    "[Suche]\r\nListe=https://s.example/?q=, https://a.example/start, https://m.example/wiki/\r\n"
    "[Karten]\r\nListe=https://k.example/\r\n"
    "[Akten]\r\nListe=https://z.example/suche=\r\n";

// Reads every shown text of a combo box in row order, so a whole list can be compared in one
// EXPECT_EQ.
QStringList items(const QComboBox* box) {
  QStringList texts;
  for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
  return texts;
}
// Does the same for a list widget: item(i) exists for each index below count(), so every row is
// read.
QStringList items(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// SetUp writes the address file before any window starts, and start() then fills the internet
// search directly rather than waiting for a first paint. A test that needs other contents calls
// writeAddressFile before start().
class InternetSearch : public ::testing::Test {
 protected:
  void SetUp() override { writeAddressFile(kAddressFile); }
  // Truncate makes a shorter file fully replace a longer one. ASSERT_TRUE inside this void helper
  // returns only from the helper, so the calling test goes on.
  void writeAddressFile(const QByteArray& contents) {
    QFile file(windows.base.hostPath("Adressen_Webseiten.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
  }
  // The windows must exist before FillInternetSearch is called on the search window.
  void start() {
    windows.start();
    windows.search->FillInternetSearch();
  }
  ProgramWindows windows;
  // Records the dialogs the code shows; the tests expect its shown() list to stay empty.
  platform::DialogScript dialogs;
};

}  // namespace

TEST_F(InternetSearch, FirstPaintFillsSortedTopicsAndRestoresTheChoice) {
  writeSetting("Ausgewaehlte_Datenbank", "0");
  writeSetting("Themen-Webseite", "3");
  writeSetting("Ausgewaehlte_Webseite", "2");
  start();
  TSuchForm& s = *windows.search;
  // Sorted without regard to case, as the system sorts.
  EXPECT_EQ(items(s.TntComboBox1), QStringList({"Akten", "karten", "Leer", "Suche"}));
  EXPECT_EQ(s.TntComboBox1->currentText(), "Suche");
  EXPECT_EQ(items(s.TntListBox1), QStringList({"https://a.example/start", "https://m.example/wiki/",
                                               "https://s.example/?q="}));
  EXPECT_EQ(s.TntListBox1->currentRow(), 2);
  EXPECT_EQ(readSetting("Themen-Webseite"), "3");
  EXPECT_EQ(readSetting("Ausgewaehlte_Webseite"), "2");
}

// A count of 0 before show() shows that filling waits for the first paint. After a repaint and a
// second explicit FillInternetSearch there are still 4 topics, so filling again does not add items
// twice.
TEST_F(InternetSearch, TheWindowsFirstPaintFillsTheListsOnce) {
  windows.start();
  TSuchForm& s = *windows.search;
  EXPECT_EQ(s.TntComboBox1->count(), 0);
  s.show();
  (void)QTest::qWaitFor([&] { return s.TntComboBox1->count() != 0; },
                        testing_support::kStateWaitMs);
  EXPECT_EQ(s.TntComboBox1->count(), 4);
  s.update();
  QTest::qWait(50);
  s.FillInternetSearch();
  EXPECT_EQ(s.TntComboBox1->count(), 4);
  s.hide();
}

// One table row: the two stored strings going in, the topic text and address row expected on
// screen, and the two strings expected in the settings afterwards.
struct StoredChoice {
  const char* name;
  const char* topic;    // stored "Themen-Webseite"
  const char* address;  // stored "Ausgewaehlte_Webseite"
  const char* shownTopic;
  int shownAddress;
  const char* storedTopic;
  const char* storedAddress;
};
// gtest calls PrintTo to name a parameter in its output; only the case name is printed.
void PrintTo(const StoredChoice& c, std::ostream* os) {
  *os << c.name;
}
class StoredChoices : public ::testing::TestWithParam<StoredChoice> {};
// Builds its own windows instead of using a fixture, so each parameter starts fresh. The file is
// closed before start() so its contents are on disk when the fill reads it.
TEST_P(StoredChoices, AreRestoredOrGiveTheirEmptyMeaning) {
  ProgramWindows windows;
  QFile file(windows.base.hostPath("Adressen_Webseiten.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(kAddressFile);
  file.close();
  writeSetting("Ausgewaehlte_Datenbank", "0");
  writeSetting("Themen-Webseite", GetParam().topic);
  writeSetting("Ausgewaehlte_Webseite", GetParam().address);
  platform::DialogScript dialogs;
  windows.start();
  windows.search->FillInternetSearch();
  EXPECT_EQ(windows.search->TntComboBox1->currentText(), GetParam().shownTopic);
  EXPECT_EQ(windows.search->TntListBox1->currentRow(), GetParam().shownAddress);
  EXPECT_EQ(readSetting("Themen-Webseite"), GetParam().storedTopic);
  EXPECT_EQ(readSetting("Ausgewaehlte_Webseite"), GetParam().storedAddress);
  EXPECT_TRUE(dialogs.shown().isEmpty());
}
// An empty, non-numeric or out-of-range topic shows no topic and stores -1 twice. A valid topic
// with a bad or negative address keeps the topic and stores -1 for the address. "first topic" with
// an empty address selects Akten's only address, row 0. "Leer" has no section, so no row is
// selected.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredChoices,
    ::testing::Values(StoredChoice{"empty", "", "", "", -1, "-1", "-1"},
                      StoredChoice{"first topic", "0", "", "Akten", 0, "0", "0"},
                      StoredChoice{"no numbers", "x", "1.5", "", -1, "-1", "-1"},
                      StoredChoice{"topic outside", "9", "0", "", -1, "-1", "-1"},
                      StoredChoice{"address outside", "3", "7", "Suche", -1, "3", "-1"},
                      StoredChoice{"negative address", "3", "-4", "Suche", -1, "3", "-1"},
                      StoredChoice{"topic without section", "2", "0", "Leer", -1, "2", "-1"}));

// The bytes are read in the ANSI code page, so the topic shows as "Ärzte". The decoded name still
// finds its section and that section's address.
TEST_F(InternetSearch, TopicsInTheAnsiCodePageFindTheirSection) {
  writeAddressFile(
      "[Themen1]\r\nListe=\xC4rzte\r\n[\xC4rzte]\r\nListe=https://z.example/\xE4=\r\n");
  start();
  EXPECT_EQ(items(windows.search->TntComboBox1), QStringList({"Ärzte"}));
  windows.search->TntComboBox1->setCurrentIndex(0);
  windows.search->TntComboBox1Click();
  EXPECT_EQ(items(windows.search->TntListBox1), QStringList({"https://z.example/ä="}));
}

// Each content is written into the fixture's folder, then copied into a fresh set of windows after
// they start, so only their explicit fill reads it. Every case must leave both lists empty.
TEST_F(InternetSearch, BadAddressFilesGiveEmptyListsWithoutMessages) {
  const QByteArray files[] = {"", "kein Abschnitt\r\nListe=a, b\r\n", "[Themen1]\r\nListe=,, ,\r\n",
                              QByteArray(3, '\0') + "\xFF\xFE[Themen1"};
  for (const QByteArray& contents : files) {
    writeAddressFile(contents);
    ProgramWindows again;
    again.start();
    QFile::copy(windows.base.hostPath("Adressen_Webseiten.txt"),
                again.base.hostPath("Adressen_Webseiten.txt"));
    again.search->FillInternetSearch();
    EXPECT_EQ(again.search->TntComboBox1->count(), 0);
    EXPECT_EQ(again.search->TntListBox1->count(), 0);
  }
  // No file at all: the address list is emptied, the topics stay empty.
  ProgramWindows none;
  none.start();
  // The leftover item shows that a missing file still clears the address list.
  none.search->TntListBox1->addItem("alt");
  none.search->FillInternetSearch();
  EXPECT_EQ(none.search->TntListBox1->count(), 0);
  EXPECT_EQ(none.search->TntComboBox1->count(), 0);
  EXPECT_TRUE(dialogs.shown().isEmpty());
}

// Topic 1 is "karten", whose section is written [Karten], so the section is found regardless of
// case. Its one address becomes row 0 and both indexes are stored. Later, selecting row 1 alone
// updates the stored address without calling a click handler.
TEST_F(InternetSearch, TopicAndAddressClicksStoreBothIndexes) {
  start();
  TSuchForm& s = *windows.search;
  s.TntComboBox1->setCurrentIndex(1);
  s.TntComboBox1Click();
  EXPECT_EQ(items(s.TntListBox1), QStringList({"https://k.example/"}));
  EXPECT_EQ(s.TntListBox1->currentRow(), 0);
  EXPECT_EQ(readSetting("Themen-Webseite"), "1");
  EXPECT_EQ(readSetting("Ausgewaehlte_Webseite"), "0");

  s.TntComboBox1->setCurrentIndex(3);
  s.TntComboBox1Click();
  s.TntListBox1->setCurrentRow(1);  // as a click selects it
  EXPECT_EQ(readSetting("Themen-Webseite"), "3");
  EXPECT_EQ(readSetting("Ausgewaehlte_Webseite"), "1");
}

TEST_F(InternetSearch, HintDescribesTheSelectedAddress) {
  start();
  TSuchForm& s = *windows.search;
  s.TntComboBox1->setCurrentIndex(3);
  s.TntComboBox1Click();
  s.TntListBox1->setToolTip("vorher");
  s.TntListBox1->setCurrentRow(-1);
  s.TntListBox1MouseMove();
  EXPECT_EQ(s.TntListBox1->toolTip(), "vorher");  // no selection: the hint stays
  s.TntListBox1->setCurrentRow(2);                // https://s.example/?q=
  s.TntListBox1MouseMove();
  EXPECT_EQ(s.TntListBox1->toolTip(),
            "Grünes Symbol: [>] Webseite sucht selbständig nach dem Suchtext.");
  s.TntListBox1->setCurrentRow(0);  // https://a.example/start
  // A real mouse move over the viewport comes before the handler call; the hint still follows the
  // selected row 0.
  QTest::mouseMove(s.TntListBox1->viewport(), QPoint(5, 5));
  s.TntListBox1MouseMove();
  EXPECT_EQ(s.TntListBox1->toolTip(),
            "Weißes Symbol: [+] Sie müssen den Suchtext auf der Webseite\r\n"
            "mit Hilfe der Zwischenablage einfügen bzw. eintippen.");
}

// Draws row 2 (the searching address) as selected into a 300x28 image. It then checks the brush
// colour, the icon at offset (1, 2) with pure red replaced by that brush, and the gap before the
// text.
TEST_F(InternetSearch, ItemsAreDrawnWithPictureSelectionColourAndText) {
  start();
  TSuchForm& s = *windows.search;
  s.TntComboBox1->setCurrentIndex(3);
  s.TntComboBox1Click();
  s.TntListBox2->show();
  const QRect rect(0, 0, 300, 28);
  // The selection brush the test expects, derived from 37119 darkened by 10.
  const QColor selection = platform::toQColor(ChangeColorBrightness(37119, -10));

  QImage address(rect.size(), QImage::Format_ARGB32);
  address.fill(Qt::transparent);
  {
    QPainter painter(&address);
    s.TntListBox1DrawItem(&painter, 2, rect, true);  // a searching address
  }
  EXPECT_TRUE(s.TntListBox2->isHidden());  // drawing hides the history list
  EXPECT_EQ(address.pixelColor(rect.right() - 1, rect.bottom() - 1), selection);
  // The green symbol with its ">" at (1, 2), red shown as the brush.
  const QImage icon = windowcolours::replacePureRed(s.ListIconBitmap(true), selection);
  EXPECT_EQ(icon.size(), QSize(24, 24));
  // The searching and the plain address have different pictures.
  EXPECT_NE(s.ListIconBitmap(true), s.ListIconBitmap(false));
  int opaque = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      if (qAlpha(icon.pixel(x, y)) != 255) continue;
      ++opaque;
      EXPECT_EQ(address.pixel(x + 1, y + 2), icon.pixel(x, y)) << x << "," << y;
    }
  // More than 100 opaque pixels, so the pixel comparison above covers real picture content.
  EXPECT_GT(opaque, 100);
  // The text starts 4 pixels after the picture: some pixel there is not the brush.
  bool textDrawn = false;
  // The search starts at x = 1 + 24 + 4 = 29, where the text begins.
  for (int x = 1 + 24 + 4; x < 200 && !textDrawn; ++x)
    for (int y = 2; y < 26 && !textDrawn; ++y) textDrawn = address.pixelColor(x, y) != selection;
  EXPECT_TRUE(textDrawn);
  // Column 26 lies in the gap between the picture's last column (25) and the text (29), so it must
  // be brush in every row.
  for (int y = 0; y < 28; ++y) EXPECT_EQ(address.pixelColor(1 + 24 + 1, y), selection) << y;

  QImage topic(rect.size(), QImage::Format_ARGB32);
  {
    QPainter painter(&topic);
    // Unselected topic row; its brush is read afterwards from the bottom-right corner.
    s.TntComboBox1DrawItem(&painter, 0, rect, false);
  }
  const QImage topicIcon = s.TopicIconBitmap();
  EXPECT_EQ(topicIcon.size(), QSize(64, 24));
  const QColor brush = topic.pixelColor(rect.right() - 1, rect.bottom() - 1);
  EXPECT_NE(brush, selection);
  const QImage shown = windowcolours::replacePureRed(topicIcon, brush);
  // Icon pixel (30, 12) must appear at (31, 14), that is, shifted by the same (1, 2) offset.
  EXPECT_EQ(topic.pixel(QPoint(1 + 30, 2 + 12)), shown.pixel(30, 12));
  // The topic text starts 20 pixels after the picture.
  for (int y = 0; y < 28; ++y) EXPECT_EQ(topic.pixelColor(1 + 64 + 10, y), brush) << y;
}

// ----- "Suche im Internet" with a browser program on PATH ---------------------------------------

class BrowserOnPath : public InternetSearch {
 protected:
  // Puts a shell script named firefox first on PATH and chooses it as the browser, with topic 3
  // (Suche) stored before start().
  void SetUp() override {
    InternetSearch::SetUp();
    savedPath_ = qgetenv("PATH");
    // The browser of the "firefox" choice: it writes its arguments, one per line.
    QFile program(programs.hostPath("firefox"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // The script writes to .args.new and renames it, so browserArguments never reads a
    // half-written file.
    program.write(
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.new\"\n"
        "mv \"$0.args.new\" \"$0.args\"\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Prepended, so this script is found before any other firefox on PATH.
    qputenv("PATH", (programs.hostPath() + ":" + savedPath_).toUtf8());
    writeSetting("Ausgewaehlte_Datenbank", "0");
    writeSetting("Browser", "firefox");
    writeSetting("Themen-Webseite", "3");
    start();
  }
  // Restores PATH so that later tests see the old search path.
  void TearDown() override { qputenv("PATH", savedPath_); }
  // The browser's arguments, once it has run; empty when it did not start within the bound.
  QStringList browserArguments() {
    QFile args(programs.hostPath("firefox.args"));
    (void)QTest::qWaitFor([&] { return args.exists(); }, testing_support::kStateWaitMs);
    if (!args.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(args.readAll()).split('\n');
    // Splitting on '\n' leaves an empty string after the final newline. Removing it leaves exactly
    // one entry per argument, or none for an empty file.
    lines.removeLast();
    return lines;
  }
  testing_support::TempFolder programs;
  QByteArray savedPath_;
};

// One run: the row in Suche's sorted list, the typed text, the clipboard option, and the single
// argument expected at the browser.
struct SearchCase {
  const char* name;
  int address;  // row in the sorted list of "Suche"
  QString text;
  bool clipboard;
  QString opened;
};
void PrintTo(const SearchCase& c, std::ostream* os) {
  *os << c.name;
}
class InternetSearchRuns : public BrowserOnPath,
                           public ::testing::WithParamInterface<SearchCase> {};
// The clipboard is set to "vorher" first. After the click, it holds the trimmed text only when the
// option is checked. The edit field is emptied after a run.
TEST_P(InternetSearchRuns, OpensTheAddressInTheChosenBrowser) {
  TSuchForm& s = *windows.search;
  const SearchCase& c = GetParam();
  windows.settings->SuchtextInClipbrdCheckBox->setChecked(c.clipboard);
  QGuiApplication::clipboard()->setText("vorher");
  s.TntListBox1->setCurrentRow(c.address);
  {
    // The text as it stands, without the field's tidying (which drops leading blanks).
    QSignalBlocker unchanged(s.TntEdit2);
    s.TntEdit2->setText(c.text);
  }
  s.SuchImInternetBtn->click();
  EXPECT_EQ(browserArguments(), QStringList({c.opened}));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboard ? c.text.trimmed() : "vorher");
  EXPECT_EQ(s.TntEdit2->text(), "");
  EXPECT_TRUE(dialogs.shown().isEmpty());
}
// Rows 2 and 1 end in a search part, so the untrimmed text is appended. Row 0 opens alone. A
// double quote becomes %22, while spaces stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Addresses, InternetSearchRuns,
    ::testing::Values(
        SearchCase{"searching, clipboard", 2, " Graz  Ä ", true, "https://s.example/?q= Graz  Ä "},
        SearchCase{"searching, no clipboard", 1, "Wien", false, "https://m.example/wiki/Wien"},
        SearchCase{"plain, clipboard", 0, "Linz", true, "https://a.example/start"},
        SearchCase{"plain, no clipboard", 0, "Linz", false, "https://a.example/start"},
        SearchCase{"quote in the text", 2, "a\"b c", false, "https://s.example/?q=a%22b c"}));

// Blank text, or no selected row, opens nothing and leaves the label at "Suchtext: ". While the
// sorted-list panel shows, a click first brings Panel2 back and selects row 0.
TEST_F(BrowserOnPath, NothingOpensWithoutTextOrAddressOrWhileTheSortedListsShow) {
  TSuchForm& s = *windows.search;
  s.TntEdit2->setText("   ");
  s.SuchImInternetBtnClick();
  s.TntEdit2->setText("Graz");
  s.TntListBox1->setCurrentRow(-1);
  s.SuchImInternetBtnClick();
  EXPECT_EQ(s.TntLabel1->text(), "Suchtext: ");

  // The sorted-list panel in Panel2's place: the internet search comes back first.
  s.showSortedListPanel();
  s.SuchImInternetBtnClick();
  EXPECT_FALSE(s.Panel2->isHidden());
  // Row 0 is selected again even though row -1 was set above.
  EXPECT_EQ(s.TntListBox1->currentRow(), 0);
  EXPECT_EQ(s.TntLabel1->text(), "Suchtext: Graz");
  s.showSortedListPanel();
  {
    QSignalBlocker unchanged(s.TntEdit2);
    s.TntEdit2->setText(" ");
  }
  s.SuchImInternetBtnClick();
  // With the panel showing and only a blank typed, the click brings the panel back and shows this
  // message instead of opening.
  EXPECT_EQ(s.TntLabel1->text(), "Suchtext: Es wurde kein Text eingegeben!");
  // Gives a started browser time to write its file, so a missing file means nothing was started.
  QTest::qWait(200);
  EXPECT_FALSE(QFile::exists(programs.hostPath("firefox.args")));
  // The blank text stays in the field when nothing opened, whereas a run empties it.
  EXPECT_EQ(s.TntEdit2->text(), " ");

  // With an address the next click opens it.
  s.TntEdit2->setText("Graz");
  // Row 0 is now selected and the text is non-blank, so this click starts the browser with the
  // plain address.
  s.SuchImInternetBtnClick();
  EXPECT_EQ(browserArguments(), QStringList({"https://a.example/start"}));
}
