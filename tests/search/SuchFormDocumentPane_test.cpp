// The document pane on a real search window: "Textinhalt laden", the memo fed page by page,
// the memo's mouse and keys, the page title after Timer2, the bookmark, and the in-document
// search row.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "app/Settings.h"
#include "common/WriteToStream.h"
#include "engine/Utf8ByteText.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/Dialogs.h"
#include "search/SuchForm.h"
#include "tests/support/StateWait.h"
#include "tests/support/TempFolder.h"
#include "viewer/KvBinHex.h"

#include <unistd.h>

namespace {

class DocumentPane : public ::testing::Test {
 protected:
  void SetUp() override {
    searchModuleState() = SearchModuleState{};
    mainModuleState() = MainModuleState{};
    QDir(folder.hostPath()).mkpath("Datenbank/Suchwoerterlisten");
    MainModuleState& main = mainModuleState();
    main.BaseFolder = folder.windowsPath();
    main.CurrentDatabaseName = "Akten";
    main.SelectedDatabaseName = "Akten";
    writeSetting(QStringLiteral("Lesezeichen_Utf8_Akten"), QString());
  }
  void TearDown() override {
    form.reset();
    searchModuleState() = SearchModuleState{};
  }
  void write(const QString& name, const QByteArray& bytes) {
    QFile file(folder.hostPath("Datenbank/" + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  void writeDocument(const QByteArray& bytes) { write("Akten_UTF8Dokument.txt", bytes); }
  // A window as the program shows it, 1035 x 536 with its pane laid out.
  TSuchForm& openWindow() {
    form = std::make_unique<TSuchForm>();
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return *form;
  }
  static QByteArray numberedLines(int count, const QByteArray& word = "Zeile") {
    QByteArray text;
    for (int i = 0; i < count; ++i) text += word + " " + QByteArray::number(i) + "\r\n";
    return text;
  }
  static QString memoText(TSuchForm& f) { return f.ViewerMemo->toPlainText(); }

  testing_support::TempFolder folder;
  platform::DialogScript dialogs;
  std::unique_ptr<TSuchForm> form;
};

TEST_F(DocumentPane, LoadShowsTheFirstPageInTheMemo) {
  writeDocument(numberedLines(500));
  write("Akten_Phrasen_Woerter_Utf8Liste.txt", "a\r\n");
  write("Suchwoerterlisten/Akten_Utf8_Suchwoerterliste.txt", "Haus\r\nBaum\r\n");
  TSuchForm& f = openWindow();
  f.TntEdit1->setText("x");
  f.UTF8LadenButtonClick();
  const SearchModuleState& state = searchModuleState();
  EXPECT_TRUE(state.Utf8DocumentShown);
  EXPECT_TRUE(state.CurrentKindUtf8);
  EXPECT_TRUE(state.LastLoadedKindUtf8);
  EXPECT_TRUE(state.ViewerPageDrawn);
  EXPECT_FALSE(state.SortedListShown);
  EXPECT_EQ(f.Label8->text(), QStringLiteral("UTF8-DB: \"Akten\"  Position: "));
  EXPECT_EQ(f.Label2->x(), f.Label8->x() + f.Label8->width());
  EXPECT_TRUE(f.ZeilenAlsListeSortieren->isEnabled());
  EXPECT_TRUE(f.UTF8LadenButton->isEnabled());
  EXPECT_TRUE(f.WeiterSuche->isEnabled());
  ASSERT_EQ(f.TntListBox2->count(), 2);
  EXPECT_EQ(f.TntListBox2->item(1)->text(), QStringLiteral("Baum"));
  EXPECT_EQ(f.Viewer->model().FileName(), folder.windowsPath("Datenbank\\Akten_UTF8Dokument.txt"));
  // One memo line per drawn line (the whole ones and the partly visible one), no empty line
  // after the last, and the title timer running.
  const QStringList lines = memoText(f).split(u'\n');
  EXPECT_EQ(lines.size(), f.Viewer->LinesNum() + 1);
  EXPECT_EQ(lines.first(), QStringLiteral("Zeile 0"));
  EXPECT_EQ(lines.last(), QStringLiteral("Zeile %1").arg(lines.size() - 1));
  EXPECT_EQ(TSuchForm::MemoLineCount(f.ViewerMemo), lines.size());
  EXPECT_TRUE(f.Timer2->enabled());
  // The next page replaces the memo's lines.
  f.Viewer->ScrollLinesDown(100);
  EXPECT_TRUE(memoText(f).startsWith(QStringLiteral("Zeile 100\nZeile 101\n")));
  EXPECT_EQ(state.ViewerPageOffset, numberedLines(100).size());
  // With an empty search field the load leaves "Suchen" disabled.
  f.TntEdit1->clear();
  f.UTF8LadenButtonClick();
  EXPECT_FALSE(f.WeiterSuche->isEnabled());
  // A reload without a bookmark keeps the page on screen.
  EXPECT_TRUE(memoText(f).startsWith(QStringLiteral("Zeile 100\nZeile 101\n")));
  EXPECT_EQ(state.ViewerPageOffset, numberedLines(100).size());
  EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join("|").toStdString();
}

// A page of a file that ends with its line break shows no empty line after its last line;
// the rule leaves the memo alone when the caret does not follow the last break.
TEST_F(DocumentPane, LastLineBreakIsRemovedOnlyAfterTheLastLine) {
  writeDocument("eins\r\nzwei\r\n");
  TSuchForm& f = openWindow();
  f.UTF8LadenButtonClick();
  EXPECT_EQ(memoText(f), QStringLiteral("eins\nzwei"));
  f.ViewerMemo->setPlainText(QStringLiteral("a\nb\n"));
  QTextCursor cursor = f.ViewerMemo->textCursor();
  cursor.setPosition(1);
  f.ViewerMemo->setTextCursor(cursor);
  EXPECT_EQ(TSuchForm::MemoCaretLine(f.ViewerMemo), 0);
  f.LetztesUmbruchZeicheEntfernen();
  EXPECT_EQ(memoText(f), QStringLiteral("a\nb\n"));
  cursor.movePosition(QTextCursor::End);
  f.ViewerMemo->setTextCursor(cursor);
  EXPECT_EQ(TSuchForm::MemoCaretLine(f.ViewerMemo), 2);
  EXPECT_EQ(TSuchForm::MemoLineCount(f.ViewerMemo), 2);
  f.LetztesUmbruchZeicheEntfernen();
  EXPECT_EQ(memoText(f), QStringLiteral("a\nb"));
}

TEST_F(DocumentPane, BadDocumentsLoadWithoutHarm) {
  struct Row {
    const char* name;
    std::optional<QByteArray> bytes;  // none: no document file
    QString label8;
    bool drawn;
    TKvBinHexMode mode;
  };
  const QString positionCaption = QStringLiteral("UTF8-DB: \"Akten\"  Position: ");
  const QString emptyCaption = QStringLiteral("UTF8-Dokument enthält keine Einträge:");
  QByteArray garbage;
  for (int i = 0; i < 70000; ++i) garbage += char((i * 7919) % 256);
  const Row rows[] = {
      {"missing", std::nullopt, QStringLiteral("Lade Utf8-Dokument"), false, vbmodeText},
      {"0 bytes", QByteArray(), emptyCaption, false, vbmodeText},
      {"3 bytes", QByteArray("abc"), emptyCaption, true, vbmodeText},
      {"4 bytes", QByteArray("abcd"), positionCaption, true, vbmodeText},
      {"FF FE first",
       QByteArray("\xFF\xFE"
                  "a\0b\0",
                  6),
       positionCaption, true, vbmodeUnicode},
      {"binary garbage", garbage, positionCaption, true, vbmodeText},
      {"one line of 50 MB", QByteArray(50 << 20, 'w'), positionCaption, true, vbmodeText},
      {"invalid UTF-8 at the edges", QByteArray("\xC3") + numberedLines(300) + "\xE2\x82",
       positionCaption, true, vbmodeText},
  };
  TSuchForm& f = openWindow();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QFile::remove(folder.hostPath("Datenbank/Akten_UTF8Dokument.txt"));
    if (row.bytes) writeDocument(*row.bytes);
    // As when another database is selected: the pane starts empty.
    searchModuleState().Utf8DocumentShown = false;
    f.UTF8LadenButtonClick();
    EXPECT_EQ(f.Label8->text(), row.label8);
    EXPECT_EQ(searchModuleState().ViewerPageDrawn, row.drawn);
    EXPECT_TRUE(searchModuleState().Utf8DocumentShown);
    EXPECT_EQ(f.Viewer->Mode(), row.mode);
    if (row.drawn) {
      f.Viewer->GoToEnd();
      EXPECT_FALSE(memoText(f).isEmpty());
    }
  }
  EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join("|").toStdString();
}

// A document shortened or replaced by another program while the pane shows it: the pane and
// the in-document search read what is there, nothing beyond it, and nothing crashes.
TEST_F(DocumentPane, DocumentShortenedOrReplacedWhileShown) {
  writeDocument(numberedLines(3000));
  TSuchForm& f = openWindow();
  f.UTF8LadenButtonClick();
  f.Viewer->GoToPosition(20000);
  const QString host = folder.hostPath("Datenbank/Akten_UTF8Dokument.txt");
  ASSERT_TRUE(QFile::resize(host, 30));
  f.Viewer->Redraw();
  f.Viewer->ScrollLinesDown(3);
  f.TntEdit1->setText(QStringLiteral("Zeile 2999"));
  f.WeiterSucheClick();
  EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Nicht gefunden!"));
  f.TntEdit1->setText(QStringLiteral("Zeile 1"));
  f.WeiterSucheClick();
  EXPECT_EQ(f.Viewer->SelStart(), 9);
  // Replaced by a new file under the same name.
  QFile::remove(host);
  writeDocument("Neu: Zeile 1 und mehr\r\n");
  f.UTF8LadenButtonClick();
  f.Viewer->Redraw();
  EXPECT_TRUE(memoText(f).startsWith(QStringLiteral("Neu: Zeile 1")));
  f.WeiterSucheClick();
  EXPECT_EQ(f.Viewer->SelStart(), 5);
}

TEST_F(DocumentPane, MemoKeysMouseAndPopup) {
  writeDocument(numberedLines(300, "Wort"));
  TSuchForm& f = openWindow();
  f.UTF8LadenButtonClick();
  f.TntEdit1->setText("abc");
  f.TntEdit1->setSelection(0, 2);
  // Tab: into the search field, caret at its end, nothing selected.
  f.ViewerMemo->setFocus();
  QTest::keyClick(f.ViewerMemo, Qt::Key_Tab);
  EXPECT_TRUE(f.TntEdit1->hasFocus());
  EXPECT_FALSE(f.TntEdit1->hasSelectedText());
  EXPECT_EQ(f.TntEdit1->cursorPosition(), 3);
  // Navigation keys reach the viewer's own key handling, with their shift state; the keys the
  // memo leaves unhandled do not travel on to the viewer.
  struct KeySpy : QObject {
    QWidget* viewer = nullptr;
    QList<QPair<int, Qt::KeyboardModifiers>> keys;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (watched == viewer && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Shift) keys.append({key->key(), key->modifiers()});
      }
      return false;
    }
  } spy;
  spy.viewer = f.Viewer;
  // On the application it sees everything sent to the viewer.
  qApp->installEventFilter(&spy);
  f.ViewerMemo->setFocus();
  QTest::keyClick(f.ViewerMemo, Qt::Key_PageDown);
  QTest::keyClick(f.ViewerMemo, Qt::Key_Up, Qt::ShiftModifier);
  qApp->removeEventFilter(&spy);
  ASSERT_EQ(spy.keys.size(), 2);
  EXPECT_EQ(spy.keys[0].first, int(Qt::Key_PageDown));
  EXPECT_EQ(spy.keys[1].first, int(Qt::Key_Up));
  EXPECT_EQ(spy.keys[1].second, Qt::ShiftModifier);
  // The keys scrolled the document while the memo kept the focus, and the memo followed.
  EXPECT_GT(f.Viewer->ViewPos(), 0);
  EXPECT_TRUE(f.ViewerMemo->hasFocus());
  EXPECT_TRUE(f.ViewerMemo->isVisible());
  EXPECT_FALSE(memoText(f).startsWith(QStringLiteral("Wort 0\n")));
  // Double click: the whole displayed line of the caret.
  const QStringList lines = memoText(f).split(u'\n');
  ASSERT_GE(lines.size(), 3);
  const QString third = lines[2];
  QTextCursor cursor = f.ViewerMemo->textCursor();
  cursor.setPosition(int(lines[0].size() + lines[1].size() + 2) + 2);
  f.ViewerMemo->setTextCursor(cursor);
  f.ViewerMemoDblClick();
  EXPECT_EQ(f.ViewerMemo->textCursor().selectedText(), third);
  // A right click enables the popup item only with a selection.
  QWidget* viewport = f.ViewerMemo->viewport();
  QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(f.TextinSuchleistelinksbertragen1->isEnabled());
  f.TextinSuchleistelinksbertragen1Click();
  EXPECT_EQ(f.TntEdit2->text(), third);
  cursor.clearSelection();
  f.ViewerMemo->setTextCursor(cursor);
  QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(f.TextinSuchleistelinksbertragen1->isEnabled());
  // A selection of blanks only leaves the left search field as it was.
  f.ViewerMemo->setPlainText(QStringLiteral("a    b"));
  cursor = QTextCursor(f.ViewerMemo->document());
  cursor.setPosition(1);
  cursor.setPosition(5, QTextCursor::KeepAnchor);
  f.ViewerMemo->setTextCursor(cursor);
  f.TextinSuchleistelinksbertragen1Click();
  EXPECT_EQ(f.TntEdit2->text(), third);
}

// The viewer's scroll bar hides the memo, a mouse move over the viewer shows it again; the
// memo's width leaves the vertical bar free.
// The memo's Tab key is the Tab key with any shift state: Shift+Tab (Backtab in Qt) and
// Ctrl+Tab also put the caret at the end of the in-document search field.
TEST_F(DocumentPane, EveryTabKeyOfTheMemoGoesToTheSearchField) {
  writeDocument(numberedLines(50, "Wort"));
  TSuchForm& f = openWindow();
  f.UTF8LadenButtonClick();
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } tabs[] = {{Qt::Key_Tab, Qt::NoModifier},
              {Qt::Key_Backtab, Qt::ShiftModifier},
              {Qt::Key_Tab, Qt::ShiftModifier},
              {Qt::Key_Tab, Qt::ControlModifier}};
  for (const auto& tab : tabs) {
    SCOPED_TRACE(testing::Message() << "key " << tab.key << " modifiers " << tab.modifiers);
    f.TntEdit1->setText("abcd");
    f.TntEdit1->setSelection(1, 2);
    f.LesezeichenBtn->setFocus();
    f.ViewerMemo->setFocus();
    ASSERT_TRUE(f.ViewerMemo->hasFocus());
    QTest::keyClick(f.ViewerMemo, tab.key, tab.modifiers);
    EXPECT_TRUE(f.TntEdit1->hasFocus());
    EXPECT_FALSE(f.TntEdit1->hasSelectedText());
    EXPECT_EQ(f.TntEdit1->cursorPosition(), 4);
  }
}

