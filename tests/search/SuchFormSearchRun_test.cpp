// OKBtnClick with the real windows on the offscreen platform: refusal, no hit, cancel, the
// clipboard copy and a temp folder that cannot be written.
#include <gtest/gtest.h>

#include <QSignalBlocker>

#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "app/Settings.h"
#include "common/WriteToStream.h"
#include "engine/Utf8ByteText.h"
#include "main/Einstellform.h"
#include "main/MainForm.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/Dialogs.h"
#include "search/SuchForm.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"

namespace {

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SearchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::remove(qEnvironmentVariable("VARNIK_REGISTRY"));
    mainModuleState() = MainModuleState();
    searchModuleState() = SearchModuleState();
    StartEnvironment environment;
    environment.currentWindowsDirectory = base.windowsPath();
    environment.programWindowsPath = base.windowsPath("VARNIK_PDF");
    environment.screenWidth = 1280;
    mainForm = std::make_unique<TMainForm_QX_PDF>(environment);
    einstellform = std::make_unique<TEinstellform>();
    suchForm = std::make_unique<TSuchForm>();
    mainForm->FormPaint();
    settings::Browser.write("opera");  // a shell open: nothing to wait for
    // Two documents, "Plan" in the first one only.
    const QString docs = base.windowsPath("Docs");
    QDir().mkpath(base.hostPath("Docs"));
    for (const char* name : {"a.pdf", "b.pdf"})
      QFile(base.hostPath(QString("Docs/") + name)).open(QIODevice::WriteOnly);
    WriteToStream("PFAD_UND_ENDUNGEN= " + makeUtf8ByteText(docs) + " *.pdf    \r\n",
                  base.windowsPath("Datenbank\\Akten.dat"), 65001);
    QFile document(base.hostPath("Datenbank/Akten_UTF8Dokument.txt"));
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    for (const QString& name : {docs + "\\a.pdf", docs + "\\b.pdf"})
      document.write(" \r\n \r\n \r\n#" + name.toUtf8() + "\r\n" +
                     QByteArray(name.size() / 2, '=') + "\r\n" +
                     (name.endsWith("a.pdf") ? "Der Plan steht hier\r\n" : "Nichts\r\n"));
    document.close();
    mainModuleState().CurrentDatabaseName = "Akten";
    suchForm->runTitleScan();
    dialogs.clear();
  }
  void TearDown() override {
    suchForm.reset();
    einstellform.reset();
    mainForm.reset();
  }
  QString page(int n = 1) const {
    return QString::fromUtf8(
        readFile(base.hostPath(n == 1 ? QString("Datenbank/Temp/QX_Ergebnis.htm")
                                      : QString("Datenbank/Temp/QX_Ergebnis%1.htm").arg(n))));
  }
  // A database of documents that each hold "Plan", as the build writes it.
  void writeDocuments(int count) {
    const QString docs = base.windowsPath("Docs");
    QByteArray text;
    for (int i = 0; i < count; ++i) {
      const QByteArray name = (docs + QString("\\%1.pdf").arg(i)).toUtf8();
      text += " \r\n \r\n \r\n#" + name + "\r\n" + QByteArray(name.size() / 2, '=') +
              "\r\nSeite mit dem Plan\r\n";
    }
    ASSERT_TRUE(base.writeFile("Datenbank/Akten_UTF8Dokument.txt", text));
    suchForm->runTitleScan();
  }
  // The last result page of a run over this many hits.
  QString lastPage(int hits) const { return page((hits + 24) / 25); }
  bool inputsEnabled() const {
    return suchForm->OKBtn->isEnabled() && suchForm->TntEdit2->isEnabled() &&
           suchForm->GrossKleinBeachten->isEnabled() &&
           suchForm->NurGanzeWoerterCheckBox->isEnabled() &&
           suchForm->SuchImInternetBtn->isEnabled();
  }

  testing_support::TempFolder base;
  platform::DialogScript dialogs;
  std::unique_ptr<TMainForm_QX_PDF> mainForm;
  std::unique_ptr<TEinstellform> einstellform;
  std::unique_ptr<TSuchForm> suchForm;
};

}  // namespace

