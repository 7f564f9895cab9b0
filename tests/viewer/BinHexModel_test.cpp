// The viewer model on real files: file window, shared handle, selection, line finding and
// the page drawn into the off-screen picture.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "engine/SharedViewerFile.h"
#include "platform/classlib/Dialogs.h"
#include "tests/support/TempFolder.h"
#include "viewer/BinHexModel.h"
#include "viewer/KvBinHex.h"

namespace {

// The one shared file of this test program, handed to every viewer as the search window hands
// its module state's.
SharedViewerFile& shared() {
  // A function-local static, so every model built in this program and the two helpers below share
  // one instance, created on first use; the handle a test leaves open is still there in the next
  // test, which is why some tests close it with an empty name.
  static SharedViewerFile file;
  return file;
}
// Checks the shared handle directly, without going through a model, so a test can see what another
// viewer's actions did to it.
bool ViewerFileHandleValid() {
  return shared().isValid();
}
// Closes the shared handle directly, so a model whose file was open loses its reads without being
// told.
void CloseViewerFileHandle() {
  shared().close();
}

// Each test gets its own temporary folder and a dialog script whose shown() and texts() list the
// message boxes the code under test raised.
class ViewerFiles : public ::testing::Test {
 protected:
  // Writes the bytes into the temporary folder and returns the Windows-form path that OpenFile
  // takes; a failed write is reported, but the test goes on with the path.
  QString write(const QString& name, const QByteArray& bytes) {
    EXPECT_TRUE(folder.writeFile(name, bytes));
    return folder.windowsPath(name);
  }
  // The lines of the page the model drew last.
  static QStringList lines(const BinHexModel& model) {
    // StrPositions holds one entry per line laid out on the current page, in order from the top;
    // Text is the string drawn for that line.
    QStringList out;
    for (int i = 0; i < model.StrPositions().Count(); ++i) out << model.StrPositions().Item(i).Text;
    return out;
  }
  // Position is the file offset of the first byte of each laid-out line, so these offsets pair
  // one-to-one with the strings from lines().
  static QList<int64_t> offsets(const BinHexModel& model) {
    QList<int64_t> out;
    for (int i = 0; i < model.StrPositions().Count(); ++i)
      out << model.StrPositions().Item(i).Position;
    return out;
  }
  testing_support::TempFolder folder;
  platform::DialogScript dialogs;
};

}  // namespace

// Opening the same path again succeeds. A missing file returns false and shows one box. An empty
// name closes and also succeeds, even when nothing is open, leaving a size of 0.
TEST_F(ViewerFiles, OpenSameNameFailedOpenAndEmptyName) {
  BinHexModel model(shared());
  const QString path = write("a.txt", "Hallo");
  EXPECT_TRUE(model.OpenFile(path, true));
  EXPECT_EQ(model.FileSize(), 5);
  EXPECT_TRUE(model.OpenFile(path, true));
  const QString missing = folder.windowsPath("fehlt.txt");
  EXPECT_FALSE(model.OpenFile(missing, true));
  // ASSERT ends the test if no box was shown, because shown()[0] below needs at least one entry.
  ASSERT_EQ(dialogs.shown().size(), 1);
  EXPECT_EQ(dialogs.shown()[0].caption, "Viewer");
  EXPECT_EQ(dialogs.shown()[0].text, "Cannot open file: \"" + missing + "\"");
  EXPECT_TRUE(model.OpenFile(missing, true));  // no second attempt, no second box
  EXPECT_EQ(dialogs.shown().size(), 1);
  // An empty name closes the file and counts as success; the second call checks that closing with
  // nothing open also returns true.
  EXPECT_TRUE(model.OpenFile("", true));
  EXPECT_TRUE(model.OpenFile("", true));
  EXPECT_EQ(model.FileSize(), 0);
  EXPECT_EQ(shared(), nullptr);
}