TEST_F(DocumentPane, ScrollBarHidesTheMemoAndTheMouseBringsItBack) {
  writeDocument(numberedLines(300));
  TSuchForm& f = openWindow();
  f.UTF8LadenButtonClick();
  EXPECT_EQ(f.ViewerMemo->width(), f.Viewer->width() - 16);
  EXPECT_EQ(f.ViewerMemo->height(), f.Viewer->height());
  QScrollBar* bar = nullptr;
  for (QScrollBar* candidate :
       f.Viewer->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly))
    if (candidate->orientation() == Qt::Vertical) bar = candidate;
  ASSERT_NE(bar, nullptr);
  f.Viewer->SetSelection(10, 5, false, false);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_FALSE(f.ViewerMemo->isVisible());
  EXPECT_EQ(f.Viewer->SelLength(), 0);
  QMouseEvent move(QEvent::MouseMove, QPointF(30, 30), f.Viewer->mapToGlobal(QPointF(30, 30)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(f.Viewer, &move);
  EXPECT_TRUE(f.ViewerMemo->isVisible());
  // A document that fits: no bar, the memo 4 pixels wider than the viewer.
  writeDocument("kurz\r\n");
  searchModuleState().Utf8DocumentShown = false;
  f.UTF8LadenButtonClick();
  EXPECT_EQ(f.ViewerMemo->width(), f.Viewer->width() + 4);
}

TEST_F(DocumentPane, TitleShowsASecondAfterThePage) {
  QByteArray document = numberedLines(5, "Vorspann");
  const int64_t first = document.size();
  document += "#E:\\Akten\\Übersicht.pdf\r\n" + numberedLines(400);
  const int64_t second = document.size();
  document += "#E:\\Akten\\Straße.pdf\r\n" + numberedLines(400, "Rest");
  writeDocument(document);
  auto titleLine = [](int64_t offset, const QString& path) {
    // The title scan writes the path as Utf8ByteText with code page 65001.
    return QString::number(offset) + " #" + makeUtf8ByteText(path) + "\r\n";
  };
  write("Akten_Utf8_TitelPositionen.txt",
        (titleLine(first, QStringLiteral("E:\\Akten\\Übersicht.pdf")) +
         titleLine(second, QStringLiteral("E:\\Akten\\Straße.pdf")))
            .toUtf8());
  TSuchForm& f = openWindow();
  f.UTF8LadenButtonClick();
  EXPECT_TRUE(f.Label2->text().isEmpty());
  ASSERT_TRUE(f.Timer2->enabled());
  // A page drawn while the timer runs leaves it running: it fires a second after the first
  // page, however many pages follow.
  auto* timer = f.Timer2->findChild<QTimer*>();
  ASSERT_NE(timer, nullptr);
  // Some of the second has passed, so a restart would show in the time left.
  QTRY_VERIFY_WITH_TIMEOUT(timer->remainingTime() < 900, testing_support::kStateWaitMs);
  f.Viewer->ScrollLinesDown(1);
  f.Viewer->ScrollLinesUp(1);
  EXPECT_TRUE(f.Timer2->enabled());
  EXPECT_LT(timer->remainingTime(), 900);
  // The first page lies before the first marker: the offset alone.
  QTRY_VERIFY_WITH_TIMEOUT(!f.Label2->text().isEmpty(), testing_support::kStateWaitMs);
  EXPECT_EQ(f.Label2->text(), platform::formatThousands(0));
  EXPECT_FALSE(f.Timer2->enabled());
  f.Viewer->GoToPosition(second + 30);
  const int64_t page = searchModuleState().ViewerPageOffset;
  ASSERT_GT(page, second);
  EXPECT_TRUE(f.Timer2->enabled());
  QTRY_VERIFY_WITH_TIMEOUT(f.Label2->text() != platform::formatThousands(0),
                           testing_support::kStateWaitMs);
  EXPECT_EQ(f.Label2->text(), platform::formatThousands(double(page)) +
                                  QStringLiteral("  \"E:\\Akten\\Straße.pdf\""));
  EXPECT_EQ(f.Label2->toolTip(), QStringLiteral("E:\\Akten\\Straße.pdf"));
  // A pane too narrow for the path: cut from the end, ending in "...", the hint keeps it all.
  f.Splitter1->setSizes({f.Splitter1->width() - 380, 380});
  QCoreApplication::processEvents();
  f.ZeigDieTitelAn();
  EXPECT_TRUE(f.Label2->text().endsWith(QStringLiteral("...")));
  EXPECT_LT(f.Label2->text().size(), (platform::formatThousands(double(page)) +
                                      QStringLiteral("  \"E:\\Akten\\Straße.pdf\""))
                                         .size());
  EXPECT_EQ(f.Label2->toolTip(), QStringLiteral("E:\\Akten\\Straße.pdf"));
  // With a sorted list shown the timer fires without effect and keeps running.
  searchModuleState().SortedListShown = true;
  f.Label2->setText(QStringLiteral("bleibt"));
  f.Timer2->setEnabled(true);
  f.Timer2Timer();
  EXPECT_EQ(f.Label2->text(), QStringLiteral("bleibt"));
  EXPECT_TRUE(f.Timer2->enabled());
}

// The bookmark is stored as decimal text and opens the next load there, also in a fresh
// window with fresh module state (as after a new start of the program, which reads the same
// registry file).
TEST_F(DocumentPane, BookmarkRoundTrip) {
  QByteArray document = numberedLines(20000);
  writeDocument(document);
  {
    TSuchForm& f = openWindow();
    f.UTF8LadenButtonClick();
    f.Viewer->GoToPosition(document.indexOf("Zeile 12345\r\n") + 3);
    const int64_t page = searchModuleState().ViewerPageOffset;
    EXPECT_EQ(page, document.indexOf("Zeile 12345\r\n"));
    f.LesezeichenBtnClick();
    EXPECT_EQ(readSetting(QStringLiteral("Lesezeichen_Utf8_Akten")), QString::number(page));
    form.reset();
  }
  searchModuleState() = SearchModuleState{};
  const QString base = mainModuleState().BaseFolder;
  mainModuleState() = MainModuleState{};
  mainModuleState().BaseFolder = base;
  mainModuleState().CurrentDatabaseName = "Akten";
  TSuchForm& f = openWindow();
  f.UTF8LadenButtonClick();
  EXPECT_EQ(f.Viewer->ViewPos(), document.indexOf("Zeile 12345\r\n"));
  EXPECT_TRUE(memoText(f).startsWith(QStringLiteral("Zeile 12345\n")));
  // Stored values the program did not write.
  struct Row {
    QString value;
    bool atEnd;
  };
  for (const Row& row : {Row{QStringLiteral("abc"), false}, Row{QStringLiteral("-500"), false},
                         Row{QStringLiteral("99999999999999"), true}}) {
    SCOPED_TRACE(row.value.toStdString());
    writeSetting(QStringLiteral("Lesezeichen_Utf8_Akten"), row.value);
    searchModuleState().Utf8DocumentShown = false;
    f.UTF8LadenButtonClick();
    EXPECT_EQ(f.Viewer->AtEnd(), row.atEnd);
    if (!row.atEnd) {
      EXPECT_EQ(f.Viewer->ViewPos(), 0);
    }
  }
  // Without a page drawn since the load the button stores nothing.
  writeSetting(QStringLiteral("Lesezeichen_Utf8_Akten"), QStringLiteral("7"));
  QFile::remove(folder.hostPath("Datenbank/Akten_UTF8Dokument.txt"));
  searchModuleState().Utf8DocumentShown = false;
  f.UTF8LadenButtonClick();
  f.LesezeichenBtnClick();
  EXPECT_EQ(readSetting(QStringLiteral("Lesezeichen_Utf8_Akten")), QStringLiteral("7"));
}

// Runs only as a child a test starts: one program run that loads the document of the base
// folder given and either stores a bookmark (on the line at an offset, "store|OFFSET", or
// where the load opened, "store") or reports where the load opened ("open"), into the file
// "run.txt" of that folder.
TEST(BookmarkRunHelper, Run) {
  if (qEnvironmentVariable("VARNIK_TEST_HELPER") != u"bookmark") GTEST_SKIP() << "helper";
  const QStringList arguments = qEnvironmentVariable("VARNIK_TEST_ARGUMENTS").split(u'|');
  platform::DialogScript dialogs;
  MainModuleState& main = mainModuleState();
  main.BaseFolder = "C:" + QString(arguments[0]).replace('/', '\\') + "\\";
  main.CurrentDatabaseName = main.SelectedDatabaseName = "Akten";
  TSuchForm form;
  form.show();
  form.UTF8LadenButtonClick();
  QFile report(arguments[0] + "/run.txt");
  bool ok = report.open(QIODevice::WriteOnly);
  if (arguments.value(1) == u"store") {
    if (arguments.size() > 2) form.Viewer->GoToPosition(arguments[2].toLongLong() + 3);
    form.LesezeichenBtnClick();
    report.write(QByteArray::number(qlonglong(searchModuleState().ViewerPageOffset)));
  } else {
    report.write(QByteArray::number(qlonglong(form.Viewer->ViewPos())) + "\n" +
                 form.ViewerMemo->toPlainText().section(u'\n', 0, 0).toUtf8());
  }
  report.close();
  ::_exit(ok && dialogs.shown().isEmpty() ? 0 : 3);
}

// Two runs of the program (two processes on one registry file): the first stores the bookmark,
// the second opens the document on the stored page.
TEST_F(DocumentPane, BookmarkOpensTheNextRunOnItsPage) {
  const QByteArray document = numberedLines(20000);
  writeDocument(document);
  const int64_t page = document.indexOf("Zeile 12345\r\n");
  auto run = [&](const QString& arguments) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VARNIK_TEST_HELPER", "bookmark");
    environment.insert("VARNIK_TEST_ARGUMENTS", folder.hostPath() + "|" + arguments);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=BookmarkRunHelper.Run"});
    EXPECT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0);
    QFile report(folder.hostPath("run.txt"));
    EXPECT_TRUE(report.open(QIODevice::ReadOnly));
    return report.readAll();
  };
  EXPECT_EQ(run("store|" + QString::number(page)), QByteArray::number(page));
  EXPECT_EQ(readSetting(QStringLiteral("Lesezeichen_Utf8_Akten")), QString::number(page));
  EXPECT_EQ(run("open"), QByteArray::number(page) + "\nZeile 12345");
  // Stored again without moving, and opened once more: still the same page.
  EXPECT_EQ(run("store"), QByteArray::number(page));
  EXPECT_EQ(run("open"), QByteArray::number(page) + "\nZeile 12345");
}

