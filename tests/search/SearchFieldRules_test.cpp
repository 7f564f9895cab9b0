#include "search/SearchFieldRules.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

using namespace searchfield;

namespace {

// A field as the window's edit behaves: a changed text runs the rules again before the
// setter returns. Everything the rules do is recorded in order.
class FakeField : public SearchFieldHost {
 public:
  QString fieldText() const override { return text; }
  void setFieldText(const QString& t) override {
    ++sets;
    if (t == text) return;
    text = t;
    rules.changed(*this);
  }
  void type(const QString& t) {
    text = t;
    rules.changed(*this);
  }
  void setPhrase(bool p) override { phrase = p; }
  void setSearchTextFileOpened(bool o) override { fileOpened = o; }
  bool fileExists(const QString& path) const override { return files.contains(path); }
  QString findFileOnOtherDrive(const QString& path) const override {
    for (QChar letter : otherDrives)
      if (files.contains(letter + path)) return letter + path;
    return baseFolder + path.mid(2);
  }
  void showInfo(const QString& t) override { events << "info: " + t; }
  bool confirm(const QString& t) override {
    events << "confirm: " + t;
    return answerYes;
  }
  void openFile(const QString& path) override { events << "open: " + path; }
  void cancelWindow() override { events << "cancel"; }
  void setEchoCaption(const QString& c) override { echo = c; }
  void setSearchTextPresent(bool p) override { present = p; }

  SearchFieldRules rules;
  QString text;
  int sets = 0;
  bool phrase = false;
  bool fileOpened = true;
  bool present = false;
  bool answerYes = true;
  QString echo;
  QSet<QString> files;
  QString otherDrives = "D";
  QString baseFolder = "E:\\Varnik\\";
  QStringList events;
};

}  // namespace

