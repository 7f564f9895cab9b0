/*
 * Tests the reading of a sectioned text file of topics and web addresses, and the helpers around
 * it. Comma lists are split two ways, as topics and as addresses, and ANSI bytes come out as
 * Unicode text. Topics come from the lists of the Themen1 and Themen2 sections, and a topic's
 * addresses come from the section of the same name. The remaining tests cover the reading of a
 * stored index text, the building of the address to open for a search text, and the example file
 * placed beside the program.
 */
#include "engine/WebAddresses.h"

#include <gtest/gtest.h>

#include <QFile>
#include <ostream>

#include "platform/text/CodePage.h"
#include "tests/support/TempFolder.h"

using namespace webaddresses;

// One input list with the results expected from both split functions; they differ only where a
// comma has no blank after it.
struct SplitCase {
  const char* name;
  QByteArray list;
  QStringList topics;     // split as a topic list
  QStringList addresses;  // split as an address list
};
// Lets googletest print the case's name instead of dumping its fields when a parameterized case
// fails.
void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << c.name;
}
class SplitTable : public ::testing::TestWithParam<SplitCase> {};
// Each case checks both splits of the same bytes, so a change to one split shows up beside the
// other.
TEST_P(SplitTable, TopicsAndAddresses) {
  EXPECT_EQ(splitTopicList(GetParam().list), GetParam().topics);
  EXPECT_EQ(splitAddressList(GetParam().list), GetParam().addresses);
}
INSTANTIATE_TEST_SUITE_P(
    Lists, SplitTable,
    ::testing::Values(
        SplitCase{"empty", "", {}, {}}, SplitCase{"one entry", "Suche", {"Suche"}, {"Suche"}},
        SplitCase{"comma and blank", "a, b, c", {"a", "b", "c"}, {"a", "b", "c"}},
        // Without the blank the address split eats the next entry's first character.
        SplitCase{"comma alone", "ab,cd,ef", {"ab", "cd", "ef"}, {"ab", "d", "f"}},
        SplitCase{"pieces trimmed of controls", "\t a \x01,\r\n b\x1F ", {"a", "b"}, {"a", "b"}},
        SplitCase{"empty pieces dropped", ",, a,,, ,", {"a"}, {"a"}},
        SplitCase{"only commas", ",,,,", {}, {}}, SplitCase{"trailing comma", "a,", {"a"}, {"a"}},
        SplitCase{"blanks inside kept",
                  "Neue Rechtschreibung, x y",
                  {"Neue Rechtschreibung", "x y"},
                  {"Neue Rechtschreibung", "x y"}},
        SplitCase{"ANSI to Unicode",
                  "W\xF6rterb\xFC"
                  "cher, \x80uro, \x9D",
                  {"Wörterbücher", "€uro", "\u009D"},
                  {"Wörterbücher", "€uro", "\u009D"}},
        SplitCase{"addresses with query",
                  "https://a.example/?q=, https://b.example/",
                  {"https://a.example/?q=", "https://b.example/"},
                  {"https://a.example/?q=", "https://b.example/"}}));