// A database search drives the hidden viewer, which takes the shared file; when it ends with
// the document shown, the pane loads it again and stays on its page.
TEST_F(DocumentPane, DatabaseSearchEndReloadsThePane) {
  WriteToStream("PFAD_UND_ENDUNGEN= " + makeUtf8ByteText(u"D:\\Akten") + " *.pdf    \r\n",
                folder.windowsPath("Datenbank\\Akten.dat"), 65001);
  QByteArray document = " \r\n \r\n \r\n#D:\\Akten\\eins.pdf\r\n=========\r\n";
  document += numberedLines(3000) + "Das Haus am See\r\n" + numberedLines(100, "Ende");
  writeDocument(document);
  TSuchForm& f = openWindow();
  f.UTF8LadenButtonClick();
  f.Viewer->GoToPosition(document.indexOf("Zeile 1500\r\n") + 2);
  const int64_t page = f.Viewer->ViewPos();
  f.TntEdit2->setText(QStringLiteral("Haus"));
  f.OKBtnClick();
  EXPECT_FALSE(searchModuleState().SearchModeActive);
  EXPECT_TRUE(searchModuleState().Utf8DocumentShown);
  EXPECT_EQ(f.Viewer->FileName(), folder.windowsPath("Datenbank\\Akten_UTF8Dokument.txt"));
  EXPECT_TRUE(searchModuleState().ViewerFileHandle &&
              searchModuleState().ViewerFileHandle->isOpen());
  EXPECT_EQ(f.Viewer->ViewPos(), page);
  EXPECT_TRUE(memoText(f).startsWith(QStringLiteral("Zeile 1500\n")));
}