struct TidyCase {
  const char* name;
  QString typed;
  QString field;
};
class TagRemnants : public ::testing::TestWithParam<TidyCase> {};
TEST_P(TagRemnants, LeaveTheText) {
  FakeField field;
  field.type(GetParam().typed);
  EXPECT_EQ(field.text, GetParam().field);
  EXPECT_TRUE(field.events.isEmpty());
  EXPECT_FALSE(field.rules.running());
}
INSTANTIATE_TEST_SUITE_P(Table, TagRemnants,
                         ::testing::Values(TidyCase{"BoldWord", "<b>Haus</b>", "b"},
                                           TidyCase{"ClosingTag", "Haus</b>", "Haus"},
                                           TidyCase{"EndOfEmptyTag", "/><Haus", "Haus"},
                                           TidyCase{"TrailingSlash", "Haus/", "Haus"},
                                           TidyCase{"TrailingSlashAndBlank", "Haus /", "Haus"},
                                           TidyCase{"InnerSlashStays", "a/b/", "a/b/"},
                                           TidyCase{"OpeningTagInside", "Haus <b", "Haus "},
                                           TidyCase{"LeadingBlanks", " \t Haus", "Haus"},
                                           TidyCase{"TrailingBlankStays", "Haus ", "Haus "},
                                           TidyCase{"OnlyBlanks", "   ", ""},
                                           TidyCase{"TagAfterEndOfEmptyTag", "/><<b>Haus", "b"},
                                           TidyCase{"OnlyBrackets", "<<<>>>", ""},
                                           TidyCase{"Plain", "Haus Boot", "Haus Boot"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SearchField, PhraseFollowsBlanksAndTabs) {
  FakeField field;
  field.type("Haus Boot");
  EXPECT_TRUE(field.phrase);
  field.type("HausBoot");
  EXPECT_FALSE(field.phrase);
  field.type("Haus\tBoot");
  EXPECT_TRUE(field.phrase);
  // A trailing blank is not part of the trimmed text.
  field.type("Haus ");
  EXPECT_FALSE(field.phrase);
}

TEST(SearchField, EnablingAndEcho) {
  FakeField field;
  field.type("Haus ");
  EXPECT_TRUE(field.present);
  EXPECT_EQ(field.echo, "Suchtext: Haus ");
  field.type("  ");
  EXPECT_FALSE(field.present);
  EXPECT_EQ(field.echo, "Es wurde kein Text eingegeben!");
  EXPECT_EQ(field.text, "");
  field.type("\x01\x02");
  EXPECT_FALSE(field.present);
  EXPECT_FALSE(field.fileOpened);  // every change clears it
}

TEST(SearchField, NestedRunsSeeTheNewText) {
  // The left trim sets the field: the nested run tidies it completely, and the outer run goes
  // on with the tidied field, so the field is set three times, not more.
  FakeField field;
  field.type("  <b>Haus");
  EXPECT_EQ(field.text, "b");
  EXPECT_LE(field.sets, 4);
}

TEST(SearchField, FileFoundAnsweredYes) {
  FakeField field;
  field.files = {"C:\\Daten\\brief.txt"};
  field.type("#C:\\Daten\\brief.txt");
  EXPECT_EQ(field.events,
            QStringList({"confirm: " + openFileQuestion(), "open: C:\\Daten\\brief.txt"}));
  EXPECT_EQ(field.text, "");
  EXPECT_TRUE(field.fileOpened);
  EXPECT_FALSE(field.present);
  EXPECT_EQ(field.echo, "Es wurde kein Text eingegeben!");
}

TEST(SearchField, FileFoundAnsweredNo) {
  FakeField field;
  field.answerYes = false;
  field.files = {"C:\\Daten\\brief.txt"};
  field.type("  #C:\\Daten\\brief.txt  ");
  EXPECT_EQ(field.events, QStringList({"confirm: " + openFileQuestion()}));
  EXPECT_EQ(field.text, "C:\\Daten\\brief.txt");
  EXPECT_FALSE(field.fileOpened);
  EXPECT_TRUE(field.present);
}

TEST(SearchField, FileOnlyOnAnotherDrive) {
  FakeField field;
  field.answerYes = false;
  field.files = {"D:\\Daten\\brief.txt"};
  field.type("#C:\\Daten\\brief.txt");
  EXPECT_EQ(field.events, QStringList({"confirm: " + openFileQuestion()}));
  EXPECT_EQ(field.text, "D:\\Daten\\brief.txt");
}

TEST(SearchField, NoExtensionIsReportedAndStillOffered) {
  FakeField field;
  field.files = {"C:\\Daten\\brief"};
  field.type("#C:\\Daten\\brief");
  ASSERT_EQ(field.events.size(), 3);
  EXPECT_EQ(field.events[0], "info: " + noExtensionMessage("C:\\Daten\\brief"));
  EXPECT_TRUE(
      field.events[0].startsWith("info: C:\\Daten\\brief\r\n hat keine Dateiendung.\r\n"
                                 "Überprüfen Sie"));
  EXPECT_EQ(field.events[1], "confirm: " + openFileQuestion());
  EXPECT_EQ(field.events[2], "open: C:\\Daten\\brief");
}

TEST(SearchField, NotFoundCancelsOnceAndKeepsTheText) {
  FakeField field;
  // The leading blank makes a nested run look the file up first; the outer run does not
  // report it a second time.
  field.type(" #C:\\nirgends\\x.txt");
  EXPECT_EQ(field.events,
            QStringList({"info: E:\\Varnik\\nirgends\\x.txt\r\nwurde nicht gefunden.", "cancel"}));
  EXPECT_EQ(field.text, "#C:\\nirgends\\x.txt");
  EXPECT_TRUE(field.present);
}

TEST(SearchField, HashWithoutDrivePatternIsText) {
  FakeField field;
  for (const char* text : {"#Haus", "#CD:\\x", "#:\\x", "C:\\x"}) {
    field.events.clear();
    field.type(text);
    EXPECT_TRUE(field.events.isEmpty()) << text;
    EXPECT_EQ(field.text, text);
  }
}

TEST(SearchField, NamesFileAndExtension) {
  EXPECT_TRUE(namesFile("#C:\\x"));
  EXPECT_TRUE(namesFile(u"#Ä:\\x"_qs));
  EXPECT_FALSE(namesFile("#C:/x"));
  EXPECT_FALSE(namesFile("C:\\x"));
  EXPECT_TRUE(hasFileExtension("C:\\a\\b.txt"));
  EXPECT_FALSE(hasFileExtension("C:\\a.d\\b"));
  EXPECT_FALSE(hasFileExtension("C:b"));
  EXPECT_TRUE(hasFileExtension("C:\\a\\b."));
}

TEST(SearchField, DeepNestingWithinTheBound) {
  // Four "/><<" levels take 46 runs: each level runs the rules for the rest of the text
  // nested, and a second time through the stale text of its second rule.
  QString text;
  for (int i = 0; i < 4; ++i) text += "/><<";
  FakeField field;
  field.type(text + "Haus");
  EXPECT_EQ(field.text, "Haus");
}

TEST(SearchField, HostileNestingIsBounded) {
  // Without a bound this text takes about 2^250 runs. It must end, with no tag left.
  QString text;
  for (int i = 0; i < 250; ++i) text += "/><<";
  text += "Haus";
  FakeField field;
  field.type(text);
  EXPECT_FALSE(field.text.contains(u'<') || field.text.contains(u'>'));
  EXPECT_FALSE(field.rules.running());
  EXPECT_LT(field.sets, 5000);

  // A megabyte in one line: deep nesting by the leading brackets, then plain text.
  FakeField large;
  large.type(QString(500000, u'<') + QString(500000, u'a') + "/");
  EXPECT_EQ(large.text, "");
  large.type(QString(1 << 20, u'a') + "/");
  EXPECT_EQ(large.text.size(), 1 << 20);
  EXPECT_TRUE(large.present);
}