// The two lists are joined before splitting, so the comma that ends Themen1 is the only thing that
// keeps its last topic apart from the first topic of Themen2.
TEST(WebAddressFile, TopicsJoinWithoutSeparator) {
  testing_support::TempFolder temp;
  struct Case {
    QByteArray themen1, themen2;
    QStringList topics;
  };
  const Case cases[] = {
      {"Suche, Lexika,",
       "W\xF6rterb\xFC"
       "cher",
       {"Suche", "Lexika", "Wörterbücher"}},
      // Without a final comma the last topic of Themen1 runs on into the first of Themen2.
      {"Suche, Lexika", "Karten, Bilder", {"Suche", "LexikaKarten", "Bilder"}},
      {"", "Karten", {"Karten"}},
      {"Suche", "", {"Suche"}},
  };
  for (const Case& c : cases) {
    // The file is rewritten with Truncate for each case, so a longer list from an earlier case
    // cannot leave bytes behind.
    QFile file(temp.hostPath("Adressen_Webseiten.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Themen1]\r\nListe=" + c.themen1 + "\r\n[Themen2]\r\nListe=" + c.themen2 +
               "\r\n[Suche]\r\nListe=https://a.example/?q=, https://b.example/\r\n");
    file.close();
    // The file is written through the host path, but the reader gets the Windows form of that path
    // as ANSI bytes.
    const QByteArray path = platform::wideToAnsi(temp.windowsPath("Adressen_Webseiten.txt"));
    EXPECT_EQ(readTopics(path), c.topics) << c.themen1.constData();
    // The section name matches regardless of case, since "suche" finds [Suche]; a topic without a
    // section and an empty topic both give an empty list.
    EXPECT_EQ(readAddresses(path, "suche"),
              QStringList({"https://a.example/?q=", "https://b.example/"}));
    EXPECT_EQ(readAddresses(path, "Lexika"), QStringList());
    EXPECT_EQ(readAddresses(path, ""), QStringList());
  }
  // A file that does not exist gives no topics rather than an error.
  EXPECT_EQ(readTopics(platform::wideToAnsi(temp.windowsPath("fehlt.txt"))), QStringList());
}

// A Liste key before any section is ignored, and a list of over a million bytes is read whole.
TEST(WebAddressFile, SectionsOnlyOfTopicsAndAHugeList) {
  testing_support::TempFolder temp;
  QByteArray topics;
  for (int i = 0; i < 100000; ++i) topics += "Thema" + QByteArray::number(i) + ", ";
  // The list is 10×8 + 90×9 + 900×10 + 9000×11 + 90000×12 = 1,188,890 bytes, so this guard holds;
  // the trailing ", " must not add an empty topic.
  ASSERT_GT(topics.size(), 1000000);
  QFile file(temp.hostPath("a.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("Liste=ohne Abschnitt\n[Themen1]\nListe=" + topics + "\n");
  file.close();
  const QStringList read = readTopics(platform::wideToAnsi(temp.windowsPath("a.txt")));
  ASSERT_EQ(read.size(), 100000);
  EXPECT_EQ(read.first(), "Thema0");
  EXPECT_EQ(read.last(), "Thema99999");
}

// A blank-trimmed integer text gives its value and an empty text gives whenEmpty; in the cases
// shown, every text that is not an integer gives whenEmpty too: letters, a trailing "x", a decimal
// point, or 99999999999, which is too large for an int.
TEST(WebAddressIndex, EmptyAndBadTextsGiveTheirMeaning) {
  struct Case {
    QString text;
    int whenEmpty, expected;
  };
  const Case cases[] = {{"", -1, -1},   {"", 0, 0},   {"3", -1, 3},  {"-1", 0, -1},
                        {"x", -1, -1},  {"2x", 0, 0}, {" 7 ", 0, 7}, {"99999999999", 0, 0},
                        {"1.5", -1, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(storedIndex(c.text, c.whenEmpty), c.expected) << c.text.toStdString();
}

// An address counts as searching when its last character is '=' or '/'; a trailing blank, as in
// "?q= ", makes it a plain address. The search text is appended exactly as given, with no trimming
// and no escaping, and a plain address is opened unchanged.
TEST(WebAddressOpen, SearchingAddressesGetTheTextAppended) {
  struct Case {
    QString address, text, opened;
    bool searching;
  };
  const Case cases[] = {
      {"https://s.example/?q=", " zwei  Wörter ", "https://s.example/?q= zwei  Wörter ", true},
      {"https://w.example/wiki/", "Graz", "https://w.example/wiki/Graz", true},
      {"https://d.example/", "a&b=c", "https://d.example/a&b=c", true},
      {"https://p.example/start", "Graz", "https://p.example/start", false},
      {"https://p.example/?q= ", "Graz", "https://p.example/?q= ", false},
      {"", "Graz", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isSearchingAddress(c.address), c.searching) << c.address.toStdString();
    EXPECT_EQ(addressToOpen(c.address, c.text), c.opened) << c.address.toStdString();
  }
  EXPECT_TRUE(addressHint(true).startsWith(u"Grünes Symbol: [>]"));
  EXPECT_EQ(addressHint(false),
            u"Weißes Symbol: [+] Sie müssen den Suchtext auf der Webseite\r\n"
            u"mit Hilfe der Zwischenablage einfügen bzw. eintippen.");
}

// VARNIK_BIN_DIR points to the build's program folder, where the example file must be. Every topic
// must have at least one https address, and both kinds of address must appear among them.
TEST(WebAddressFile, TheProgramFolderHoldsAnExample) {
  const QString host = QStringLiteral(VARNIK_BIN_DIR "/Adressen_Webseiten.txt");
  ASSERT_TRUE(QFile::exists(host));
  // The host path is made into a Windows path on drive C:, with backslashes; the replace works on
  // a copy because host is const.
  const QByteArray path = platform::wideToAnsi("C:" + QString(host).replace('/', '\\'));
  const QStringList topics = readTopics(path);
  ASSERT_GE(topics.size(), 3);
  EXPECT_TRUE(topics.contains("Wörterbücher"));
  bool searching = false, plain = false;
  for (const QString& topic : topics) {
    const QStringList addresses = readAddresses(path, topic);
    EXPECT_FALSE(addresses.isEmpty()) << topic.toStdString();
    for (const QString& address : addresses) {
      EXPECT_TRUE(address.startsWith("https://")) << address.toStdString();
      (isSearchingAddress(address) ? searching : plain) = true;
    }
  }
  EXPECT_TRUE(searching);
  EXPECT_TRUE(plain);
}
