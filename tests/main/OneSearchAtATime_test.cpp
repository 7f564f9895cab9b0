// One database search at a time, whatever the user (or a sibling program) does while it runs:
// "&Suchen" of the main window opens the real search window over a database of 3,000
// documents holding "Plan", the word is typed and Enter starts the run; at the third time the
// run lets messages through, a road that could start a second run, change its text or empty
// the temp folder is taken. Afterwards there was one run: its 120 pages count all hits under
// "Plan", page 1 went to the browser once, and the history holds "Plan" only. The hand-over
// of a sibling program needs its window on a real X server: that road runs in a child program
// on Xvfb.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "app/Settings.h"
#include "common/WriteToStream.h"
#include "engine/Utf8ByteText.h"
#include "main/Einstellform.h"
#include "main/HinweisForm.h"
#include "main/MainForm.h"
#include "main/OKBottomDlg.h"
#include "platform/classlib/Dialogs.h"
#include "platform/processes/Shell.h"
#include "search/SuchForm.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/StartWindows.h"
#include "tests/support/TempFolder.h"
#include "tests/support/X11TestWindow.h"
#include "tests/support/XvfbServer.h"
#include "viewer/KvBinHex.h"

namespace {

constexpr int kDocuments = 3000;
constexpr int kPages = kDocuments / 25;
constexpr int kActingTick = 3;
const char* const kChildVariable = "VARNIK_TEST_ROAD_ON_X";

QByteArray readBytes(const QString& hostPath) {
  QFile file(hostPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray utf16File(const QString& text) {
  return QByteArray("\xFF\xFE") +
         QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

class OneSearchAtATime;

// A road taken while the run goes on; `observed` notes what the road found at that moment.
struct Road {
  const char* name;
  std::function<void(OneSearchAtATime&, QStringList& observed)> act;
  std::function<void(OneSearchAtATime&)> beforeTheRun = nullptr;
  // The run starts with a click on "Lokale Suche" after a click into the field (which opens
  // the history list), not with Enter.
  bool startsWithTheMouse = false;
  QStringList earlierHistory = {};  // in the history list before the run
  bool cancels = false;             // the road cancels the run: it writes no page
  bool needsSibling = false;        // the hand-over road: a sibling program's window on X
};

void PrintTo(const Road& road, std::ostream* out) {
  *out << road.name;
}

class OneSearchAtATime : public ::testing::TestWithParam<Road>,
                         public testing_support::StartWindows {
 public:
  void SetUp() override {
    QFile::remove(qEnvironmentVariable("VARNIK_REGISTRY"));
    mainModuleState() = MainModuleState();
    searchModuleState() = SearchModuleState();
    ASSERT_TRUE(QDir().mkpath(base.hostPath("Datenbank/Suchwoerterlisten")));
    ASSERT_TRUE(QDir().mkpath(base.hostPath("Datenbank/Temp")));
    const QString docs = base.windowsPath("Docs");
    WriteToStream("PFAD_UND_ENDUNGEN= " + makeUtf8ByteText(docs) + " *.pdf    \r\n",
                  base.windowsPath("Datenbank\\Akten.dat"), 65001);
    QByteArray text;
    for (int i = 0; i < kDocuments; ++i) {
      const QByteArray name = (docs + QString("\\%1.pdf").arg(i)).toUtf8();
      text += " \r\n \r\n \r\n#" + name + "\r\n" + QByteArray(name.size() / 2, '=') +
              "\r\nSeite mit dem Plan, der steht\r\n";
    }
    ASSERT_TRUE(base.writeFile("Datenbank/Akten_UTF8Dokument.txt", text));
    writeSetting("Ausgewaehlte_Datenbank", "0");
    StartEnvironment environment;
    environment.currentWindowsDirectory = base.windowsPath();
    environment.programWindowsPath = base.windowsPath("VARNIK_PDF");
    environment.screenWidth = 1280;
    makeWindows(environment);
    mainForm->FormPaint();
    settings::Browser.write("standard");
    mainModuleState().CurrentDatabaseName = "Akten";
    suchForm->runTitleScan();
    // The settings window's sorted lists would ask first; the road answers Yes.
    dialogs.setDefaultAnswer(platform::mrYes);
    dialogs.clear();
  }
  void TearDown() override { destroyWindows(); }

  // "&Suchen", "Plan" typed and Enter; the road at the run's third message round.
  void searchTakingTheRoad(const Road& road) {
    QTimer rounds;
    rounds.setInterval(0);
    int round = 0;
    QObject::connect(&rounds, &QTimer::timeout, [&] {
      if (!searchModuleState().SearchRunning || ++round < kActingTick) return;
      rounds.stop();
      road.act(*this, observed);
      actedDuringTheRun = searchModuleState().SearchRunning;
    });
    QTimer::singleShot(0, suchForm.get(), [&] {
      // The first paint's set-up (which hides the history list) is done.
      if (!QTest::qWaitFor([] { return !searchModuleState().SearchFirstPaintPending; }, 60000))
        observed << "the search window was never painted";
      if (road.beforeTheRun) road.beforeTheRun(*this);
      suchForm->TntEdit2->setFocus();
      QTest::keyClicks(suchForm->TntEdit2, "Plan");
      rounds.start();
      if (road.startsWithTheMouse) {
        QTest::mouseClick(suchForm->TntEdit2, Qt::LeftButton);
        clickLokaleSuche();
      } else {
        QTest::keyClick(suchForm->TntEdit2, Qt::Key_Return);
      }
      if (suchForm->isVisible()) suchForm->close();
    });
    mainForm->SuchenBtn->click();
  }
  QString page(int n) const {
    return QString::fromUtf8(
        readBytes(base.hostPath(n == 1 ? QString("Datenbank/Temp/QX_Ergebnis.htm")
                                       : QString("Datenbank/Temp/QX_Ergebnis%1.htm").arg(n))));
  }
  QStringList pagesInTemp() const {
    return QDir(base.hostPath("Datenbank/Temp")).entryList({"QX_Ergebnis*.htm"}, QDir::Files);
  }
  QStringList historyList() const {
    QStringList items;
    for (int i = 0; i < suchForm->TntListBox2->count(); ++i)
      items << suchForm->TntListBox2->item(i)->text();
    return items;
  }
  QStringList browserStarts() const {
    QStringList starts;
    for (const platform::ShellRecorder::Start& start : shell.starts())
      starts << start.argv.join(' ');
    return starts;
  }
  // The run's controls as the road finds them: held while the run goes on.
  QStringList enabledOfTheRun() const {
    QStringList enabled;
    for (QWidget* control :
         {static_cast<QWidget*>(suchForm->TntEdit2), static_cast<QWidget*>(suchForm->OKBtn),
          static_cast<QWidget*>(suchForm->GrossKleinBeachten),
          static_cast<QWidget*>(suchForm->NurGanzeWoerterCheckBox),
          static_cast<QWidget*>(suchForm->Button1), static_cast<QWidget*>(suchForm->SpeedButton2),
          static_cast<QWidget*>(suchForm->SortierteListenErstellenButton),
          static_cast<QWidget*>(suchForm->UTF8LadenButton)})
      if (control->isEnabled()) enabled << control->objectName();
    return enabled;
  }
  void clickLokaleSuche() { QTest::mouseClick(suchForm->OKBtn, Qt::LeftButton); }

  testing_support::TempFolder base;
  platform::DialogScript dialogs;
  platform::ShellRecorder shell;
  QStringList observed;
  bool actedDuringTheRun = false;
};

// Runs this test again in a child program on its own X server, beside a window of the sibling
// program whose hand-over file names "Haus".
void runOnXBesideTheSibling(const testing_support::TempFolder& folder) {
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.running()) << "Xvfb did not start";
  testing_support::X11TestWindow sibling(server.display(), "TMainform_QX_ORBIT");
  ASSERT_TRUE(sibling.created());
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcessEnvironment environment = server.environment();
  environment.insert(kChildVariable, "1");
  environment.insert("VARNIK_REGISTRY", folder.hostPath("HKCU.reg"));
  environment.insert("VARNIK_DRIVE_MAP", folder.hostPath("Laufwerke.txt"));
  QProcess child;
  child.setProcessEnvironment(environment);
  // "&Suchen" of an earlier test made its base folder, gone now, the current one.
  child.setWorkingDirectory(folder.hostPath());
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name()),
               "--gtest_brief=1"});
  ASSERT_TRUE(child.waitForFinished(300000)) << "the child program did not end";
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << "the road failed in the child program (its output above)";
}

