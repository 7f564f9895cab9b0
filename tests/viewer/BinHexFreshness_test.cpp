// A document file rewritten (with the same size) while a viewer still shows it: the viewer's
// next page and its selected text come from the new bytes, whether the file was rewritten in
// place or written anew and renamed over the old one.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cstdio>

#include "platform/classlib/Dialogs.h"
#include "tests/support/TempFolder.h"
#include "viewer/BinHexModel.h"

namespace {

struct RewriteCase {
  const char* name;
  TKvBinHexMode mode;
  bool throughNewFile;
};

void PrintTo(const RewriteCase& c, std::ostream* out) {
  *out << c.name;
}

class Rewrites : public ::testing::TestWithParam<RewriteCase> {
 protected:
  // 200,000 lines of 17 characters: "Zeile 000000 alt" and its line break.
  QByteArray content(const QString& word) const {
    QString text;
    text.reserve(200000 * 17);
    for (int i = 0; i < 200000; ++i)
      text += QStringLiteral("Zeile %1 %2\n").arg(i, 6, 10, QChar(u'0')).arg(word);
    if (GetParam().mode == vbmodeUnicode)
      return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return text.toLatin1();
  }
  void rewrite(const QByteArray& bytes) {
    if (GetParam().throughNewFile) {
      QFile file(folder.hostPath("doc.tmp"));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      ASSERT_EQ(file.write(bytes), bytes.size());
      file.close();
      ASSERT_EQ(std::rename(QFile::encodeName(folder.hostPath("doc.tmp")).constData(),
                            QFile::encodeName(folder.hostPath("doc.txt")).constData()),
                0);
    } else {
      QFile file(folder.hostPath("doc.txt"));
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));  // no truncation: the same file
      ASSERT_EQ(file.write(bytes), bytes.size());
      file.close();
    }
  }
  static QStringList lines(const BinHexModel& model) {
    QStringList out;
    for (int i = 0; i < model.StrPositions().Count(); ++i) out << model.StrPositions().Item(i).Text;
    return out;
  }
  QString selected(BinHexModel& model) {
    return GetParam().mode == vbmodeUnicode ? model.GetSelectedTextWide()
                                            : QString::fromLatin1(model.GetSelectedText());
  }
  void open(BinHexModel& model) {
    model.SetMode(GetParam().mode);
    model.Font.setPixelSize(12);
    model.SetClientSize(600, 120);
    ASSERT_TRUE(model.OpenFile(folder.windowsPath("doc.txt"), true));
  }
  testing_support::TempFolder folder;
  platform::DialogScript dialogs;
  SharedViewerFile shared;
};

}  // namespace