TEST_F(DocumentPane, InDocumentSearchStepsThroughEveryOccurrence) {
  QByteArray document = numberedLines(3000);
  const int64_t a = document.size();
  document += "Die Straße am STRASSE-Platz\r\n";  // "Straße" once (ß has no capital)
  document += numberedLines(3000, "Mitte");
  const int64_t b = document.size() + 4;
  document += "Ein straße\r\n";
  document += numberedLines(3000, "Ende");
  writeDocument(document);
  TSuchForm& f = openWindow();
  f.UTF8LadenButtonClick();
  f.TntEdit1->setText(QStringLiteral("STRAßE"));
  EXPECT_TRUE(f.WeiterSuche->isEnabled());
  f.WeiterSucheClick();
  EXPECT_EQ(f.Viewer->SelStart(), a + 4);
  EXPECT_EQ(f.Viewer->SelLength(), 6);  // 6 characters, 7 UTF-8 bytes: 6 + 0
  EXPECT_EQ(f.ViewerMemo->textCursor().selectedText(), QStringLiteral("Straße"));
  EXPECT_TRUE(dialogs.shown().isEmpty());
  f.WeiterSucheClick();
  EXPECT_EQ(f.Viewer->SelStart(), b);
  EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Dies ist die letzte Fundstelle.")});
  f.WeiterSucheClick();  // starts over without a message
  EXPECT_EQ(f.Viewer->SelStart(), a + 4);
  EXPECT_EQ(dialogs.texts().size(), 1);
  // A changed text starts from its first occurrence; Enter runs a step.
  f.TntEdit1->setText(QStringLiteral("mitte 2999"));
  f.TntEdit1->setFocus();
  QTest::keyClick(f.TntEdit1, Qt::Key_Return);
  EXPECT_EQ(f.Viewer->SelStart(), document.indexOf("Mitte 2999"));
  EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Dies ist die letzte Fundstelle."));
  // Nothing there: "Nicht gefunden!".
  f.TntEdit1->setText(QStringLiteral("Fehlt"));
  f.WeiterSucheClick();
  EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Nicht gefunden!"));
  // "X" empties the field and disables "Suchen".
  f.Button2Click();
  EXPECT_TRUE(f.TntEdit1->text().isEmpty());
  EXPECT_FALSE(f.WeiterSuche->isEnabled());
}