TEST_F(ViewerFiles, EmptyAndOneByteFilesShowOnlyTheBackground) {
  // Runs the same checks for a 0-byte and a 1-byte file; in Unicode mode one byte is less than a
  // two-byte character, so neither file yields a line.
  for (const QByteArray& bytes : {QByteArray(), QByteArray("x")}) {
    BinHexModel model(shared());
    model.SetMode(vbmodeUnicode);
    ASSERT_TRUE(model.OpenFile(write("e.txt", bytes), true));
    EXPECT_FALSE(model.VerticalBar().visible);
    EXPECT_FALSE(model.HorizontalBar().visible);
    EXPECT_EQ(model.StrPositions().Count(), 0);
    const QImage& picture = model.Bitmap();
    ASSERT_FALSE(picture.isNull());
    // Pixel (10, 10) is inside the picture and shows only the window background colour, so nothing
    // was drawn there.
    EXPECT_EQ(picture.pixelColor(10, 10), platform::toQColor(platform::clWindow));
    // Closes the shared handle so the next iteration writes and opens e.txt afresh.
    model.OpenFile("", false);
  }
}

// One row of the table: the mode, the requested start and length, and the selection expected after
// clamping.
struct SelectionCase {
  const char* name;
  TKvBinHexMode mode;
  int64_t start, length;
  int64_t selStart, selLength;  // expected; -1 for "unchanged" (stays 1, 1)
};
class SelectionClamping : public ViewerFiles,
                          public ::testing::WithParamInterface<SelectionCase> {};