TEST_F(SearchRun, OneEntryPageAndTheRunsStateAfterwards) {
  settings::CopySearchText.write("1");
  {
    // The text as it stands, without the field's tidying (which drops the blank and ticks
    // the phrase box).
    QSignalBlocker unchanged(suchForm->TntEdit2);
    suchForm->TntEdit2->setText(" Plan steht");
  }
  suchForm->OKBtnClick();
  const QString text = page();
  EXPECT_TRUE(text.contains("wurde in 1 Datei gefunden.")) << text.toStdString();
  EXPECT_TRUE(text.contains("Der <b>Plan steht</b> hier     <br><br><br>")) << text.toStdString();
  EXPECT_EQ(suchForm->ResultList.size(), 1);
  EXPECT_FALSE(searchModuleState().NoSearchResult);
  EXPECT_FALSE(searchModuleState().SearchRunning);
  EXPECT_FALSE(searchModuleState().SearchModeActive);
  EXPECT_EQ(suchForm->result(), platform::mrOk);
  EXPECT_TRUE(inputsEnabled());
  EXPECT_EQ(suchForm->CancelBtn->toolTip(), u"Schließt das Fenster"_qs);
  EXPECT_TRUE(suchForm->windowTitle().isEmpty());
  EXPECT_FALSE(mainForm->GedultTimer->enabled());
  // The first word goes to the clipboard.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Plan");
  EXPECT_EQ(searchModuleState().ClipboardSearchText, "Plan");
  EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
}

// The settings window's box, unticked and left with "Abbruch", keeps its stored value "1"; the
// search reads the box and leaves the clipboard alone.
TEST_F(SearchRun, TheClipboardCopyFollowsTheSettingsBoxNotItsStoredValue) {
  settings::CopySearchText.write("1");
  ASSERT_TRUE(einstellform->SuchtextInClipbrdCheckBox->isChecked());
  QTimer::singleShot(0, einstellform.get(), [this] {
    QTest::mouseClick(einstellform->SuchtextInClipbrdCheckBox, Qt::LeftButton, {},
                      QPoint(8, einstellform->SuchtextInClipbrdCheckBox->height() / 2));
    einstellform->AbbruchButton->click();
  });
  suchForm->SpeedButton2Click();
  ASSERT_FALSE(einstellform->SuchtextInClipbrdCheckBox->isChecked());
  ASSERT_EQ(settings::CopySearchText.read(), "1");
  QGuiApplication::clipboard()->setText("vorher");
  suchForm->TntEdit2->setText("Plan");
  suchForm->OKBtnClick();
  EXPECT_TRUE(page().contains("wurde in 1 Datei gefunden."));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "vorher");
  // Ticked again (without OK): the next search copies.
  einstellform->SuchtextInClipbrdCheckBox->setChecked(true);
  suchForm->OKBtnClick();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Plan");
}

TEST_F(SearchRun, NoHitWritesTheNotFoundPage) {
  suchForm->TntEdit2->setText("Zuckerwatte");
  suchForm->OKBtnClick();
  EXPECT_TRUE(page().contains("\"</u><font color=\"#000000\"> wurde NICHT gefunden:<br>\r\n"));
  EXPECT_TRUE(searchModuleState().NoSearchResult);
  EXPECT_FALSE(QFile::exists(base.hostPath("Datenbank/Temp/QX_Ergebnis2.htm")));
}

