// Names, paths and texts of files are shown as written in every window: no label, hint or
// caption reads "<b>" or "&lt;" in them as markup.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "engine/Utf8ByteText.h"
#include "main/MainForm.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/Dialogs.h"
#include "search/SuchForm.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/ShownText.h"
#include "tests/support/StateWait.h"
#include "viewer/KvBinHex.h"

namespace {

using testing_support::kMarkupNames;
using testing_support::shownText;

class PlainTexts : public ::testing::Test {
 protected:
  void SetUp() override { QDir(w.base.hostPath()).mkpath("Datenbank/Suchwoerterlisten"); }
  void write(const QString& name, const QByteArray& bytes) {
    QFile file(w.base.hostPath("Datenbank/" + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // The search window on the UTF-8 document of the given database, laid out and shown.
  TSuchForm& openSearchWindow(const QString& database) {
    MainModuleState& main = mainModuleState();
    main.BaseFolder = w.base.windowsPath();
    main.CurrentDatabaseName = database;
    main.SelectedDatabaseName = database;
    w.search = std::make_unique<TSuchForm>();
    w.search->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.search.get()));
    return *w.search;
  }

  testing_support::ProgramWindows w;
  platform::DialogScript dialogs;
};

TEST_F(PlainTexts, EveryLabelOfEveryWindowShowsItsTextAsWritten) {
  w.create();
  const QList<QWidget*> windows = {w.main.get(), w.dialog.get(), w.settings.get(), w.notice.get(),
                                   w.search.get()};
  for (QWidget* window : windows) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
      if (label->window() != window) continue;  // Qt's own dialogs, such as the colour dialog
      SCOPED_TRACE(window->objectName().toStdString() + "." + label->objectName().toStdString());
      for (const QString& name : kMarkupNames) {
        label->setText(name);
        EXPECT_EQ(shownText(label).toStdString(), name.toStdString());
      }
    }
  }
}

// The page title after Timer2: the offset and the document's path in the label, the path in
// its hint, both as the title list holds them.
TEST_F(PlainTexts, PageTitleAndItsHintShowThePathAsWritten) {
  for (const QString& name : kMarkupNames) {
    SCOPED_TRACE(name.toStdString());
    const QString path = QStringLiteral("E:\\Akten\\") + name;
    QByteArray document = "Vorspann\r\n";
    const int64_t marker = document.size();
    document += "#" + path.toUtf8() + "\r\n";
    for (int i = 0; i < 400; ++i) document += "Zeile " + QByteArray::number(i) + "\r\n";
    write("Akten_UTF8Dokument.txt", document);
    write("Akten_Utf8_TitelPositionen.txt",
          (QString::number(marker) + " #" + makeUtf8ByteText(path) + "\r\n").toUtf8());
    TSuchForm& f = openSearchWindow(QStringLiteral("Akten"));
    f.UTF8LadenButtonClick();
    f.Viewer->GoToPosition(marker + 30);
    const int64_t page = searchModuleState().ViewerPageOffset;
    ASSERT_GT(page, marker);
    const QString caption = platform::formatThousands(double(page)) + "  \"" + path + "\"";
    QTRY_VERIFY_WITH_TIMEOUT(f.Label2->text() == caption, testing_support::kStateWaitMs);
    EXPECT_EQ(shownText(f.Label2).toStdString(), caption.toStdString());
    EXPECT_EQ(testing_support::shownHint(f.Label2).toStdString(), path.toStdString());
    w.search.reset();
  }
}

// A database name is a file name: "&lt;" is allowed in it and shows as written.
TEST_F(PlainTexts, DatabaseCaptionOfThePaneShowsTheNameAsWritten) {
  const QString database = QStringLiteral("amp&lt;name");
  write(database + "_UTF8Dokument.txt", "Zeile\r\n");
  TSuchForm& f = openSearchWindow(database);
  f.UTF8LadenButtonClick();
  EXPECT_EQ(shownText(f.Label8).toStdString(),
            ("UTF8-DB: \"" + database + "\"  Position: ").toStdString());
}

// The build shows the file it converts in the main window's caption; a name holding "[*]"
// keeps it, where Qt would take it for the window's modified mark.
TEST_F(PlainTexts, MainWindowCaptionShowsTheFileAsWritten) {
  w.create();
  const QStringList captions = {QStringLiteral("7   UTF8-Datei:  E:\\Bericht[*].pdf"),
                                QStringLiteral("[*][*] [*]"), kMarkupNames.last()};
  for (const QString& caption : captions) {
    w.main->setCaption(caption);
    EXPECT_EQ(w.main->caption().toStdString(), caption.toStdString());
    EXPECT_EQ(testing_support::shownCaption(w.main.get()).toStdString(), caption.toStdString());
  }
}

}  // namespace