TEST_F(DocumentPane, OverlappingOccurrencesAreAllVisited) {
  writeDocument("xx aaaa yy\r\n");
  TSuchForm& f = openWindow();
  f.UTF8LadenButtonClick();
  f.TntEdit1->setText(QStringLiteral("AA"));
  std::vector<int64_t> starts;
  for (int i = 0; i < 4; ++i) {
    f.WeiterSucheClick();
    starts.push_back(f.Viewer->SelStart());
  }
  EXPECT_EQ(starts, (std::vector<int64_t>{3, 4, 5, 3}));
  EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Dies ist die letzte Fundstelle.")});
  // While a sorted list is shown the steps run over the sorted list's file.
  write("Akten_Phrasen_Woerter_Utf8Liste.txt", "aa\r\nbaa\r\n");
  searchModuleState().SortedListShown = true;
  f.TntEdit1Change();
  f.WeiterSucheClick();
  EXPECT_EQ(f.Viewer->SelStart(), 0);
  f.WeiterSucheClick();
  EXPECT_EQ(f.Viewer->SelStart(), 5);
  EXPECT_EQ(dialogs.texts().size(), 2);
  searchModuleState().SortedListShown = false;
  // Without a document shown a step only shows the memo.
  searchModuleState().Utf8DocumentShown = false;
  f.ViewerMemo->hide();
  f.WeiterSucheClick();
  EXPECT_TRUE(f.ViewerMemo->isVisible());
  EXPECT_EQ(dialogs.texts().size(), 2);
}

}  // namespace
