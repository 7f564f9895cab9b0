// The viewer's feed of the overlay memo: each page drawn outside a search replaces the memo's
// lines with the page's lines, decoded by the kind of document shown; during a search only
// the page offset follows the viewer.
#include <gtest/gtest.h>

#include <QFile>

#include "engine/SharedViewerFile.h"
#include "platform/classlib/Dialogs.h"
#include "platform/files/WinFiles.h"
#include "tests/support/TempFolder.h"
#include "viewer/BinHexModel.h"
#include "viewer/ViewerMemoFeed.h"

namespace {

using namespace viewermemo;

struct RecordingMemo : ViewerMemoTarget {
  QStringList lines;
  int clears = 0, finishes = 0, timerStarts = 0, heightMatches = 0;
  std::vector<bool> widthCalls;
  void clearMemo() override {
    lines.clear();
    ++clears;
  }
  void addMemoLine(const QString& line) override { lines << line; }
  void finishMemoPage() override { ++finishes; }
  void matchViewerHeight() override { ++heightMatches; }
  void fitViewerWidth(bool shown) override { widthCalls.push_back(shown); }
  void startTitleTimer() override { ++timerStarts; }
};

// The flags the search window hands the feed, under the search window's names.
struct FeedState {
  bool SearchModeActive = false;
  bool CurrentKindAnsi = false;
  bool CurrentKindUtf8 = false;
  bool CurrentKindUnicode = false;
  bool ViewerPageDrawn = false;
  int64_t ViewerPageOffset = 0;
};

class MemoFeed : public ::testing::Test {
 protected:
  void SetUp() override {
    model.Font.setPixelSize(16);
    model.SetClientSize(600, 16 * 5);
    model.SetPageHooks(&feed);
  }
  void TearDown() override { model.SetPageHooks(nullptr); }
  FeedState& state() { return values; }
  QString write(const QByteArray& bytes) {
    EXPECT_TRUE(folder.writeFile("doc.txt", bytes));
    return folder.windowsPath("doc.txt");
  }
  testing_support::TempFolder folder;
  platform::DialogScript dialogs;
  RecordingMemo memo;
  FeedState values;
  ViewerMemoFeed feed{
      memo,
      {state().SearchModeActive, state().CurrentKindAnsi, state().CurrentKindUtf8,
       state().CurrentKindUnicode, state().ViewerPageDrawn, state().ViewerPageOffset}};
  SharedViewerFile shared;
  BinHexModel model{shared};
};

TEST_F(MemoFeed, Utf8PageReachesTheMemoDecoded) {
  state().CurrentKindUtf8 = true;
  // U+0C00 (E0 B0 80) and U+0C4D (E0 B1 8D) become blanks.
  const QString path = write(
      "Gr\xC3\xB6\xC3\x9F"
      "e \xE2\x82\xAC\r\nTelugu\xE0\xB0\x80"
      "x\xE0\xB1\x8Dy\r\n\r\nEnde");
  ASSERT_TRUE(model.OpenFile(path, true));
  EXPECT_EQ(memo.lines, (QStringList{QStringLiteral("Größe €"), QStringLiteral("Telugu x y"),
                                     QString(), QStringLiteral("Ende")}));
  EXPECT_EQ(memo.clears, 1);
  EXPECT_EQ(memo.finishes, 1);
  EXPECT_EQ(memo.timerStarts, 1);
  EXPECT_TRUE(state().ViewerPageDrawn);
  EXPECT_EQ(state().ViewerPageOffset, 0);
  EXPECT_EQ(memo.heightMatches, 4);
  ASSERT_FALSE(memo.widthCalls.empty());
  EXPECT_FALSE(memo.widthCalls.back());  // the whole file fits: no vertical bar
}

TEST_F(MemoFeed, EveryPageReplacesTheMemoAndRecordsItsOffset) {
  state().CurrentKindUtf8 = true;
  QByteArray text;
  for (int i = 0; i < 400; ++i) text += "Zeile " + QByteArray::number(i) + "\n";
  ASSERT_TRUE(model.OpenFile(write(text), true));
  EXPECT_EQ(memo.lines.first(), QStringLiteral("Zeile 0"));
  EXPECT_TRUE(memo.widthCalls.back());  // 400 lines do not fit: the bar shows
  const int firstPage = int(memo.lines.size());
  EXPECT_EQ(firstPage, model.LinesNum() + 1);  // whole lines and the partly visible one
  model.ScrollLinesDown(100);
  EXPECT_EQ(memo.lines.first(), QStringLiteral("Zeile 100"));
  EXPECT_EQ(memo.lines.size(), firstPage);
  EXPECT_EQ(state().ViewerPageOffset, model.ViewPos());
  EXPECT_EQ(state().ViewerPageOffset, text.indexOf("Zeile 100\n"));
  EXPECT_EQ(memo.clears, 2);
  EXPECT_EQ(memo.timerStarts, 2);
}

TEST_F(MemoFeed, KindsDecideWhatTheMemoReceives) {
  // Invalid UTF-8 at the page's start (a lone continuation byte and a cut sequence).
  const QByteArray bytes =
      "\xA4"
      "ab\xC3\r\nok \xC3\xA4";
  const QString path = write(bytes);
  struct Row {
    const char* name;
    bool ansi, utf8, unicode;
    QStringList expected;
  };
  const QString asRead = QString::fromLatin1(
      "\xA4"
      "ab\xC3");  // 1252 characters as read
  const Row rows[] = {
      {"none: nothing", false, false, false, {}},
      {"UTF-8", false, true, false, {QStringLiteral("\u00A4ab\uFFFD"), QStringLiteral("ok ä")}},
      {"ANSI, lenient",
       true,
       false,
       false,
       {QStringLiteral("\u00A4ab\u00C3"), QStringLiteral("ok ä")}},
      {"UTF-16 kind: as read", false, false, true, {asRead, QStringLiteral("ok \u00C3\u00A4")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    model.OpenFile(QString(), false);
    state().CurrentKindAnsi = row.ansi;
    state().CurrentKindUtf8 = row.utf8;
    state().CurrentKindUnicode = row.unicode;
    state().ViewerPageDrawn = false;
    ASSERT_TRUE(model.OpenFile(path, true));
    EXPECT_EQ(memo.lines, row.expected);
    EXPECT_TRUE(state().ViewerPageDrawn);
  }
}

TEST_F(MemoFeed, SearchModeLeavesTheMemoAloneButRecordsTheOffset) {
  state().CurrentKindUtf8 = true;
  QByteArray text;
  for (int i = 0; i < 100; ++i) text += "Zeile " + QByteArray::number(i) + "\n";
  const QString path = write(text);
  ASSERT_TRUE(model.OpenFile(path, true));
  const QStringList before = memo.lines;
  state().SearchModeActive = true;
  state().ViewerPageDrawn = false;
  model.ScrollLinesDown(50);
  EXPECT_EQ(memo.lines, before);
  EXPECT_EQ(memo.clears, 1);
  EXPECT_EQ(memo.timerStarts, 1);
  EXPECT_EQ(memo.finishes, 1);
  EXPECT_FALSE(state().ViewerPageDrawn);
  EXPECT_EQ(state().ViewerPageOffset, text.indexOf("Zeile 50\n"));
  // The memo's width follows every page, also during a search.
  EXPECT_GE(memo.widthCalls.size(), 2u);
}

TEST_F(MemoFeed, ReadErrorLineIsAddedBelowThePage) {
  state().CurrentKindUtf8 = true;
  QByteArray text;
  for (int i = 0; i < 90000; ++i) text += "Zeile " + QByteArray::number(i) + "\n";
  const QString path = write(text);
  ASSERT_TRUE(model.OpenFile(path, true));
  const QStringList page = memo.lines;
  // The shared handle now only writes: the next read fails.
  auto writer = std::make_unique<platform::WinFile>();
  ASSERT_TRUE(writer->open(path, platform::Access::Write,
                           platform::ShareRead | platform::ShareWrite,
                           platform::Disposition::OpenExisting));
  shared.store(std::move(writer));
  model.GoToPosition(700000, true);
  ASSERT_FALSE(model.ReadOK());
  ASSERT_EQ(memo.lines.size(), page.size() + 1);
  EXPECT_EQ(memo.lines.mid(0, page.size()), page);
  EXPECT_TRUE(memo.lines.last().startsWith(QStringLiteral("Read error at offset")));
  EXPECT_EQ(memo.clears, 1);
}

TEST_F(MemoFeed, AtMostTwoHundredLinesOfOnePage) {
  state().CurrentKindUnicode = true;
  feed.PageStarted(0);
  for (int i = 0; i < 250; ++i) feed.OutputTextLine(nullptr, 0, 0, QString::number(i));
  feed.PageFinished();
  ASSERT_EQ(memo.lines.size(), 200);
  EXPECT_EQ(memo.lines.last(), QStringLiteral("199"));
}

// Where an occurrence the viewer drew stands in the memo: bytes before it on its line that
// decode to fewer characters, and a file line wrapped into several drawn lines.
TEST_F(MemoFeed, MemoPositionOfEveryOccurrenceOnThePage) {
  QString text = QStringLiteral("Größe ä Nummer 0\r\n");
  for (int i = 1; i < 30; ++i) text += QStringLiteral("Straße Nummer %1 ").arg(i);
  text += QStringLiteral("\r\n€ Nummer 30\r\nEnde");
  struct Row {
    const char* name;
    bool utf8;
    QByteArray bytes;
    TKvBinHexMode mode;
    int64_t unit;  // bytes a character of the text
  };
  QByteArray utf16("\xFF\xFE");
  for (const QChar c : text) utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
  const Row rows[] = {{"UTF-8", true, text.toUtf8(), vbmodeText, 1},
                      {"UTF-16", false, utf16, vbmodeUnicode, 2}};
  model.SetClientSize(300, 16 * 40);
  model.TextWidthFit = true;
  model.SetTextWrap(true);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    model.OpenFile(QString(), false);
    state().CurrentKindUtf8 = row.utf8;
    state().CurrentKindUnicode = !row.utf8;
    model.SetMode(row.mode);
    ASSERT_TRUE(model.OpenFile(write(row.bytes), true));
    ASSERT_GT(memo.lines.size(), 5);  // the long line is wrapped
    const QString shown = memo.lines.join(u'\n');
    const QByteArray needle =
        row.utf8 ? QByteArray("Nummer") : QByteArray("N\0u\0m\0m\0e\0r\0", 12);
    int found = 0;
    for (qsizetype at = row.bytes.indexOf(needle); at >= 0;
         at = row.bytes.indexOf(needle, at + row.unit), ++found) {
      const int64_t position = feed.MemoPosition(model.StrPositions(), at);
      ASSERT_GE(position, 0) << at;
      EXPECT_EQ(shown.mid(qsizetype(position), 6), QStringLiteral("Nummer")) << at;
    }
    EXPECT_EQ(found, 31);
    EXPECT_EQ(feed.MemoPosition(model.StrPositions(), row.bytes.size() + 10), -1);
    EXPECT_EQ(feed.MemoPosition(model.StrPositions(), -4), -1);
    // A page that starts with the second line no longer holds the first.
    model.SetViewPos(row.bytes.indexOf(row.utf8 ? QByteArray("Stra") : QByteArray("S\0t\0", 4)),
                     true);
    EXPECT_EQ(feed.MemoPosition(model.StrPositions(), row.bytes.indexOf(needle)), -1);
    const qsizetype last = row.bytes.lastIndexOf(needle);
    EXPECT_EQ(
        memo.lines.join(u'\n').mid(qsizetype(feed.MemoPosition(model.StrPositions(), last)), 9),
        QStringLiteral("Nummer 30"));
  }
}

}  // namespace
