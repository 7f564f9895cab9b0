// Moves of the viewer by many lines at once, in both text modes and with every kind of line
// break, against the line starts computed from the file's bytes in the test.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/classlib/Dialogs.h"
#include "tests/support/TempFolder.h"
#include "viewer/BinHexModel.h"

namespace {

constexpr int kLines = 120000;

struct MoveCase {
  const char* name;
  TKvBinHexMode mode;
  QByteArray lineBreak;
};

// Line i holds (i * 7919) % 37 letters, so empty lines and breaks of every length meet.
QString lineText(int i) {
  QString text;
  const int length = (i * 7919) % 37;
  for (int k = 0; k < length; ++k) text += QChar(u'a' + (i + k) % 26);
  if (length > 3) text[1] = QChar(u'\u00E4');  // a character beyond ASCII
  return text;
}

class LineMoves : public ::testing::TestWithParam<MoveCase> {
 protected:
  void SetUp() override {
    const MoveCase& c = GetParam();
    const int charSize = c.mode == vbmodeUnicode ? 2 : 1;
    QByteArray bytes;
    bytes.reserve(kLines * 22 * charSize);
    for (int i = 0; i < kLines; ++i) {
      starts.push_back(bytes.size());
      QString line = lineText(i);
      if (i + 1 < kLines) line += QString::fromLatin1(c.lineBreak);
      if (charSize == 2)
        bytes.append(reinterpret_cast<const char*>(line.utf16()), line.size() * 2);
      else
        bytes.append(line.toLatin1());
    }
    QFile file(folder.hostPath("moves.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    model.SetMode(c.mode);
    model.Font.setPixelSize(12);
    model.SetClientSize(2000, 100);  // a few lines, none wrapped
    ASSERT_TRUE(model.OpenFile(folder.windowsPath("moves.txt"), true));
    ASSERT_GT(model.LinesNum(), 2);
  }
  // The page drawn from line `first` on, as far as the test checks it.
  void expectPageAt(int first) {
    ASSERT_EQ(model.ViewPos(), starts[size_t(first)]);
    const TStrPositions& page = model.StrPositions();
    ASSERT_GE(page.Count(), 3);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(page.Item(k).Position, starts[size_t(first + k)]) << k;
      EXPECT_EQ(page.Item(k).Text, lineText(first + k)) << k;
    }
  }
  testing_support::TempFolder folder;
  platform::DialogScript dialogs;
  BinHexModel model;
  std::vector<int64_t> starts;
};

void PrintTo(const MoveCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr int kJumps[] = {1, 199, 200, 201, 300, 1000, 100000};

TEST_P(LineMoves, ForwardByManyLinesLandsOnTheCountedLine) {
  for (const int n : kJumps) {
    SCOPED_TRACE(n);
    const int from = 5000;
    model.SetViewPos(starts[from], true);
    expectPageAt(from);
    model.ScrollLinesDown(n);
    expectPageAt(from + n);
  }
}

TEST_P(LineMoves, BackwardByManyLinesLandsOnTheCountedLine) {
  for (const int n : kJumps) {
    SCOPED_TRACE(n);
    const int from = 110000;
    model.SetViewPos(starts[from], true);
    expectPageAt(from);
    model.ScrollLinesUp(n);
    expectPageAt(from - n);
  }
  // Beyond the start of the file: the first line.
  model.SetViewPos(starts[300], true);
  model.ScrollLinesUp(1000);
  expectPageAt(0);
  EXPECT_TRUE(dialogs.shown().isEmpty());
}

// A line read at an offset outside the loaded window reads nothing, in either direction; at
// the window's edges it reads the bytes that lie there.
TEST_P(LineMoves, LineReadsOutsideTheWindowReadNothing) {
  const int charSize = model.CharSize();
  model.SetViewPos(starts[60000], true);
  const int64_t low = model.BufferOffset();
  const int64_t high = low + 3 * int64_t(model.BufferSize());  // first offset beyond it
  ASSERT_GT(low, 0);
  ASSERT_LT(high, starts.back());
  QString text;
  for (const int64_t offset : {int64_t(0), low - 5 * charSize, low - charSize}) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(model.ReadLineChars(true, text, offset), 0);
    EXPECT_TRUE(text.isEmpty());
  }
  for (const int64_t offset : {high, high + 7 * charSize, starts.back()}) {
    SCOPED_TRACE(offset);
    text.clear();
    EXPECT_EQ(model.ReadLineChars(false, text, offset), 0);
    EXPECT_TRUE(text.isEmpty());
  }
  // Forward from the line that starts first inside the window: the whole line.
  const auto inside = std::lower_bound(starts.begin(), starts.end(), low);
  const int line = int(inside - starts.begin());
  EXPECT_EQ(model.ReadLineChars(true, text, *inside), lineText(line).size());
  EXPECT_EQ(text, lineText(line));
  // Backward from the window's last character: the part of its line inside the window.
  const auto last = std::upper_bound(starts.begin(), starts.end(), high - charSize) - 1;
  const QString whole = lineText(int(last - starts.begin()));
  const int64_t within = (high - *last) / charSize;
  if (within <= whole.size()) {
    EXPECT_EQ(model.ReadLineChars(false, text, high - charSize), within);
    EXPECT_EQ(text, whole.left(within));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LineMoves,
                         ::testing::Values(MoveCase{"TextLf", vbmodeText, "\n"},
                                           MoveCase{"TextCrLf", vbmodeText, "\r\n"},
                                           MoveCase{"TextCr", vbmodeText, "\r"},
                                           MoveCase{"TextLfCr", vbmodeText, "\n\r"},
                                           MoveCase{"UnicodeLf", vbmodeUnicode, "\n"},
                                           MoveCase{"UnicodeCrLf", vbmodeUnicode, "\r\n"},
                                           MoveCase{"UnicodeCr", vbmodeUnicode, "\r"},
                                           MoveCase{"UnicodeLfCr", vbmodeUnicode, "\n\r"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
