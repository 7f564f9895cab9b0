// How the viewer's page picture draws: the colours of a disabled viewer and the width of tabs.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>

#include "app/SearchModuleState.h"
#include "platform/classlib/Dialogs.h"
#include "platform/files/WinFiles.h"
#include "tests/support/TempFolder.h"
#include "viewer/BinHexModel.h"

namespace {

class ViewerDrawing : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& bytes) {
    EXPECT_TRUE(folder.writeFile(name, bytes));
    return folder.windowsPath(name);
  }
  // Whether any pixel leans clearly towards green: the text drawn in the test's grey-text colour.
  static bool hasGreenPixels(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const QColor c = picture.pixelColor(x, y);
        if (c.green() - c.red() > 60 && c.green() - c.blue() > 60) return true;
      }
    return false;
  }
  testing_support::TempFolder folder;
  platform::DialogScript dialogs;
};

}  // namespace

// A disabled viewer draws its text, and its read-error line, in the system's grey text colour.
TEST_F(ViewerDrawing, DisabledTextTakesTheSystemsGreyTextColour) {
  const QPalette before = QGuiApplication::palette();
  QPalette palette = before;
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0, 200, 0));
  QGuiApplication::setPalette(palette);
  QByteArray text;
  for (int i = 0; i < 90000; ++i) text += "WWWW MMMM " + QByteArray::number(i) + "\n";
  const QString path = write("g.txt", text);
  for (const bool readError : {false, true}) {
    SCOPED_TRACE(readError);
    BinHexModel model;
    model.Font.setPixelSize(16);
    model.SetClientSize(400, 100);
    ASSERT_TRUE(model.OpenFile(path, true));
    EXPECT_FALSE(hasGreenPixels(model.Bitmap()));
    if (readError) {
      // The shared handle now only writes: the next read fails and the error line shows.
      auto writer = std::make_unique<platform::WinFile>();
      ASSERT_TRUE(writer->open(path, platform::Access::Write,
                               platform::ShareRead | platform::ShareWrite,
                               platform::Disposition::OpenExisting));
      searchModuleState().ViewerFileHandle = std::move(writer);
      model.GoToPosition(1000004, false);
      ASSERT_FALSE(model.ReadOK());
    }
    model.Enabled = false;
    model.Redraw();
    EXPECT_TRUE(hasGreenPixels(model.Bitmap()));
    model.Enabled = true;
    model.Redraw();
    EXPECT_FALSE(hasGreenPixels(model.Bitmap()));
  }
  QGuiApplication::setPalette(before);
}

// A tab is drawn as wide as it is measured: up to the next multiple of TextTabSize, so a line
// with a tab looks exactly like the same line with those blanks.
TEST_F(ViewerDrawing, TabsAreDrawnWithTheTabSize) {
  for (const int tabSize : {1, 2, 5, 8, 16}) {
    SCOPED_TRACE(tabSize);
    BinHexModel model;
    model.Font.setPixelSize(14);
    model.SetClientSize(600, 60);
    model.SetTextTabSize(tabSize);
    ASSERT_TRUE(model.OpenFile(write("t.txt", "ab\tX\t\tY"), true));
    const QImage withTabs = model.Bitmap().copy();
    QByteArray blanks = "ab";
    blanks += QByteArray(tabSize - 2 % tabSize, ' ') + "X";
    blanks += QByteArray(tabSize - blanks.size() % tabSize, ' ');
    blanks += QByteArray(tabSize, ' ') + "Y";
    ASSERT_TRUE(model.OpenFile(write("b.txt", blanks), true));
    EXPECT_TRUE(withTabs == model.Bitmap()) << blanks.constData();
    QPoint tabbed, blank;
    ASSERT_TRUE(model.CoordFromPos(blanks.size() - 1, blank));
    ASSERT_TRUE(model.OpenFile(write("t.txt", "ab\tX\t\tY"), true));
    ASSERT_TRUE(model.CoordFromPos(6, tabbed));
    EXPECT_EQ(tabbed, blank);  // the measured place of Y matches the drawn one
  }
}