TEST_F(SearchRun, OneCharacterIsRefusedAndNothingIsWritten) {
  QFile stale(base.hostPath("Datenbank/Temp/alt.txt"));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  mainModuleState().SearchPending = true;
  suchForm->TntEdit2->setText("  P ");
  suchForm->OKBtnClick();
  EXPECT_EQ(dialogs.texts(),
            QStringList{"Nur ein Zeichen als Suchtext ist bei der \"Suche\" nicht erlaubt"});
  EXPECT_TRUE(QFile::exists(stale.fileName()));  // Temp not emptied: no search at all
  EXPECT_TRUE(page().isEmpty());
  EXPECT_FALSE(mainModuleState().SearchPending);
  EXPECT_TRUE(inputsEnabled());
}

TEST_F(SearchRun, CancelDuringTheRunWritesNoPageAndTheNextRunDoes) {
  suchForm->TntEdit2->setText("Plan");
  // The cancel button acts while the run processes messages (its pause of 200 ms).
  QTimer::singleShot(0, [this] { suchForm->SearchCancelled = true; });
  suchForm->OKBtnClick();
  EXPECT_TRUE(page().isEmpty());
  EXPECT_TRUE(inputsEnabled());
  suchForm->OKBtnClick();
  EXPECT_TRUE(page().contains("wurde in 1 Datei gefunden."));
}

TEST_F(SearchRun, ATempFolderThatCannotBeWrittenEndsTheRunWithTheWindowUsable) {
  ASSERT_TRUE(QDir(base.hostPath("Datenbank/Temp")).removeRecursively());
  QFile blocker(base.hostPath("Datenbank/Temp"));  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  suchForm->TntEdit2->setText("Plan");
  EXPECT_THROW(suchForm->OKBtnClick(), platform::VclError);
  EXPECT_TRUE(inputsEnabled());
  EXPECT_FALSE(searchModuleState().SearchRunning);
  EXPECT_FALSE(searchModuleState().SearchModeActive);
  EXPECT_TRUE(suchForm->windowTitle().isEmpty());
}

TEST_F(SearchRun, AnErrorOfTheRunIsShownAndTheButtonStillCloses) {
  ASSERT_TRUE(QFile::remove(base.hostPath("Datenbank/Akten.dat")));
  suchForm->TntEdit2->setText("Plan");
  suchForm->setResult(0);
  suchForm->OKBtn->click();
  ASSERT_EQ(dialogs.shown().size(), 1) << dialogs.texts().join('\n').toStdString();
  EXPECT_TRUE(dialogs.texts()[0].contains("Akten.dat")) << dialogs.texts()[0].toStdString();
  EXPECT_EQ(suchForm->result(), platform::mrOk);
  EXPECT_TRUE(inputsEnabled());
}

// A run while the pane shows the sorted list: the list is shown again afterwards, with its
// text in the memo (the run cleared the kind flag that feeds the memo).
TEST_F(SearchRun, TheSortedListShownBeforeTheRunIsShownWithItsTextAfterIt) {
  QFile list(base.hostPath("Datenbank/Akten_Phrasen_Woerter_Utf8Liste.txt"));
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("Apfel\r\nBirne\r\n");
  list.close();
  suchForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(suchForm.get()));
  suchForm->UTF8LadenButtonClick();
  suchForm->ZeilenAlsListeSortierenClick();
  ASSERT_TRUE(suchForm->ViewerMemo->toPlainText().startsWith("Apfel"))
      << suchForm->ViewerMemo->toPlainText().toStdString();
  suchForm->TntEdit2->setText("Plan");
  suchForm->OKBtnClick();
  EXPECT_TRUE(page().contains("wurde in 1 Datei gefunden."));
  EXPECT_TRUE(searchModuleState().SortedListShown);
  EXPECT_TRUE(searchModuleState().CurrentKindUtf8);
  EXPECT_TRUE(suchForm->ViewerMemo->toPlainText().startsWith("Apfel"))
      << suchForm->ViewerMemo->toPlainText().toStdString();
  EXPECT_TRUE(suchForm->Label8->text().startsWith("Sortierte UTF8-Liste von DB: "));
}

// What the user does while a run goes on; none of it may change the run.
struct DuringTheRun {
  const char* name;
  bool paintFirst;  // the window is painted first (the run's own disabling repaints it)
  std::function<void(TSuchForm&)> act;
};