TEST_P(OneSearchAtATime, LeavesOneRunThatCountsAllHitsUnderItsText) {
  const Road& road = GetParam();
  if (road.needsSibling && !qEnvironmentVariableIsSet(kChildVariable)) {
    runOnXBesideTheSibling(base);
    return;
  }
  searchTakingTheRoad(road);

  EXPECT_TRUE(actedDuringTheRun);
  EXPECT_EQ(observed, QStringList()) << observed.join(" | ").toStdString();
  EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(" | ").toStdString();
  // A sibling's activation after the run may hand its text to the field.
  if (!road.needsSibling) {
    EXPECT_EQ(suchForm->TntEdit2->text(), "Plan");
  }
  EXPECT_EQ(suchForm->ResultList.size(), kDocuments);
  if (road.cancels) {
    EXPECT_EQ(pagesInTemp(), QStringList());
    EXPECT_EQ(browserStarts(), QStringList());
  } else {
    EXPECT_EQ(pagesInTemp().size(), kPages);
    EXPECT_EQ(browserStarts().size(), 1) << browserStarts().join(" | ").toStdString();
    EXPECT_TRUE(browserStarts().value(0).endsWith("QX_Ergebnis.htm"))
        << browserStarts().join(" | ").toStdString();
    for (int n = 1; n <= kPages; ++n) {
      const QString count = n < kPages ? QString("\"> wurde bisher in %1 Dateien").arg(n * 25)
                                       : QString("\"> wurde in %1 Dateien").arg(kDocuments);
      const QString text = page(n);
      ASSERT_TRUE(
          text.contains("Suchbegriff: <font color=\"#cc0000\">\"<u>Plan\"</u>"
                        "<font color=\"#000000" +
                        count))
          << "page " << n << ": " << text.left(1500).toStdString();
    }
  }
  // The history holds the run's text, and only it.
  const QStringList history = QStringList{"Plan"} + road.earlierHistory;
  EXPECT_EQ(historyList(), history);
  const QDir lists(base.hostPath("Datenbank/Suchwoerterlisten"));
  const QStringList files = lists.entryList(QDir::Files);
  EXPECT_FALSE(files.isEmpty());
  for (const QString& file : files)
    EXPECT_EQ(readBytes(lists.filePath(file)), utf16File(history.join("\r\n") + "\r\n"))
        << file.toStdString();
}