TEST_P(Rewrites, NextPageShowsTheNewBytes) {
  const QByteArray before = content("alt");
  {
    QFile file(folder.hostPath("doc.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(before);
  }
  BinHexModel model(shared);
  open(model);
  const int s = model.CharSize();
  model.GoToPosition(int64_t(100000) * 17 * s + 5 * s, true);
  ASSERT_EQ(model.ViewPos(), int64_t(100000) * 17 * s);
  ASSERT_TRUE(lines(model).first().endsWith(" alt"));
  rewrite(content("neu"));
  // The selection of a line that is on the page, read before the viewer moves.
  model.SetSelection(model.ViewPos() + 17 * s, 16 * s, false, false);
  EXPECT_EQ(selected(model), "Zeile 100001 neu");
  model.ScrollLinesDown(1);
  EXPECT_EQ(model.ViewPos(), int64_t(100001) * 17 * s);
  const QStringList page = lines(model);
  ASSERT_GE(page.size(), 3);
  for (const QString& line : page) EXPECT_TRUE(line.endsWith(" neu")) << line.toStdString();
  // Back again, and a move far away and back: nothing of the old file shows.
  model.ScrollLinesUp(150);
  model.ScrollLinesDown(100);
  for (const QString& line : lines(model)) EXPECT_TRUE(line.endsWith(" neu")) << line.toStdString();
  model.SelectLineAt(false, model.ViewPos() + 2 * s);
  EXPECT_EQ(selected(model), "Zeile 099951 neu");
  EXPECT_TRUE(dialogs.shown().isEmpty());
}

// A file written anew under the shown name is seen even by a plain redraw. (A rewrite in place
// may keep the file's stamp within the file system's time step; the next move reads it.)
class NewFileRewrites : public Rewrites {};
TEST_P(NewFileRewrites, RedrawShowsTheNewFile) {
  {
    QFile file(folder.hostPath("doc.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content("alt"));
  }
  BinHexModel model(shared);
  open(model);
  rewrite(content("neu"));
  model.Redraw();
  const QStringList page = lines(model);
  ASSERT_FALSE(page.isEmpty());
  EXPECT_EQ(page.first(), "Zeile 000000 neu");
}

// A window the viewer keeps across moves (its file unchanged long before it was read) is
// dropped as soon as the file's stamp shows a change.
TEST_P(Rewrites, KeptWindowIsReadAgainWhenTheFileChanged) {
  {
    QFile file(folder.hostPath("doc.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content("alt"));
  }
  struct KeepEveryWindow {  // back to the 2 s step however the test ends
    KeepEveryWindow() { platform::setFileTimeStep(0); }
    ~KeepEveryWindow() { platform::setFileTimeStep(2000000000); }
  } keep;
  BinHexModel model(shared);
  open(model);
  const int s = model.CharSize();
  model.GoToPosition(int64_t(100000) * 17 * s + 5 * s, true);
  model.ScrollLinesDown(1);  // a kept window moved by one line
  ASSERT_TRUE(lines(model).first().endsWith(" alt"));
  rewrite(content("neu"));
  // A time of its own, so the stamp differs even within one step of the file system's clock.
  const QDateTime later = QDateTime::currentDateTime().addSecs(3600);
  {
    QFile file(folder.hostPath("doc.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(later, QFileDevice::FileModificationTime));
  }
  model.ScrollLinesDown(1);
  EXPECT_EQ(model.ViewPos(), int64_t(100002) * 17 * s);
  for (const QString& line : lines(model)) EXPECT_TRUE(line.endsWith(" neu")) << line.toStdString();
  model.SetSelection(model.ViewPos(), 16 * s, false, false);
  EXPECT_EQ(selected(model), "Zeile 100002 neu");
}

INSTANTIATE_TEST_SUITE_P(Table, Rewrites,
                         ::testing::Values(RewriteCase{"TextInPlace", vbmodeText, false},
                                           RewriteCase{"TextNewFile", vbmodeText, true},
                                           RewriteCase{"UnicodeInPlace", vbmodeUnicode, false},
                                           RewriteCase{"UnicodeNewFile", vbmodeUnicode, true}),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Table, NewFileRewrites,
                         ::testing::Values(RewriteCase{"Text", vbmodeText, true},
                                           RewriteCase{"Unicode", vbmodeUnicode, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A document that changed size or was deleted under a viewer with no window (the hidden viewer
// of the find steps reads lines this way): its lines, its selection and its end are those of
// the file as it is now.
namespace {

struct ResizeCase {
  const char* name;
  int linesAfter;  // 0: the file is deleted
};

void PrintTo(const ResizeCase& c, std::ostream* out) {
  *out << c.name;
}

class Resizes : public ::testing::TestWithParam<ResizeCase> {};

}  // namespace

TEST_P(Resizes, LinesSelectionAndEndFollowTheFile) {
  testing_support::TempFolder folder;
  platform::DialogScript dialogs;
  SharedViewerFile shared;
  auto lines = [](int count, const char* word) {
    QByteArray text;
    for (int i = 0; i < count; ++i)
      text += "Zeile " + QByteArray::number(i).rightJustified(6, '0') + " " + word + "\n";
    return text;
  };
  const QString host = folder.hostPath("doc.txt");
  {
    QFile file(host);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines(100000, "alt"));
  }
  BinHexModel model(shared);
  model.Font.setPixelSize(12);
  model.SetClientSize(600, 120);
  ASSERT_TRUE(model.OpenFile(folder.windowsPath("doc.txt"), true));
  model.GoToPosition(int64_t(90000) * 17 + 1, true);
  ASSERT_EQ(model.ViewPos(), int64_t(90000) * 17);
  const QByteArray now = lines(GetParam().linesAfter, "neu");
  if (GetParam().linesAfter == 0) {
    ASSERT_TRUE(QFile::remove(host));
  } else {
    QFile file(host);  // the same file, shortened or grown in place
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(now), now.size());
    ASSERT_TRUE(file.resize(now.size()));
  }
  // A line near the view, or the last one of a shorter file.
  const int line = std::max(0, std::min(90001, GetParam().linesAfter - 1));
  model.SelectLineAt(false, int64_t(line) * 17 + 3);
  EXPECT_EQ(model.GetSelectedText(), now.mid(line * 17, 16));
  model.ScrollLinesDown(1);
  EXPECT_EQ(model.FileSize(), now.size());
  EXPECT_LE(model.ViewPos(), std::max<int64_t>(now.size() - 17, 0));
  for (int i = 0; i < model.StrPositions().Count(); ++i)
    EXPECT_TRUE(model.StrPositions().Item(i).Text.endsWith(" neu"))
        << model.StrPositions().Item(i).Text.toStdString();
  model.GoToEnd(true);
  EXPECT_EQ(model.ViewPos() + model.PageBytes(), now.size());
  EXPECT_TRUE(dialogs.shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, Resizes,
                         ::testing::Values(ResizeCase{"Shortened", 20000},
                                           ResizeCase{"Grown", 150000}, ResizeCase{"Deleted", 0}),
                         [](const auto& info) { return std::string(info.param.name); });
