// OKBtnClick with the real windows on the offscreen platform: refusal, no hit, cancel, the
// clipboard copy and a temp folder that cannot be written.
#include <gtest/gtest.h>

#include <QSignalBlocker>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "app/Settings.h"
#include "common/Utf8ByteText.h"
#include "common/WriteToStream.h"
#include "main/MainForm.h"
#include "platform/ClassLib.h"
#include "platform/Dialogs.h"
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
    mainForm.reset();
  }
  QString page(int n = 1) const {
    return QString::fromUtf8(
        readFile(base.hostPath(n == 1 ? QString("Datenbank/Temp/QX_Ergebnis.htm")
                                      : QString("Datenbank/Temp/QX_Ergebnis%1.htm").arg(n))));
  }
  bool inputsEnabled() const {
    return suchForm->OKBtn->isEnabled() && suchForm->TntEdit2->isEnabled() &&
           suchForm->GrossKleinBeachten->isEnabled() &&
           suchForm->NurGanzeWoerterCheckBox->isEnabled() &&
           suchForm->SuchImInternetBtn->isEnabled();
  }

  testing_support::TempFolder base;
  platform::DialogScript dialogs;
  std::unique_ptr<TMainForm_QX_PDF> mainForm;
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
  EXPECT_EQ(searchModuleState().ResultList.size(), 1);
  EXPECT_FALSE(searchModuleState().NoSearchResult);
  EXPECT_FALSE(searchModuleState().SearchRunning);
  EXPECT_FALSE(searchModuleState().SearchModeActive);
  EXPECT_EQ(mainModuleState().ResultPageNumber, 0);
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
  QTimer::singleShot(0, [] { searchModuleState().SearchCancelled = true; });
  suchForm->OKBtnClick();
  EXPECT_TRUE(page().isEmpty());
  EXPECT_EQ(mainModuleState().ResultPageNumber, 1);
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