// The memo's text, with the word selected that a road hands to the field.
void selectInTheMemo(OneSearchAtATime& test, const QString& word, QStringList& observed) {
  QPlainTextEdit* memo = test.suchForm->ViewerMemo;
  const QTextCursor found = memo->document()->find(word);
  if (found.isNull()) observed << "the memo shows no " + word;
  memo->setTextCursor(found);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, OneSearchAtATime,
    ::testing::Values(
        // "Abbrechen" cancels; the run's own end gives the controls back, so typing and
        // "Lokale Suche" start nothing.
        Road{.name = "AbbrechenThenTypingAndLokaleSuche",
             .act =
                 [](OneSearchAtATime& test, QStringList& observed) {
                   QTest::mouseClick(test.suchForm->CancelBtn, Qt::LeftButton);
                   const QStringList enabled = test.enabledOfTheRun();
                   if (!enabled.isEmpty())
                     observed << "enabled after the cancel: " + enabled.join(',');
                   QTest::keyClicks(test.suchForm->TntEdit2, " steht");
                   test.clickLokaleSuche();
                 },
             .cancels = true},
        // The memo's popup item, with a word selected, then "Lokale Suche".
        Road{.name = "MemoPopupItemThenLokaleSuche",
             .act =
                 [](OneSearchAtATime& test, QStringList& observed) {
                   selectInTheMemo(test, "Seite", observed);
                   QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                     Qt::RightButton, Qt::RightButton, Qt::NoModifier);
                   test.suchForm->ViewerMemoMouseDown(&right);
                   if (test.suchForm->TextinSuchleistelinksbertragen1->isEnabled())
                     observed << "the popup item is offered";
                   test.suchForm->TextinSuchleistelinksbertragen1->trigger();
                   test.clickLokaleSuche();
                 },
             .beforeTheRun = [](OneSearchAtATime& test) { test.suchForm->UTF8LadenButtonClick(); }},
        // The viewer's popup item hands its selection to the field the same way.
        Road{.name = "ViewerPopupItemThenLokaleSuche",
             .act =
                 [](OneSearchAtATime& test, QStringList& observed) {
                   TKvBinHex* viewer = test.suchForm->Viewer;
                   viewer->SetSelection(0, 20, false, true);
                   QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                                          viewer->mapToGlobal(QPoint(5, 5)));
                   QCoreApplication::sendEvent(viewer, &menu);
                   if (viewer->TextToSearchFieldItem()->isEnabled())
                     observed << "the viewer's item is offered";
                   viewer->PopupMenu()->hide();
                   emit viewer->SearchFieldText("Haus Boot");
                   test.clickLokaleSuche();
                 },
             .beforeTheRun = [](OneSearchAtATime& test) { test.suchForm->UTF8LadenButtonClick(); }},
        // An entry of the history list, left open under the field, then "Lokale Suche".
        Road{.name = "HistoryEntryThenLokaleSuche",
             .act =
                 [](OneSearchAtATime& test, QStringList& observed) {
                   QListWidget* list = test.suchForm->TntListBox2;
                   if (!list->isVisible()) observed << "the history list is not open";
                   list->setCurrentRow(0);
                   QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                     list->visualItemRect(list->item(0)).center());
                   test.clickLokaleSuche();
                 },
             .beforeTheRun =
                 [](OneSearchAtATime& test) { test.suchForm->showHistoryList({"Haus"}); },
             .startsWithTheMouse = true,
             .earlierHistory = {"Haus"}},
        // The settings button: the settings window would open the sorted-list panel, whose
        // run empties the temp folder; then a text typed into the field.
        Road{.name = "SettingsSortedListsThenTyping",
             .act =
                 [](OneSearchAtATime& test, QStringList& observed) {
                   if (test.suchForm->SpeedButton2->isEnabled())
                     observed << "the settings button is enabled";
                   QTimer::singleShot(0, test.einstellform.get(), [&test] {
                     if (test.einstellform->isVisible())
                       test.einstellform->SortierungAnzeigenBitBtn->click();
                   });
                   QTest::mouseClick(test.suchForm->SpeedButton2, Qt::LeftButton);
                   QTest::mouseClick(test.suchForm->SortierteListenErstellenButton, Qt::LeftButton);
                   QTest::keyClicks(test.suchForm->TntEdit2, " steht");
                 }},
        // The field's "X".
        Road{
            .name = "ClearButton",
            .act = [](OneSearchAtATime& test,
                      QStringList&) { QTest::mouseClick(test.suchForm->Button1, Qt::LeftButton); }},
        // A sibling program's hand-over when the application becomes active, then "Lokale
        // Suche". Its text is kept for the next opening.
        Road{.name = "HandOverOnActivationThenLokaleSuche",
             .act =
                 [](OneSearchAtATime& test, QStringList& observed) {
                   if (!test.base.writeFile("Datenbank/Suchtext.txt", "Haus"))
                     observed << "no hand-over file";
                   test.suchForm->ApplicationActivate();
                   if (mainModuleState().HandoffSearchText != "Haus")
                     observed << "the hand-over was not kept: " +
                                     mainModuleState().HandoffSearchText;
                   test.clickLokaleSuche();
                 },
             .needsSibling = true}),
    [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

}  // namespace