TEST_P(SelectionClamping, ClampsAndAligns) {
  BinHexModel model(shared());
  model.SetMode(GetParam().mode);
  // Ten bytes, so valid start positions are 0 to 9; in Unicode mode the last character starts at
  // byte 8.
  ASSERT_TRUE(model.OpenFile(write("s.txt", "0123456789"), true));  // 10 bytes
  // Sets a known selection before AfterRedraw is hooked, so only the call under test is counted.
  model.SetSelection(2, 2, false, false);
  int redraws = 0;
  model.AfterRedraw = [&] { ++redraws; };
  model.SetSelection(GetParam().start, GetParam().length, false, false);
  // A negative expected start means the request is rejected: the 2, 2 selection from above stays
  // and no redraw happens.
  if (GetParam().selStart < 0) {
    EXPECT_EQ(model.SelStart(), 2);
    EXPECT_EQ(model.SelLength(), 2);
    EXPECT_EQ(redraws, 0);
  } else {
    EXPECT_EQ(model.SelStart(), GetParam().selStart);
    EXPECT_EQ(model.SelLength(), GetParam().selLength);
    EXPECT_EQ(redraws, 1);
  }
}
// Worked cases: 7 with length 100 is cut to 3 bytes, ending at the file's end at 10; in Unicode
// mode 3 with length 5 becomes 2 with length 4, whole two-byte characters; 8 with length 9 becomes
// 8 with length 2; a start of 9 is rejected.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectionClamping,
    ::testing::Values(SelectionCase{"BeyondLastPos", vbmodeText, 10, 1, -1, -1},
                      SelectionCase{"NegativeStart", vbmodeText, -1, 1, -1, -1},
                      SelectionCase{"NegativeLength", vbmodeText, 0, -1, -1, -1},
                      SelectionCase{"PastTheEnd", vbmodeText, 7, 100, 7, 3},
                      SelectionCase{"LastByte", vbmodeText, 9, 1, 9, 1},
                      SelectionCase{"UnicodeOddRoundsDown", vbmodeUnicode, 3, 5, 2, 4},
                      SelectionCase{"UnicodePastTheEnd", vbmodeUnicode, 8, 9, 8, 2},
                      SelectionCase{"UnicodeBeyondLastPos", vbmodeUnicode, 9, 1, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Byte positions in the file: a 0, b 1, CR 2, LF 3, c 4, d 5, blank 6, e 7, f 8, comma 9, g 10, h
// 11, CR 12, LF 13.
TEST_F(ViewerFiles, SelectLineAtOnCrOfCrLfAndWordsAroundABlank) {
  BinHexModel model(shared());
  ASSERT_TRUE(model.OpenFile(write("l.txt", "ab\r\ncd ef,gh\r\n"), true));
  int reports = 0;
  model.SelectionChanged = [&] { ++reports; };
  // On the CR of a CR LF, line mode selects bytes 0 to 2: the CR is included but the LF is not.
  // SelectionChanged fires once.
  model.SelectLineAt(false, 2);
  EXPECT_EQ(model.SelStart(), 0);
  EXPECT_EQ(model.SelLength(), 3);
  EXPECT_EQ(model.GetSelectedText(), QByteArray("ab\r"));
  EXPECT_EQ(reports, 1);
  // In word mode a click on the blank takes the words on both sides, 4 to 8, and stops before the
  // comma.
  model.SelectLineAt(true, 6);  // the blank between cd and ef
  EXPECT_EQ(model.GetSelectedText(), QByteArray("cd ef"));
  // In line mode a click anywhere in the second line gives its text without the trailing CR LF.
  model.SelectLineAt(false, 8);
  EXPECT_EQ(model.GetSelectedText(), QByteArray("cd ef,gh"));
}

TEST_F(ViewerFiles, OneSharedHandleBetweenTwoInstances) {
  // Two files of 3,000,000 bytes, so that reading at 2,500,000 needs a new read through the
  // handle.
  const QString first = write("1.txt", QByteArray(3000000, 'A'));
  const QString second = write("2.txt", QByteArray(3000000, 'B'));
  BinHexModel viewer(shared()), viewer2(shared());
  ASSERT_TRUE(viewer.OpenFile(first, true));
  EXPECT_EQ(viewer.CharAt(0), u'A');
  // The second viewer opens its file in the same shared handle, so the first viewer's next read
  // goes to the second file.
  ASSERT_TRUE(viewer2.OpenFile(second, true));
  // The first viewer keeps its bytes until it reads again, then reads the other file.
  EXPECT_EQ(viewer.CharAt(0), u'A');
  // GoToPosition reads again through the shared handle, which now holds the second file; FileName
  // still reports the first path.
  viewer.GoToPosition(2500000, true);
  EXPECT_EQ(viewer.CharAt(2500000), u'B');
  EXPECT_EQ(viewer.FileName(), first);
  // Closing the second viewer stops the first one's reads, without a message.
  viewer2.OpenFile("", true);
  EXPECT_FALSE(viewer.SourceIsOpen());
  // With no source open, reading reports no error and shows no box.
  viewer.GoToPosition(100, true);
  EXPECT_TRUE(viewer.ReadOK());
  EXPECT_TRUE(dialogs.shown().isEmpty());
  // The build closes the shared handle directly: reads stop silently as well.
  viewer.SetMode(vbmodeText);
  EXPECT_TRUE(ViewerFileHandleValid());
  CloseViewerFileHandle();
  EXPECT_FALSE(ViewerFileHandleValid());
  viewer.GoToPosition(2000000, true);
  EXPECT_TRUE(dialogs.shown().isEmpty());
  // Setting the mode reopens it at its position.
  viewer.SetMode(vbmodeText);
  EXPECT_TRUE(viewer.SourceIsOpen());
  EXPECT_EQ(viewer.CharAt(viewer.ViewPos()), u'A');
}

// 20,000,000 bytes are selected, but text taken from the selection stops at 16,777,216 bytes (16 ×
// 1024 × 1024); GetSelectionBytes with 10 returns just 10 bytes.
TEST_F(ViewerFiles, CopyLimitIs16MiB) {
  BinHexModel model(shared());
  ASSERT_TRUE(model.OpenFile(write("big.txt", QByteArray(20000000, 'z')), true));
  model.SelectAll();
  EXPECT_EQ(model.SelLength(), 20000000);
  EXPECT_EQ(model.GetSelectedText().size(), 16777216);
  EXPECT_EQ(model.GetSelectionBytes(10).size(), 10);
}

TEST_F(ViewerFiles, BigEndianMarkIsReadBigEndianAndNotSkipped) {
  BinHexModel model(shared());
  model.SetMode(vbmodeUnicode);
  // The first two bytes set UnicodeOrder to 2, and the mark stays character 0, both in CharAt and
  // in the drawn line.
  ASSERT_TRUE(model.OpenFile(write("be.txt", QByteArray("\xFE\xFF\x00W\x00\xE4", 6)), true));
  EXPECT_EQ(model.UnicodeOrder(), 2);
  EXPECT_EQ(model.CharAt(0), u'\xFEFF');
  // Bytes 2 to 5 hold two big-endian characters, so the selected text is those two characters,
  // without the mark.
  model.SetSelection(2, 4, false, false);
  EXPECT_EQ(model.GetSelectedTextWide(), u"W\u00E4"_qs);
  EXPECT_EQ(lines(model).value(0), u"\uFEFFW\u00E4"_qs);
}

// One row of the table: the file bytes, the expected drawn lines, and the offset where each line
// starts.
struct BreakCase {
  const char* name;
  QByteArray file;
  QStringList lines;
  QList<int64_t> offsets;
};
class LineBreaks : public ViewerFiles, public ::testing::WithParamInterface<BreakCase> {};
TEST_P(LineBreaks, EachKindEndsOneLine) {
  BinHexModel model(shared());
  // The client size is set before opening, so the first layout already holds every line of these
  // short files and the page reaches the end.
  model.SetClientSize(400, 400);
  ASSERT_TRUE(model.OpenFile(write("b.txt", GetParam().file), true));
  EXPECT_EQ(lines(model), GetParam().lines);
  EXPECT_EQ(offsets(model), GetParam().offsets);
  EXPECT_TRUE(model.AtEnd());
  // Backward from each line start gives the line before it.
  QString text;
  for (int i = int(GetParam().offsets.size()) - 1; i > 0; --i)
    EXPECT_EQ(model.NextLinePos(false, text, GetParam().offsets[i]), GetParam().offsets[i - 1])
        << i;
}
// AllFour offsets: a 0, CR LF 1–2, b 3, LF CR 4–5, c 6, CR 7, d 8, LF 9, e 10. So CR LF, LF CR, CR
// alone and LF alone each end exactly one line. In EmptyLines the empty lines start at 2 and 6.
INSTANTIATE_TEST_SUITE_P(
    Table, LineBreaks,
    ::testing::Values(
        BreakCase{"AllFour", "a\r\nb\n\rc\rd\ne", {"a", "b", "c", "d", "e"}, {0, 3, 6, 8, 10}},
        BreakCase{"EmptyLines", "a\n\nb\r\n\r\nc", {"a", "", "b", "", "c"}, {0, 2, 3, 6, 8}},
        BreakCase{"NoBreakAtEnd", "eins\nzwei", {"eins", "zwei"}, {0, 5}},
        BreakCase{"ControlCharsAsDots",
                  QByteArray("a\x01\x00"
                             "b\tc",
                             6),
                  {"a..b\tc"},
                  {0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerFiles, UnicodeLinesAndAFileRewrittenBehindANewHandle) {
  // The text is stored as UTF-16 units plus one extra byte 'x': a 0, CR 2, LF 4, b 6, ä 8, LF 10,
  // d 12, and the odd byte at 14, which is not shown.
  const QString text = u"a\r\nb\u00E4\nd"_qs;
  BinHexModel model(shared());
  model.SetMode(vbmodeUnicode);
  model.SetClientSize(300, 300);
  const QString path = write(
      "u.txt", QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) + "x");
  ASSERT_TRUE(model.OpenFile(path, true));
  EXPECT_EQ(lines(model), (QStringList{"a", u"b\u00E4"_qs, "d"}));
  EXPECT_EQ(offsets(model), (QList<int64_t>{0, 6, 12}));
  model.SetSelection(6, 4, false, false);
  EXPECT_EQ(model.GetSelectedTextWide(), u"b\u00E4"_qs);
  // The file is rewritten and opened again (a new handle): the new bytes show.
  model.OpenFile("", true);
  const QString other = u"neu\r\n"_qs;
  write("u.txt", QByteArray(reinterpret_cast<const char*>(other.utf16()), other.size() * 2));
  ASSERT_TRUE(model.OpenFile(path, true));
  EXPECT_EQ(lines(model), QStringList{"neu"});
  model.SetSelection(0, 6, false, false);
  // "neu" is three two-byte characters, so six bytes from 0.
  EXPECT_EQ(model.GetSelectedTextWide(), "neu");
}

TEST_F(ViewerFiles, MegabytesWithoutALineBreakAndBinaryGarbage) {
  // 3 MiB plus one byte, each byte computed from its index; in the second pass CR and LF are
  // replaced by letters so the file has no line break at all.
  QByteArray garbage(3 * 1024 * 1024 + 1, '\0');
  for (int i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 2654435761u) >> 13);
  for (const bool noBreaks : {true, false}) {
    QByteArray bytes = garbage;
    if (noBreaks) bytes.replace('\r', 'r').replace('\n', 'n');
    BinHexModel model(shared());
    model.SetClientSize(300, 300);
    ASSERT_TRUE(model.OpenFile(write(noBreaks ? "n.bin" : "g.bin", bytes), true));
    model.GoToEnd(true);
    EXPECT_TRUE(model.AtEnd());
    // The end page starts fewer than 200 lines of at most 2048 bytes before the end of the file.
    EXPECT_GT(model.ViewPos(), bytes.size() - 200 * 2048);
    const int64_t end = model.ViewPos();
    model.ScrollLinesUp(3);
    EXPECT_LT(model.ViewPos(), end);
    model.GoToPosition(bytes.size() / 2, true);
    EXPECT_LE(model.ViewPos(), bytes.size() / 2);
    // GoToPosition puts the view on a line start at most two 2048-byte pieces before the target.
    EXPECT_GE(model.ViewPos(), bytes.size() / 2 - 2 * 2048);
    model.SelectLineAt(false, bytes.size() / 2);
    // Without any break the line around the middle is exactly 2 × 2048 + 1 = 4097 bytes; with
    // breaks it can only be shorter.
    EXPECT_LE(model.SelLength(), 2 * 2048 + 1);
    if (noBreaks) {
      EXPECT_EQ(model.SelLength(), 2 * 2048 + 1);
    }
    // 2^40 is far past the 3 MiB file; the view is clamped to the end page.
    model.GoToPosition(int64_t(1) << 40, true);  // beyond the file: the end
    EXPECT_TRUE(model.AtEnd());
  }
}

TEST_F(ViewerFiles, HorizontalScrollShiftsTheLinesAndIsClamped) {
  BinHexModel model(shared());
  model.SetClientSize(200, 200);
  // A 300-character line is wider than the 200-pixel client, so the horizontal bar spans the
  // widest line, and its page is the client width plus 1.
  ASSERT_TRUE(model.OpenFile(write("hs.txt", QByteArray(300, 'w') + "\nkurz"), true));
  const int widest = model.MaxLineWidth();
  ASSERT_GT(widest, 200);
  EXPECT_EQ(model.HorizontalBar().maximum, widest);
  EXPECT_EQ(model.HorizontalBar().page, 201);
  model.SetHScroll(50, true);
  EXPECT_EQ(model.HScrollPos(), 50);
  // Lines are drawn from x = 2, shifted left by the scroll position.
  EXPECT_EQ(model.StrPositions().Item(0).Point.x(), 2 - 50);
  EXPECT_EQ(model.HorizontalBar().position, 50);
  // 2^20 pixels is clamped to MaxHScroll, which is the widest line minus the client width.
  model.SetHScroll(1 << 20, true);
  EXPECT_EQ(model.HScrollPos(), model.MaxHScroll());
  EXPECT_EQ(model.MaxHScroll(), widest - 200);
  model.SetTextWrap(true);  // wrapping puts the scroll back to 0 and hides the bar
  EXPECT_EQ(model.HScrollPos(), 0);
  EXPECT_FALSE(model.HorizontalBar().visible);
}

TEST_F(ViewerFiles, LongLineWithoutWrapIsCutAt2048) {
  BinHexModel model(shared());
  model.SetClientSize(400, 400);
  // 5000 characters without wrap are laid out as pieces of 2048, 2048 and 904 (5000 − 4096); the
  // LF is at 5000, so "Ende" starts at 5001.
  ASSERT_TRUE(model.OpenFile(write("long.txt", QByteArray(5000, 'x') + "\nEnde"), true));
  const QStringList drawn = lines(model);
  ASSERT_GE(drawn.size(), 4);
  EXPECT_EQ(drawn[0].size(), 2048);
  EXPECT_EQ(drawn[1].size(), 2048);
  EXPECT_EQ(drawn[2].size(), 904);
  EXPECT_EQ(drawn[3], "Ende");
  EXPECT_EQ(offsets(model).mid(0, 4), (QList<int64_t>{0, 2048, 4096, 5001}));
}

TEST_F(ViewerFiles, WrapCutsAfterTheLastBlankThatFits) {
  BinHexModel model(shared());
  model.Font.setPixelSize(12);
  model.SetClientSize(200, 400);
  const QByteArray words = "Das ist ein recht langer Satz mit vielen Worten darin";
  const QByteArray longWord(300, 'w');
  // The sentence's LF is at words.size(), so every piece starting after that offset belongs to the
  // 300-character word.
  ASSERT_TRUE(model.OpenFile(write("w.txt", words + "\n" + longWord), true));
  model.SetTextWrap(true);
  const QStringList drawn = lines(model);
  ASSERT_GE(drawn.size(), 3);
  const QList<int64_t> at = offsets(model);
  // Every wrapped piece of the sentence ends at a word; the blank belongs to its line.
  QString joined;
  // For each wrapped piece of the sentence, the next piece must start right after a blank; the
  // pieces joined with blanks must rebuild a prefix of the sentence.
  for (int i = 0; i + 1 < drawn.size() && at[i] < words.size(); ++i) {
    EXPECT_FALSE(drawn[i].endsWith(' ')) << i;
    if (at[i + 1] <= words.size()) {
      EXPECT_EQ(words.at(at[i + 1] - 1), ' ') << i;
      joined += drawn[i] + " ";
    }
  }
  EXPECT_TRUE(QString(words).startsWith(joined.trimmed()));
  // The word without blanks is cut hard at the width.
  int wordLines = 0;
  // Pieces that start after the LF belong to the long word; 300 'w' in 200 pixels needs at least
  // two pieces.
  for (int i = 0; i < drawn.size(); ++i)
    if (at[i] > words.size()) ++wordLines;
  EXPECT_GE(wordLines, 2);
  EXPECT_FALSE(model.HorizontalBar().visible);
}

TEST_F(ViewerFiles, PageLimitsAtEndAndScrollBars) {
  BinHexModel model(shared());
  model.Font.setPixelSize(10);
  // A client 5 pixels high holds no full line, yet one partial line is still laid out, with no
  // page bytes, and the end is not reached.
  model.SetClientSize(300, 5);  // lower than one line
  QByteArray text;
  for (int i = 0; i < 1000; ++i) text += "Zeile " + QByteArray::number(i) + "\r\n";
  ASSERT_TRUE(model.OpenFile(write("p.txt", text), true));
  EXPECT_EQ(model.LinesNum(), 0);
  EXPECT_EQ(model.StrPositions().Count(), 1);
  EXPECT_EQ(model.PageBytes(), 0);
  EXPECT_FALSE(model.AtEnd());
  model.Resize(300, 200);
  const int lines = model.LinesNum();
  ASSERT_GT(lines, 3);
  // The page holds its full lines plus one partial line at the bottom.
  EXPECT_EQ(model.StrPositions().Count(), lines + 1);
  EXPECT_TRUE(model.VerticalBar().visible);
  EXPECT_EQ(model.VerticalBar().maximum, std::min<int>(text.size(), 32767));
  model.GoToEnd(true);
  EXPECT_TRUE(model.AtEnd());
  const int64_t end = model.ViewPos();
  model.ScrollLinesDown(1);
  EXPECT_EQ(model.ViewPos(), end);
  // Growing the client at the end moves the view up, so the end stays at the bottom of the page.
  model.Resize(300, 400);  // growing keeps the end in view
  EXPECT_TRUE(model.AtEnd());
  EXPECT_LT(model.ViewPos(), end);
  model.GoToPosition(text.indexOf("Zeile 500"), true);
  EXPECT_EQ(model.ViewPos(), text.indexOf("Zeile 499"));
  model.ScrollLinesUp(2);
  EXPECT_EQ(model.ViewPos(), text.indexOf("Zeile 497"));
  model.GoToPosition(text.indexOf("Zeile 500") + 3, true);
  EXPECT_EQ(model.ViewPos(), text.indexOf("Zeile 500"));
}

TEST_F(ViewerFiles, SmallFileShowsNoBarsAndTinyFileHasMinimumRange) {
  BinHexModel model(shared());
  model.SetClientSize(300, 300);
  // Five bytes: at 300 × 300 nothing needs vertical scrolling, but the horizontal bar shows
  // because wrap is off.
  ASSERT_TRUE(model.OpenFile(write("k.txt", "ab\ncd"), true));
  EXPECT_FALSE(model.VerticalBar().visible);
  EXPECT_TRUE(model.HorizontalBar().visible);
  model.SetClientSize(300, 12);
  model.Redraw();
  model.ScrollLinesDown(1);
  // Scrolling one line moves the view past "ab\n" to offset 3.
  EXPECT_EQ(model.ViewPos(), 3);
  EXPECT_TRUE(model.VerticalBar().visible);
  // The expression is 5, the file size; the minimum range is 4.
  EXPECT_EQ(model.VerticalBar().maximum, 5 < 4 ? 4 : 5);
}

TEST_F(ViewerFiles, PagePictureShowsTextAndInvertedSelection) {
  BinHexModel model(shared());
  model.Font.setPixelSize(14);
  model.FontColor = platform::clBlack;
  model.Color = platform::clWhite;
  model.SetClientSize(300, 100);
  ASSERT_TRUE(model.OpenFile(write("d.txt", "MMMMMMMMMM\nWWWW"), true));
  // copy() keeps a snapshot that later redraws of the model's picture cannot change.
  const QImage before = model.Bitmap().copy();
  // Counts pixels whose grey value is below 128 within the rectangle, edges included.
  auto darkPixels = [](const QImage& image, QRect area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (qGray(image.pixel(x, y)) < 128) ++dark;
    return dark;
  };
  const int lineHeight = model.LineHeight();
  const QRect firstLine(0, 0, 300, lineHeight);
  // The area from just below the second line down to the bottom edge, which must stay blank.
  const QRect below(0, 2 * lineHeight + 2, 300, 100 - 2 * lineHeight - 3);
  EXPECT_GT(darkPixels(before, firstLine), 20);
  EXPECT_EQ(darkPixels(before, below), 0);
  model.SetSelection(0, 4, false, false);
  const QImage selected = model.Bitmap().copy();
  QPoint end;
  // CoordFromPos gives the point where character 4 starts, that is, the right end of the
  // selection.
  ASSERT_TRUE(model.CoordFromPos(4, end));
  const QRect inverted(3, 1, end.x() - 4, lineHeight - 2);
  // Inside the selection the background turned dark; right of it the picture is unchanged.
  EXPECT_GT(darkPixels(selected, inverted), inverted.width() * inverted.height() / 2);
  EXPECT_EQ(selected.copy(QRect(end.x() + 2, 0, 300 - end.x() - 2, 100)),
            before.copy(QRect(end.x() + 2, 0, 300 - end.x() - 2, 100)));
}

// With painting off, OpenFile still lays out the lines but leaves the picture stale; Redraw after
// painting is switched back on clears the flag.
TEST_F(ViewerFiles, HiddenPictureIsNotPaintedButLaidOut) {
  BinHexModel model(shared());
  model.SetPaintPicture(false);
  ASSERT_TRUE(model.OpenFile(write("h.txt", "a\nb\nc"), true));
  EXPECT_TRUE(model.PictureStale());
  EXPECT_EQ(lines(model), (QStringList{"a", "b", "c"}));
  model.SetPaintPicture(true);
  model.Redraw();
  EXPECT_FALSE(model.PictureStale());
}

TEST_F(ViewerFiles, ReadErrorLineIsCentredWithThePaddedOffset) {
  QByteArray text;
  // 40000 lines of 64 bytes, 2,560,000 bytes in total, so offset 1,000,004 needs a fresh read.
  for (int i = 0; i < 40000; ++i) text += QByteArray(63, 'x') + "\n";
  const QString path = write("r.txt", text);
  BinHexModel model(shared());
  model.SetClientSize(400, 100);
  ASSERT_TRUE(model.OpenFile(path, true));
  // The shared handle now only writes: the next read fails.
  auto writer = std::make_unique<platform::WinFile>();
  ASSERT_TRUE(writer->open(path, platform::Access::Write,
                           platform::ShareRead | platform::ShareWrite,
                           platform::Disposition::OpenExisting));
  // The shared object takes ownership of the write-only handle, so the model's next read goes
  // through it and fails.
  shared().store(std::move(writer));
  // Records each line the page code outputs and where, then draws it through the base hook.
  struct Recorder : BinHexPageHooks {
    QStringList lines;
    QPoint at;
    void OutputTextLine(QPainter* p, int x, int y, const QString& line) override {
      lines << line;
      at = QPoint(x, y);
      BinHexPageHooks::OutputTextLine(p, x, y, line);
    }
  } recorder;
  model.SetPageHooks(&recorder);
  model.GoToPosition(1000004, true);
  EXPECT_FALSE(model.ReadOK());
  // Exactly one box, naming the path in quotes.
  EXPECT_EQ(dialogs.texts(), QStringList{"Cannot read file: \"" + path + "\""});
  // The only drawn line is the offset as eight zero-padded hexadecimal digits; toUpper followed by
  // replace makes only the digits uppercase.
  EXPECT_EQ(recorder.lines,
            QStringList{QStringLiteral("Read error at offset %1")
                            .arg(model.ViewPos(), 8, 16, QChar(u'0'))
                            .toUpper()
                            .replace("READ ERROR AT OFFSET", "Read error at offset")});
  EXPECT_GT(recorder.at.x(), 50);
  EXPECT_GT(recorder.at.y(), 20);
  EXPECT_FALSE(model.VerticalBar().visible);
  EXPECT_FALSE(model.HorizontalBar().visible);
  // The recorder is local to this test, so the model must not keep a pointer to it.
  model.SetPageHooks(nullptr);
}

TEST_F(ViewerFiles, ShrinkingFileReadsZerosWithoutCrash) {
  const QString path = write("s.txt", QByteArray(3000000, 'q'));
  BinHexModel model(shared());
  ASSERT_TRUE(model.OpenFile(path, true));
  // The file shrinks on disk through its host path while the model still has it open at 3,000,000
  // bytes.
  QFile::resize(folder.hostPath("s.txt"), 1000);
  model.GoToPosition(2000000, true);
  EXPECT_TRUE(model.ReadOK());
  // The file as it is now: 1000 bytes, the view on its last page.
  EXPECT_EQ(model.FileSize(), 1000);
  EXPECT_LT(model.ViewPos(), 1000);
  EXPECT_EQ(model.CharAt(2000000), u'.');  // beyond the end: no character
  model.GoToEnd(true);
  QFile::remove(folder.hostPath("s.txt"));
  // A deleted file shows nothing, though the handle could still read its bytes.
  model.GoToStart(true);
  EXPECT_EQ(model.FileSize(), 0);
  EXPECT_EQ(model.StrPositions().Count(), 0);
  EXPECT_NE(model.CharAt(0), u'q');
}

TEST_F(ViewerFiles, ControlDrawsThroughItsModel) {
  // The control builds its own model on the same shared handle and forwards OpenFile, SetSelection
  // and SelectLineAt to it.
  TKvBinHex viewer(shared());
  viewer.resize(300, 200);
  ASSERT_TRUE(viewer.OpenFile(write("c.txt", "Hallo Welt"), true));
  EXPECT_EQ(viewer.model().StrPositions().Count(), 1);
  EXPECT_EQ(viewer.model().StrPositions().Item(0).Text, "Hallo Welt");
  EXPECT_TRUE(viewer.model().PictureStale());  // hidden: laid out, not painted
  viewer.SetSelection(6, 4);
  EXPECT_EQ(viewer.GetSelectedText(), QByteArray("Welt"));
  int selections = 0, scrolls = 0;
  // Connected only after SetSelection above, so only the SelectLineAt change is counted.
  QObject::connect(&viewer, &TKvBinHex::OnSelectionChange, [&] { ++selections; });
  QObject::connect(&viewer, &TKvBinHex::OnScroll, [&] { ++scrolls; });
  viewer.SelectLineAt(true, 1);
  EXPECT_EQ(viewer.GetSelectedText(), QByteArray("Hallo"));
  EXPECT_EQ(selections, 1);
  viewer.show();
  EXPECT_FALSE(viewer.model().PictureStale());
  // Inside the single border, above the horizontal bar (no wrap); no vertical bar.
  EXPECT_EQ(viewer.model().Bitmap().width(), 298);
  EXPECT_LT(viewer.model().Bitmap().height(), 198);
  EXPECT_TRUE(viewer.model().HorizontalBar().visible);
  EXPECT_FALSE(viewer.model().VerticalBar().visible);
  EXPECT_TRUE(viewer.OpenFile(""));
}