void PrintTo(const DuringTheRun& row, std::ostream* out) {
  *out << row.name;
}

class InputsDuringTheRun : public SearchRun, public ::testing::WithParamInterface<DuringTheRun> {};

TEST_P(InputsDuringTheRun, ChangeNothingAndOneRunCountsEveryDocument) {
  constexpr int kDocuments = 2000;
  writeDocuments(kDocuments);
  ASSERT_TRUE(base.writeFile("Datenbank/Akten_Phrasen_Woerter_Utf8Liste.txt", "Apfel\r\n"));
  // Acts once the run has gone on for a while, at a moment the run lets messages through.
  bool actedDuringRun = false;
  QElapsedTimer running;
  QTimer watch;
  watch.setInterval(1);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!searchModuleState().SearchRunning) return;
    if (!running.isValid()) {
      running.start();
      if (GetParam().paintFirst) suchForm->repaint();
      return;
    }
    if (running.elapsed() < 20) return;
    watch.stop();
    GetParam().act(*suchForm);
    actedDuringRun = searchModuleState().SearchRunning;
  });
  bool paneLoaded = false;
  QTimer::singleShot(0, [&] {
    // After the first paint's set-up the pane's document is loaded, then the search typed.
    QTest::qWait(100);
    suchForm->UTF8LadenButtonClick();
    paneLoaded = suchForm->ZeilenAlsListeSortieren->isEnabled();
    suchForm->TntEdit2->setFocus();
    for (const char key : {'P', 'l', 'a', 'n'}) QTest::keyClick(suchForm->windowHandle(), key);
    // The run goes on inside this key press.
    watch.start();
    QTest::keyClick(suchForm->windowHandle(), Qt::Key_Return);
  });
  EXPECT_EQ(suchForm->showModalForSearch(), platform::mrOk);
  EXPECT_TRUE(paneLoaded);
  EXPECT_TRUE(actedDuringRun);
  EXPECT_EQ(suchForm->TntEdit2->text(), "Plan");
  EXPECT_EQ(suchForm->ResultList.size(), kDocuments);
  const QString last = lastPage(kDocuments);
  EXPECT_TRUE(last.contains(QString("wurde in %1 Dateien gefunden.").arg(kDocuments)))
      << last.left(2000).toStdString();
  EXPECT_FALSE(searchModuleState().SortedListShown);
}

INSTANTIATE_TEST_SUITE_P(
    SearchRun, InputsDuringTheRun,
    ::testing::Values(
        DuringTheRun{"EnterAgain", false,
                     [](TSuchForm& form) { QTest::keyClick(form.windowHandle(), Qt::Key_Return); }},
        DuringTheRun{"EnterInTheFieldAfterAPaint", true,
                     [](TSuchForm& form) {
                       QTest::mouseClick(form.TntEdit2, Qt::LeftButton);
                       QTest::keyClick(form.windowHandle(), Qt::Key_Return);
                     }},
        DuringTheRun{"ClickOnLokaleSucheAfterAPaint", true,
                     [](TSuchForm& form) { QTest::mouseClick(form.OKBtn, Qt::LeftButton); }},
        DuringTheRun{"TypingIntoTheFieldAfterAPaint", true,
                     [](TSuchForm& form) { QTest::keyClicks(form.TntEdit2, "x"); }},
        DuringTheRun{
            "ClickOnTextinhaltLaden", false,
            [](TSuchForm& form) { QTest::mouseClick(form.UTF8LadenButton, Qt::LeftButton); }},
        DuringTheRun{"ClickOnSortierteTextlisteLaden", false,
                     [](TSuchForm& form) {
                       QTest::mouseClick(form.ZeilenAlsListeSortieren, Qt::LeftButton);
                     }}),
    [](const ::testing::TestParamInfo<DuringTheRun>& info) { return info.param.name; });
