// The sorted-list panel of the search window with the main window's list run: a whole run on
// a database made from real PDFs (pdftotext) with the exact bytes of its list, the abort
// sequence with the timer and the captions, the pieces the run cuts, the skipped small
// document, the message without documents, and showing a finished list in the pane.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "app/SearchWindowHost.h"
#include "common/WriteToStream.h"
#include "engine/PhraseBuckets.h"
#include "engine/Utf8ByteText.h"
#include "main/MainForm.h"
#include "platform/classlib/Dialogs.h"
#include "search/SuchForm.h"
#include "tests/support/FakeMainWindow.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPdf.h"
#include "viewer/KvBinHex.h"

namespace {

const QString kAbortCaption =
    QStringLiteral("Abbruch durch Benutzer! Bitte Geduld! Ich höre gleich auf!");

QByteArray readBytes(const QString& hostPath) {
  QFile file(hostPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The settings window opens the panel this way.
void openPanel(TSuchForm& form) {
  mainModuleState().AbortRequested = false;
  for (QWidget* control : form.sortedListPanelControls()) control->show();
  form.Panel2->hide();
}

class SortedListPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    mainModuleState() = MainModuleState();
    searchModuleState() = SearchModuleState();
    ASSERT_TRUE(QDir().mkpath(base.hostPath("Datenbank/Temp")));
    ASSERT_TRUE(QDir().mkpath(base.hostPath("Quellen")));
    mainModuleState().BaseFolder = base.windowsPath();
    mainModuleState().CurrentDatabaseName = "Akten";
    CreatePhraseBuckets();
  }
  QString databaseFile(const QString& ending) const {
    return base.hostPath("Datenbank/Akten" + ending);
  }
  static void write(const QString& hostPath, const QByteArray& bytes) {
    QFile file(hostPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // The program's main window over the test's base folder (it registers itself as the main
  // window the search window asks).
  std::unique_ptr<TMainForm_QX_PDF> mainWindow() {
    StartEnvironment environment;
    environment.currentWindowsDirectory = base.windowsPath();
    auto window = std::make_unique<TMainForm_QX_PDF>(environment);
    mainModuleState().BaseFolder = base.windowsPath();
    return window;
  }
  QStringList captionsDuring(TSuchForm& form, const std::function<void()>& step) {
    QStringList captions;
    auto connection = QObject::connect(&form, &QWidget::windowTitleChanged,
                                       [&](const QString& title) { captions << title; });
    step();
    QObject::disconnect(connection);
    return captions;
  }

  testing_support::TempFolder base;
  platform::DialogScript dialogs;
};

// The database's document in the build's form: per PDF three blank lines, the marker line,
// the "=" line and the text pdftotext writes (UTF-8, -layout), its line breaks as CR LF.
QByteArray documentOf(const QStringList& windowsPaths, const QStringList& hostPaths) {
  QByteArray document;
  for (qsizetype i = 0; i < windowsPaths.size(); ++i) {
    QByteArray text = testing_support::pdfText(hostPaths[i]);
    EXPECT_FALSE(text.isEmpty()) << hostPaths[i].toStdString();
    text.replace("\r\n", "\n").replace("\n", "\r\n");
    const QString& path = windowsPaths[i];
    document += " \r\n \r\n \r\n#" + path.toUtf8() + "\r\n" + QByteArray(path.size() / 2, '=') +
                "\r\n" + text + "\r\n";
  }
  return document;
}

// A whole run: two PDFs converted by pdftotext, the UTF-8 list in "Nur Wörter" with its
// exact bytes, the panel's captions and the state after it.
TEST_F(SortedListPanel, WholeRunOnADatabaseOfRealPdfs) {
  const QStringList hostPdfs = {base.hostPath("Quellen/Gartenbuch.pdf"),
                                base.hostPath("Quellen/Obstbuch.pdf")};
  ASSERT_TRUE(testing_support::writeTestPdf(hostPdfs[0], {"Haus, Hof und Garten. Baum"}));
  ASSERT_TRUE(
      testing_support::writeTestPdf(hostPdfs[1], {QString::fromUtf8("Äpfel und Zitronen")}));
  const QStringList pdfs = {base.windowsPath("Quellen\\Gartenbuch.pdf"),
                            base.windowsPath("Quellen\\Obstbuch.pdf")};
  WriteToStream("PFAD_UND_ENDUNGEN= " + makeUtf8ByteText(base.windowsPath("Quellen")) +
                    " *.pdf    \r\n" + makeUtf8ByteText(pdfs[0]) + "\r\n" +
                    makeUtf8ByteText(pdfs[1]) + "\r\n",
                base.windowsPath("Datenbank\\Akten.dat"), 65001);
  write(databaseFile("_UTF8Dokument.txt"), documentOf(pdfs, hostPdfs));
  write(databaseFile("_Phrasen_Woerter_Utf8Liste.txt"), "earlier list\r\n");

  const auto mainForm = mainWindow();
  TSuchForm form;
  // The pane shows the document, and its list can be shown.
  form.UTF8LadenButtonClick();
  ASSERT_TRUE(form.ZeilenAlsListeSortieren->isEnabled());
  ASSERT_FALSE(form.ViewerMemo->toPlainText().isEmpty());
  openPanel(form);
  const QStringList captions =
      captionsDuring(form, [&] { form.SortierteListenErstellenButton->click(); });

  EXPECT_EQ(readBytes(databaseFile("_Phrasen_Woerter_Utf8Liste.txt")),
            QString::fromUtf8("Baum\r\nGarten.\r\nHaus\r\nHof\r\nund\r\nZitronen\r\nÄpfel\r\n#" +
                              pdfs[0].toUtf8() + "\r\n#" + pdfs[1].toUtf8() + "\r\n")
                .toUtf8());
  EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join("|").toStdString();
  ASSERT_GE(captions.size(), 4);
  EXPECT_EQ(captions.first(), "Sortierung von: \"Akten\" läuft.");
  EXPECT_EQ(captions[1], "UTF8 1 von 2 " + pdfs[0]);
  EXPECT_EQ(captions[2], "UTF8 2 von 2 " + pdfs[1]);
  EXPECT_EQ(captions.last(), "");
  EXPECT_EQ(form.Label4->text(), "Fertig");
  EXPECT_EQ(form.ProgressBar1->value(), 0);
  EXPECT_FALSE(form.ProgressBar1->isTextVisible()) << "a plain bar, no \"0%\"";
  EXPECT_EQ(form.ProgressBar1->palette().color(QPalette::Highlight), QColor(0, 255, 0));
  EXPECT_TRUE(form.Timer1->enabled());
  // The run released the shown document, and the list is shown after the next load only.
  EXPECT_TRUE(form.ViewerMemo->toPlainText().isEmpty());
  EXPECT_TRUE(form.Label8->text().isEmpty());
  EXPECT_FALSE(form.ZeilenAlsListeSortieren->isEnabled());
  EXPECT_FALSE(mainModuleState().SortedListsRunning);
  EXPECT_TRUE(form.SortierteListenErstellenButton->isEnabled());
  EXPECT_TRUE(form.UTF8LadenButton->isEnabled());
  EXPECT_FALSE(form.OKBtn->isEnabled()) << "left to the every-paint rule";
  EXPECT_TRUE(QDir(base.hostPath("Datenbank/Temp")).entryList(QDir::Files).isEmpty());
  // A tick without an abort changes nothing.
  form.Timer1Timer();
  EXPECT_TRUE(form.Bevel5->isVisible() || !form.isVisible());
  EXPECT_FALSE(form.Bevel5->isHidden());
  EXPECT_EQ(searchModuleState().SortTimerTicks, 1);
  form.UTF8LadenButtonClick();
  EXPECT_TRUE(form.ZeilenAlsListeSortieren->isEnabled());
  form.ZeilenAlsListeSortierenClick();
  EXPECT_TRUE(form.ViewerMemo->toPlainText().startsWith("Baum"))
      << form.ViewerMemo->toPlainText().toStdString();
}

// "Abbrechen / Schließen" while idle closes the panel at once; the abort stays set, so a run
// started before the next tick does nothing.
TEST_F(SortedListPanel, AbortWhileIdleClosesThePanel) {
  write(databaseFile("_UTF8Dokument.txt"), " \r\n \r\n \r\n#C:\\x.pdf\r\nWort\r\n");
  TSuchForm form;
  openPanel(form);
  form.UTF8LadenButton->setEnabled(false);
  const QStringList captions = captionsDuring(form, [&] { form.SortAbbrechenButton->click(); });
  EXPECT_EQ(captions, (QStringList{kAbortCaption, ""}));
  for (QWidget* control : form.sortedListPanelControls())
    EXPECT_TRUE(control->isHidden()) << control->objectName().toStdString();
  EXPECT_FALSE(form.Panel2->isHidden());
  EXPECT_TRUE(mainModuleState().AbortRequested);
  EXPECT_TRUE(form.UTF8LadenButton->isEnabled());
  EXPECT_EQ(form.Label4->text(), "Sortierte Liste von: ");

  openPanel(form);
  mainModuleState().AbortRequested = true;
  form.SortierteListenErstellenButtonClick();
  EXPECT_FALSE(form.Timer1->enabled());
  EXPECT_EQ(readBytes(databaseFile("_Phrasen_Woerter_Utf8Liste.txt")), "<missing>");
  EXPECT_TRUE(QDir(base.hostPath("Datenbank/Temp")).entryList(QDir::Files).isEmpty());
}

// An abort during a run: the caption tells the user to wait, the run writes nothing and
// ends, and the next tick of the timer closes the panel; the timer stops at its tenth tick.
TEST_F(SortedListPanel, AbortDuringARunEndsWithTheTimer) {
  QByteArray document;
  for (int i = 0; i < 2000; ++i) document += "Apfel Birne Zitrone Quitte Pflaume Kirsche\r\n";
  write(databaseFile("_UTF8Dokument.txt"), document);
  write(databaseFile("_Phrasen_Woerter_Utf8Liste.txt"), "earlier list\r\n");
  const auto mainForm = mainWindow();
  TSuchForm form;
  openPanel(form);
  // The click reaches the window while the run lets messages through.
  QMetaObject::invokeMethod(form.SortAbbrechenButton, &QPushButton::click, Qt::QueuedConnection);
  const QStringList captions =
      captionsDuring(form, [&] { form.SortierteListenErstellenButtonClick(); });
  ASSERT_TRUE(captions.contains(kAbortCaption)) << captions.join("|").toStdString();
  EXPECT_EQ(captions.last(), "");
  EXPECT_EQ(readBytes(databaseFile("_Phrasen_Woerter_Utf8Liste.txt")), "earlier list\r\n");
  EXPECT_FALSE(form.Bevel5->isHidden()) << "the panel stays until the timer closes it";
  EXPECT_TRUE(form.Timer1->enabled());

  const QStringList tick = captionsDuring(form, [&] { form.Timer1Timer(); });
  EXPECT_EQ(tick, (QStringList{kAbortCaption, ""}));
  EXPECT_TRUE(form.Bevel5->isHidden());
  EXPECT_FALSE(mainModuleState().SortedListsRunning);
  EXPECT_TRUE(mainModuleState().AbortRequested);
  for (int ticks = 2; ticks < 10; ++ticks) {
    form.Timer1Timer();
    EXPECT_TRUE(form.Timer1->enabled()) << ticks;
  }
  form.Timer1Timer();
  EXPECT_EQ(searchModuleState().SortTimerTicks, 10);
  EXPECT_FALSE(form.Timer1->enabled());
}

// The run as the panel drives it, with a main window that only records its pauses and a list
// builder that only records what it is handed.
struct RecordingMainWindow : testing_support::FakeMainWindow {
  void pauseFor(int) override { ++pauses; }
  void ErstelleNachtraeglichSortierteListen(const QString& documentPath) {
    calls << documentPath;
    QDir temp(QString(mainModuleState().BaseFolder.mid(2)).replace('\\', '/') + "Datenbank/Temp");
    for (const QFileInfo& piece : temp.entryInfoList(QDir::Files, QDir::Name)) {
      pieces << piece.fileName();
      sizes.push_back(piece.size());
    }
  }
  QStringList calls, pieces;
  std::vector<int64_t> sizes;
  int pauses = 0;
};

class SortedListPanelRun : public SortedListPanel {
 protected:
  void SetUp() override {
    SortedListPanel::SetUp();
    previous = searchWindowHost();
    recorder.install();
  }
  void TearDown() override { searchWindowHost() = previous; }
  // The form's run hands each document to the recorder instead of the list builder.
  void record(TSuchForm& form) {
    form.sortedListBuilder = [this](const QString& documentPath) {
      recorder.ErstelleNachtraeglichSortierteListen(documentPath);
    };
  }
  RecordingMainWindow recorder;
  SearchWindowHost previous;
};

// Only the UTF-8 document, 45,000,000 bytes: three pieces, then one run of the list builder.
TEST_F(SortedListPanelRun, CutsTheDocumentIntoPiecesOfTwentyMillionBytes) {
  QFile document(databaseFile("_UTF8Dokument.txt"));
  ASSERT_TRUE(document.open(QIODevice::WriteOnly));
  ASSERT_TRUE(document.resize(45000000));
  document.close();
  TSuchForm form;
  record(form);
  openPanel(form);
  form.SortierteListenErstellenButtonClick();
  EXPECT_EQ(recorder.calls, QStringList{base.windowsPath("Datenbank\\Akten_UTF8Dokument.txt")});
  EXPECT_EQ(recorder.pieces,
            (QStringList{"SplitDokument001.txt", "SplitDokument002.txt", "SplitDokument003.txt"}));
  EXPECT_EQ(recorder.sizes, (std::vector<int64_t>{20000000, 20000000, 5000000}));
  EXPECT_EQ(recorder.pauses, 1);
  EXPECT_EQ(form.Label4->text(), "Fertig");
}

// A document of 4 bytes is skipped: the run ends with "Fertig", no list, no builder run.
TEST_F(SortedListPanelRun, DocumentOfFourBytesIsSkipped) {
  write(databaseFile("_UTF8Dokument.txt"), "abcd");
  TSuchForm form;
  record(form);
  openPanel(form);
  const QStringList captions =
      captionsDuring(form, [&] { form.SortierteListenErstellenButtonClick(); });
  EXPECT_TRUE(recorder.calls.isEmpty());
  EXPECT_EQ(form.Label4->text(), "Fertig");
  EXPECT_EQ(captions, (QStringList{"Sortierung von: \"Akten\" läuft.", ""}));
  EXPECT_EQ(readBytes(databaseFile("_Phrasen_Woerter_Utf8Liste.txt")), "<missing>");
}

TEST_F(SortedListPanelRun, NoDocumentsGiveTheMessage) {
  TSuchForm form;
  record(form);
  openPanel(form);
  form.SortierteListenErstellenButtonClick();
  ASSERT_EQ(dialogs.shown().size(), 1);
  EXPECT_EQ(dialogs.shown()[0].text,
            "Für die Datenbank \"Akten\" existieren keine Dokumente, die sortiert werden könnten!");
  EXPECT_EQ(dialogs.shown()[0].kind, platform::DialogKind::Information);
  EXPECT_FALSE(form.Timer1->enabled());
  EXPECT_TRUE(recorder.calls.isEmpty());
}

// A piece that cannot be written ends the run with the error; the controls come back first.
TEST_F(SortedListPanelRun, AnErrorEndsTheRunWithTheControlsBack) {
  write(databaseFile("_UTF8Dokument.txt"), "genug Text hier\r\n");
  ASSERT_TRUE(QDir(base.hostPath("Datenbank/Temp")).removeRecursively());
  TSuchForm form;
  record(form);
  openPanel(form);
  form.SortierteListenErstellenButton->setEnabled(false);
  EXPECT_THROW(form.SortierteListenErstellenButtonClick(), platform::VclError);
  EXPECT_TRUE(form.SortierteListenErstellenButton->isEnabled());
  EXPECT_EQ(form.Label4->text(), "Fertig");
  EXPECT_EQ(form.windowTitle(), "");
}

// "Sortierte Textliste laden" after the UTF-8 document was loaded: the pane shows the list.
TEST_F(SortedListPanel, ShowsTheListOfTheKindLoadedLast) {
  write(databaseFile("_Phrasen_Woerter_Utf8Liste.txt"), "Apfel\r\nBirne\r\n");
  searchModuleState().LastLoadedKindUtf8 = true;
  TSuchForm form;
  form.LesezeichenBtn->show();
  form.TntEdit1->setText("");
  // Left by an in-document search step in the document shown before.
  form.MemoFirstMatchStart = 7;
  form.MemoHighlightStart = 9;
  form.ZeilenAlsListeSortierenClick();
  EXPECT_EQ(form.MemoFirstMatchStart, 0);
  EXPECT_EQ(form.MemoHighlightStart, 0);
  EXPECT_EQ(form.Label8->text(), "Sortierte UTF8-Liste von DB: \"Akten\"");
  EXPECT_EQ(searchModuleState().DocumentKindPrefix, "Sortierte UTF8-Liste von ");
  EXPECT_TRUE(form.LesezeichenBtn->isHidden());
  EXPECT_TRUE(searchModuleState().SortedListShown);
  EXPECT_EQ(form.Viewer->model().FileName(),
            base.windowsPath("Datenbank\\Akten_Phrasen_Woerter_Utf8Liste.txt"));
  EXPECT_EQ(form.Label2->x(), form.Label8->x() + form.Label8->width());
  EXPECT_FALSE(form.WeiterSuche->isEnabled()) << "the in-document field is empty";
}

}  // namespace
