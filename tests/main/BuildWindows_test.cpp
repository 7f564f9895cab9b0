// The new-database dialog and the build driver on the offscreen platform: the dialog's rules
// through its controls, and builds on a real NTFS drive (mkntfs image, ntfs-3g) with the real
// Koridex and pdftotext. Offscreen no window of another program is found, so the builder
// counts as done once its list is written.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDirIterator>
#include <QGuiApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include "common/WriteToStream.h"
#include "engine/DatabaseFiles.h"
#include "engine/PartJoin.h"
#include "main/BuildDriverLogic.h"
#include "main/BuildModuleState.h"
#include "main/NewDatabaseDialogLogic.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/MessageBoxes.h"
#include "platform/files/NameClaim.h"
#include "platform/files/WinFiles.h"
#include "platform/processes/Security.h"
#include "platform/text/CodePage.h"
#include "tests/support/BuildDriving.h"
#include "tests/support/MountedNtfsDrive.h"
#include "tests/support/ProgramTestFiles.h"
#include "tests/support/StateWait.h"

using namespace builddriver;
using namespace newdatabasedialog;

using namespace testing_support;

namespace {

class Dialog : public ::testing::Test {
 protected:
  void SetUp() override {
    newDatabaseDialogState() = NewDatabaseDialogState();
    windows.start();
  }
  ProgramWindows windows;
  platform::DialogScript boxes;
  platform::FolderBrowserScript folders;
  TempFolder elsewhere;
};

}  // namespace

TEST_F(Dialog, NameFieldDropsInvalidCharactersWithTheMessage) {
  QTest::keyClicks(windows.dialog->Edit1, "a:b");
  EXPECT_EQ(windows.dialog->Edit1->text(), "ab");
  EXPECT_EQ(boxes.texts(), QStringList{u"Sie haben ungültige Zeichen eingegeben!"_qs});
}

TEST_F(Dialog, FolderOnADriveWithoutNtfsIsRefusedAndTheBrowserKeepsItsRoot) {
  QDir(elsewhere.hostPath()).mkpath("Archiv");
  folders.answer(elsewhere.hostPath("Archiv"));
  windows.dialog->OrdnerwaehlenButtonClick();
  // The temp folder lies under C:, which is no NTFS drive here.
  EXPECT_EQ(windows.dialog->Edit2->text(), QString());
  ASSERT_FALSE(boxes.shown().isEmpty());
  EXPECT_EQ(boxes.shown().first().text, notNtfsMessage(u'C'));
  EXPECT_EQ(folders.shown().first().title, u"Ordner zum Scannen wählen"_qs);
  EXPECT_EQ(folders.shown().first().rootFolder, platform::folderBrowserRoot("desktop"));
  EXPECT_TRUE(newDatabaseDialogState().RebuildDriveFileList);
  // A cancelled browser changes nothing.
  newDatabaseDialogState().RebuildDriveFileList = false;
  windows.dialog->OrdnerwaehlenButtonClick();
  EXPECT_FALSE(newDatabaseDialogState().RebuildDriveFileList);
}

TEST_F(Dialog, RightClickOpensThePasteMenuAndPastingRootsTheBrowser) {
  const QPoint at(40, 10);
  QTest::mouseClick(windows.dialog->Edit2, Qt::RightButton, {}, at);
  QMenu* menu = windows.dialog->DateingabePopupMenu1;
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(menu->pos(), windows.dialog->Edit2->mapToGlobal(at) + QPoint(10, 10));
  menu->hide();

  QDir(elsewhere.hostPath()).mkpath("Ablage");
  QGuiApplication::clipboard()->setText(elsewhere.windowsPath("Ablage"));
  windows.dialog->PfadausZwischenablageeinfgen1->trigger();
  EXPECT_EQ(newDatabaseDialogState().LastBrowseFolder, elsewhere.windowsPath("Ablage"));
  ASSERT_EQ(folders.shown().size(), 1);
  EXPECT_EQ(folders.shown()[0].rootFolder, elsewhere.hostPath("Ablage"));

  QGuiApplication::clipboard()->clear();
  windows.dialog->PfadausZwischenablageeinfgen1->trigger();
  EXPECT_EQ(windows.dialog->Edit2->text(), QString());
  ASSERT_EQ(folders.shown().size(), 2);
  EXPECT_EQ(folders.shown()[1].rootFolder, platform::folderBrowserRoot("desktop"));
}

// A drive list exists: the notice window asks, Nein keeps it (picture shown), Ja builds anew.
TEST_F(Dialog, ListQuestionWithTheListsTimeAndBothAnswers) {
  writeHostFile(windows.databaseFile("Haupt_Dateinamen_Liste_Laufwerk_C.txt"), "C:\\a.pdf\r\n");
  QDir(elsewhere.hostPath()).mkpath("Daten");
  for (const bool yes : {false, true}) {
    folders.answer(elsewhere.hostPath("Daten"));
    QString question;
    onceShown(windows.hinweisForm.get(), [&] {
      question = windows.hinweisForm->Memo1->toPlainText();
      QTest::mouseClick(yes ? windows.hinweisForm->Button1 : windows.hinweisForm->Button2,
                        Qt::LeftButton);
    });
    windows.dialog->OrdnerwaehlenButtonClick();
    EXPECT_TRUE(question.contains("\"Haupt_Dateinamen_Liste_Laufwerk_C.txt\" ist schon vorhanden."))
        << question.toStdString();
    EXPECT_TRUE(
        question.contains("Sie wurde am: " + newDatabaseDialogState().ListTimeText + " erstellt."));
    EXPECT_FALSE(newDatabaseDialogState().ListTimeText.isEmpty());
    EXPECT_EQ(newDatabaseDialogState().RebuildDriveFileList, yes);
    EXPECT_EQ(windows.dialog->Image1->isVisibleTo(windows.dialog.get()), !yes);
  }
}

TEST_F(Dialog, OkChecksTheFieldsInOrderAndRefusesAnExistingName) {
  writeHostFile(windows.databaseFile("Akten.dat"), "PFAD_UND_ENDUNGEN= E:\\ *.pdf    \r\n");
  windows.mainForm->LiesNamenDatenbanken();
  QTimer::singleShot(0, [&] { QTest::mouseClick(windows.dialog->OKBtn, Qt::LeftButton); });
  EXPECT_EQ(platform::ShowModal(*windows.dialog), platform::mrCancel);
  EXPECT_EQ(boxes.texts(), (QStringList{u"Sie haben keinen Namen für die Datenbank angegeben"_qs,
                                        "Sie haben keinen Pfad angegeben",
                                        "Der angegebene Ordner existiert nicht"}));
  boxes.clear();
  windows.dialog->Edit1->setText("AKTEN");
  windows.dialog->Edit2->blockSignals(true);
  windows.dialog->Edit2->setText(elsewhere.windowsPath());
  windows.dialog->Edit2->blockSignals(false);
  QTimer::singleShot(0, [&] { QTest::mouseClick(windows.dialog->OKBtn, Qt::LeftButton); });
  EXPECT_EQ(platform::ShowModal(*windows.dialog), platform::mrCancel);
  EXPECT_EQ(boxes.texts(),
            QStringList{"Dieser Name existiert schon! Geben Sie einen anderen ein!"});
  windows.dialog->Edit1->setText("Neu");
  QTimer::singleShot(0, [&] { QTest::mouseClick(windows.dialog->OKBtn, Qt::LeftButton); });
  EXPECT_EQ(platform::ShowModal(*windows.dialog), platform::mrOk);
  EXPECT_EQ(mainModuleState().SelectedDatabaseName, "Neu");
}

TEST_F(Dialog, ReindexWithoutASelectedDatabaseShowsOneOfTwoMessages) {
  windows.mainForm->ErneutIndiziereBtnClick();
  writeHostFile(windows.databaseFile("Akten.dat"), "PFAD_UND_ENDUNGEN= E:\\ *.pdf    \r\n");
  windows.mainForm->LiesNamenDatenbanken();
  windows.mainForm->ListBox1->setCurrentRow(-1);
  windows.mainForm->ListBox1->clearSelection();
  windows.mainForm->ErneutIndiziereBtnClick();
  EXPECT_EQ(
      boxes.texts(),
      (QStringList{
          "Es existiert noch keine Datenbank! Betätigen Sie bitte den Schalter "
          "\"Neue Datenbank erstellen\".",
          u"Sie müssen zuerst eine Datenbank auswählen! Mit linker Maustaste anklicken!"_qs}));
  EXPECT_FALSE(mainModuleState().UpdateRunning);
}

namespace {

// A drive of a few files, a new database by the builder road, another by the existing list,
// a re-index, and a builder that never comes.
class Build : public ::testing::Test {
 protected:
  void SetUp() override {
    newDatabaseDialogState() = NewDatabaseDialogState();
    drive = std::make_unique<MountedNtfsDrive>(
        driveFolder.hostPath(), u'E', 32, [](const QString& root) {
          writePdf(root + u"/Akten/Prüfung.pdf"_qs, u"Größe und Gewicht"_qs);
          writePdf(root + "/Akten/Zweites.pdf", "Zweiter Text");
          writeHostFile(root + "/Akten/notiz.txt", "kein PDF");
        });
    ASSERT_TRUE(drive->ready()) << drive->error().toStdString();
    windows.start();
  }
  TempFolder driveFolder;
  std::unique_ptr<MountedNtfsDrive> drive;
  ProgramWindows windows;
  platform::DialogScript boxes;
  platform::FolderBrowserScript folders;
};

}  // namespace

TEST_F(Build, BuilderRoadExistingListReindexAndTimeLimit) {
  const QString list = windows.databaseFile("Haupt_Dateinamen_Liste_Laufwerk_E.txt");
  {
    // Builder road: Koridex lists the drive in a fraction of a second.
    DialogFiller filler(windows, folders, "Akten", drive->hostPath("Akten"), true);
    QTest::mouseClick(windows.mainForm->NeuErstellenBtn, Qt::LeftButton);
    ASSERT_TRUE(windows.finished(kStateWaitMs)) << windows.mainForm->Label1->text().toStdString();
    EXPECT_EQ(filler.questionsAnswered(), 0);
  }
  EXPECT_TRUE(QFile::exists(list));
  EXPECT_EQ(windows.mainForm->Label1->text(), "Fertig mit der Indizierung.");
  EXPECT_TRUE(QFile::exists(windows.databaseFile("Akten_UTF8Dokument.txt")));
  EXPECT_TRUE(QFile::exists(windows.databaseFile("Akten_Utf8_TitelPositionen.txt")));
  EXPECT_TRUE(QFile::exists(windows.databaseFile("Akten.log")));
  EXPECT_EQ(readHostFile(windows.databaseFile("Akten.dat")).split('\n').size(), 4);
  EXPECT_EQ(windows.mainForm->ListBox1->count(), 1);
  EXPECT_EQ(windows.mainForm->BitBtn2->text(), u"Schli&eßen"_qs);
  const QByteArray document = readHostFile(windows.databaseFile("Akten_UTF8Dokument.txt"));
  EXPECT_TRUE(document.contains(u"Größe und Gewicht"_qs.toUtf8()));

  {
    // The list exists: Nein keeps it, the builder is not started.
    const QDateTime listTime = QFileInfo(list).lastModified();
    windows.replaceKoridex("exit 3\n");  // would show as a time limit if started
    DialogFiller filler(windows, folders, "Zweite", drive->hostPath("Akten"), false);
    QTest::mouseClick(windows.mainForm->NeuErstellenBtn, Qt::LeftButton);
    ASSERT_TRUE(windows.finished(kStateWaitMs));
    EXPECT_EQ(filler.questionsAnswered(), 1);
    EXPECT_EQ(QFileInfo(list).lastModified(), listTime);
    EXPECT_EQ(readHostFile(windows.databaseFile("Zweite_UTF8Dokument.txt")), document);
    EXPECT_EQ(windows.mainForm->ListBox1->count(), 2);
  }
  {
    // Re-index of the selected database: the dialog comes filled, Nein to the question.
    windows.mainForm->ListBox1->setCurrentRow(0);
    const QString selected = windows.mainForm->ListBox1->currentItem()->text();
    QFile::remove(windows.databaseFile(selected + "_UTF8Dokument.txt"));
    DialogFiller filler(windows, folders, QString(), QString(), false);
    QTest::mouseClick(windows.mainForm->ErneutIndiziereBtn, Qt::LeftButton);
    ASSERT_TRUE(windows.finished(kStateWaitMs));
    EXPECT_EQ(filler.shownFields(),
              (QStringList{selected, drive->windowsPath("Akten"), "*.PDF    "}));
    EXPECT_EQ(filler.questionsAnswered(), 1);
    EXPECT_EQ(readHostFile(windows.databaseFile(selected + "_UTF8Dokument.txt")), document);
    EXPECT_FALSE(mainModuleState().ReindexMode);
    EXPECT_EQ(windows.mainForm->Label1->text(), "Fertig mit der Indizierung.");
  }
  {
    // Ja, but the builder never shows and writes nothing: after 120 polls the time limit.
    boxes.clear();
    DialogFiller filler(windows, folders, "Ohne", drive->hostPath("Akten"), true);
    QTest::mouseClick(windows.mainForm->NeuErstellenBtn, Qt::LeftButton);
    ASSERT_TRUE(windows.finished(2 * kStateWaitMs));
    EXPECT_EQ(windows.mainForm->Label1->text(), timeLimitStatusText());
    EXPECT_TRUE(boxes.texts().contains(timeLimitMessage()));
    EXPECT_FALSE(QFile::exists(windows.databaseFile("Ohne.dat")));
    EXPECT_FALSE(mainModuleState().BuildRunning);
    EXPECT_FALSE(mainModuleState().ReindexMode);
    EXPECT_TRUE(windows.mainForm->BitBtn2->isEnabled());
  }
}

// A folder field with the drive letter in lower case (pasted, or stored so by an earlier
// build) finds and writes the one list of the drive, and the build indexes the drive's files
// whatever case the list's paths carry.
struct LetterCaseCase {
  const char* name;
  const char* folderField;
  bool reindex;     // the re-index road (else: pasted, folder browser cancelled)
  bool listBefore;  // a list written under "E" exists (else Koridex writes it)
  int questions;    // list questions asked
};
class LetterCaseBuild : public Build, public ::testing::WithParamInterface<LetterCaseCase> {};
TEST_P(LetterCaseBuild, FindsAndWritesTheDrivesOneList) {
  const LetterCaseCase& row = GetParam();
  const QString upperList = windows.databaseFile("Haupt_Dateinamen_Liste_Laufwerk_E.txt");
  const QString lowerList = windows.databaseFile("Haupt_Dateinamen_Liste_Laufwerk_e.txt");
  if (row.listBefore)
    writeHostFile(upperList,
                  "E:\\Akten\\Pr\xC3\xBC"
                  "fung.pdf\r\n\" Zweites.pdf\r\n\" notiz.txt\r\n");
  std::unique_ptr<DialogFiller> filler;
  if (row.reindex) {
    writeHostFile(windows.databaseFile("Akten.dat"),
                  QByteArray("PFAD_UND_ENDUNGEN= ") + row.folderField + " *.pdf    \r\n");
    windows.mainForm->LiesNamenDatenbanken();
    windows.mainForm->ListBox1->setCurrentRow(0);
    filler = std::make_unique<DialogFiller>(windows, folders, QString(), QString(), false);
    QTest::mouseClick(windows.mainForm->ErneutIndiziereBtn, Qt::LeftButton);
  } else {
    onceShown(windows.dialog.get(), [&] {
      typeText(windows.dialog->Edit1, "Akten");
      QGuiApplication::clipboard()->setText(row.folderField);
      windows.dialog->PfadausZwischenablageeinfgen1->trigger();  // the browser is cancelled
      QTest::mouseClick(windows.dialog->OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(windows.mainForm->NeuErstellenBtn, Qt::LeftButton);
  }
  ASSERT_TRUE(windows.finished(kStateWaitMs)) << windows.mainForm->Label1->text().toStdString();
  EXPECT_EQ(windows.mainForm->Label1->text().toStdString(), "Fertig mit der Indizierung.");
  EXPECT_EQ(filler ? filler->questionsAnswered() : 0, row.questions);
  EXPECT_TRUE(QFile::exists(upperList));
  EXPECT_FALSE(QFile::exists(lowerList));
  const QList<QByteArray> info = readHostFile(windows.databaseFile("Akten.dat")).split('\n');
  ASSERT_EQ(info.size(), 4);  // the header, two PDFs and the end of the last line
  EXPECT_EQ(info[0], QByteArray("PFAD_UND_ENDUNGEN= ") + row.folderField + " *.pdf    \r");
  const QByteArray document = readHostFile(windows.databaseFile("Akten_UTF8Dokument.txt"));
  EXPECT_TRUE(document.contains(u"Größe und Gewicht"_qs.toUtf8()));
  EXPECT_TRUE(document.contains("Zweiter Text"));
}
INSTANTIATE_TEST_SUITE_P(
    Table, LetterCaseBuild,
    ::testing::Values(LetterCaseCase{"PastedLowerFolderReadsTheList", "e:\\Akten", false, true, 0},
                      LetterCaseCase{"PastedUpperFolderReadsTheList", "E:\\Akten", false, true, 0},
                      LetterCaseCase{"ReindexOfALowerRootAsks", "e:\\", true, true, 1},
                      LetterCaseCase{"ReindexWithoutAListLetsKoridexWriteIt", "e:\\Akten", true,
                                     false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Control mode: the question and the selection concern the control folder's list.
TEST_F(Build, ControlModeReadsTheControlFoldersList) {
  TempFolder control;
  QDir(control.hostPath()).mkpath("Datenbank");
  writeHostFile(control.hostPath("Datenbank/Haupt_Dateinamen_Liste_Laufwerk_E.txt"),
                "E:\\Akten\\Pr\xC3\xBC"
                "fung.pdf\r\n\" notiz.txt\r\n");
  mainModuleState().ControlMode = true;
  mainModuleState().ControlFolder = control.windowsPath();
  DialogFiller filler(windows, folders, "Kontrolle", drive->hostPath("Akten"), false);
  QTest::mouseClick(windows.mainForm->NeuErstellenBtn, Qt::LeftButton);
  ASSERT_TRUE(windows.finished(kStateWaitMs));
  EXPECT_EQ(filler.questionsAnswered(), 1);
  EXPECT_EQ(readHostFile(windows.databaseFile("Kontrolle.dat")),
            QByteArray("PFAD_UND_ENDUNGEN= E:\\Akten *.pdf    \r\n"
                       "E:\\Akten\\Pr\xC3\x83\xC2\xBC"
                       "fung.pdf\r\n"));
  EXPECT_FALSE(QFile::exists(windows.databaseFile("Haupt_Dateinamen_Liste_Laufwerk_E.txt")));
}

// Without any drive list (the field filled without the folder choice, so no builder is asked
// for), nothing of any database is written and the status says why.
TEST_F(Build, NoDriveListWritesNothing) {
  writeHostFile(windows.databaseFile("Alt.dat"), "PFAD_UND_ENDUNGEN= E:\\ *.pdf    \r\n");
  writeHostFile(windows.databaseFile("Alt.log"), "alt");
  windows.mainForm->LiesNamenDatenbanken();
  onceShown(windows.dialog.get(), [&] {
    typeText(windows.dialog->Edit1, "Leer");
    windows.dialog->Edit2->setText(drive->windowsPath("Akten"));
    QTest::mouseClick(windows.dialog->OKBtn, Qt::LeftButton);
  });
  QTest::mouseClick(windows.mainForm->NeuErstellenBtn, Qt::LeftButton);
  ASSERT_TRUE(windows.finished(kStateWaitMs));
  EXPECT_EQ(windows.mainForm->Label1->text(),
            "Keine Hauptdatei-Liste von Laufwerk E: gefunden. Es wurde nichts indiziert.");
  EXPECT_FALSE(QFile::exists(windows.databaseFile("Leer.dat")));
  EXPECT_FALSE(QFile::exists(windows.databaseFile("Leer.log")));
  EXPECT_FALSE(QFile::exists(windows.databaseFile("Leer_Utf8_TitelPositionen.txt")));
  EXPECT_FALSE(QFile::exists(windows.databaseFile("Alt_Utf8_TitelPositionen.txt")));
  EXPECT_EQ(readHostFile(windows.databaseFile("Alt.log")), QByteArray("alt"));
  EXPECT_FALSE(mainModuleState().BuildRunning);
  // The close button closes again: it no longer reads as the abort of a build.
  EXPECT_EQ(windows.mainForm->BitBtn2->text(), u"Schli&eßen"_qs);
  EXPECT_TRUE(windows.mainForm->BitBtn2->isEnabled());
}

// A file of the database that cannot be written: the standard error box, the older files stay,
// and the window is idle again.
TEST_F(Build, FileThatCannotBeWrittenShowsTheErrorAndLeavesTheWindowIdle) {
  writeHostFile(windows.databaseFile("Haupt_Dateinamen_Liste_Laufwerk_E.txt"),
                "E:\\Akten\\Zweites.pdf\r\n");
  QDir().mkpath(windows.databaseFile("Neu_UTF8Dokument.txt"));  // a folder in the way
  DialogFiller filler(windows, folders, "Neu", drive->hostPath("Akten"), false);
  QTest::mouseClick(windows.mainForm->NeuErstellenBtn, Qt::LeftButton);
  ASSERT_TRUE(windows.finished(kStateWaitMs));
  EXPECT_TRUE(boxes.texts().contains(
      "Datei " + windows.program.windowsPath("Datenbank\\Neu_UTF8Dokument.txt") +
      " kann nicht erstellt werden"))
      << boxes.texts().join(" | ").toStdString();
  EXPECT_TRUE(QFileInfo(windows.databaseFile("Neu_UTF8Dokument.txt")).isDir());
  for (QPushButton* button : {windows.mainForm->SuchenBtn, windows.mainForm->NeuErstellenBtn,
                              windows.mainForm->ErneutIndiziereBtn, windows.mainForm->BitBtn2})
    EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(windows.mainForm->BitBtn2->text(), u"Schli&eßen"_qs);
  EXPECT_FALSE(windows.mainForm->checkDefenderTimer->enabled());
  EXPECT_FALSE(mainModuleState().BuildRunning);
}

namespace {

// Everything in the program's temp folder, sub-folders included.
QStringList tempEntries(const ProgramWindows& windows) {
  QStringList found;
  QDirIterator it(windows.program.hostPath("Datenbank/Temp"),
                  QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) found.append(it.next());
  return found;
}

// A stand-in for the program folder's pdftotext.
void pdftotextStandIn(ProgramWindows& windows, const QByteArray& script) {
  const QString program = windows.program.hostPath("pdftotext");
  QFile::remove(program);
  writeHostFile(program, "#!/bin/sh\n" + script);
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// pdftotext taking its time, so that runs are still going ahead of the walk.
void slowPdftotext(ProgramWindows& windows) {
  pdftotextStandIn(windows, "sleep 0.4\nexec /usr/bin/pdftotext \"$@\"\n");
}

// A new database over the folder whose build the close button aborts as soon as `when` holds:
// true when the click came and the build then ended with the status of an abort.
bool abortedBuild(ProgramWindows& windows, platform::FolderBrowserScript& folders,
                  const QString& folder, const std::function<bool()>& when) {
  bool aborted = false;
  auto check = [&] {
    if (aborted || !when()) return;
    aborted = true;
    QTimer::singleShot(0, [&] { QTest::mouseClick(windows.mainForm->BitBtn2, Qt::LeftButton); });
  };
  // Asked at every change of the caption too: on a loaded machine the walk may show all its
  // captions between two ticks of the watch.
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, check);
  QObject::connect(&*windows.mainForm, &QWidget::windowTitleChanged, &watch, check);
  watch.start();
  DialogFiller filler(windows, folders, "Akten", folder, true);
  QTest::mouseClick(windows.mainForm->NeuErstellenBtn, Qt::LeftButton);
  const bool finished = windows.finished(kStateWaitMs);
  EXPECT_TRUE(finished);
  EXPECT_TRUE(aborted);
  EXPECT_EQ(windows.mainForm->Label1->text(), "Fertig mit der abgebrochenen Indizierung.");
  return finished && aborted;
}

}  // namespace

// A second instance empties the shared temp folder over and over (each of its searches does)
// while this one converts: every text still reaches the document file.
TEST_F(Build, AnotherInstanceEmptyingTempLosesNoText) {
  for (int i = 0; i < 12; ++i)
    writePdf(drive->hostPath(QString("Akten/Teil%1.pdf").arg(i)), QString("Text Nummer %1").arg(i));
  QTimer other;
  other.setInterval(1);
  QObject::connect(&other, &QTimer::timeout, [&] {
    platform::DeleteFilesByMask(
        platform::wideToAnsi(windows.program.windowsPath("Datenbank\\Temp\\*.*")));
  });
  other.start();
  DialogFiller filler(windows, folders, "Akten", drive->hostPath("Akten"), true);
  QTest::mouseClick(windows.mainForm->NeuErstellenBtn, Qt::LeftButton);
  ASSERT_TRUE(windows.finished(kStateWaitMs));
  other.stop();
  const QByteArray document = readHostFile(windows.databaseFile("Akten_UTF8Dokument.txt"));
  for (int i = 0; i < 12; ++i)
    EXPECT_TRUE(document.contains("Text Nummer " + QByteArray::number(i))) << i;
  EXPECT_TRUE(document.contains(u"Größe und Gewicht"_qs.toUtf8()));
  EXPECT_EQ(buildModuleState().Conversion.DocumentCount, 14);
  EXPECT_EQ(tempEntries(windows), QStringList());
}

// While another instance builds a database, a build of the same name is refused at its start
// with a box that names it, and nothing of that database is touched; the claim goes with the
// build, so the name is free again once a build ends, whatever it was.
TEST_F(Build, ASecondBuildOfADatabaseBeingBuiltIsRefused) {
  {
    // Another instance's build holds the name (the claim is the same as across processes).
    platform::NameClaim running(windows.program.windowsPath("Datenbank\\"), "Gleich");
    ASSERT_EQ(running.state(), platform::NameClaim::State::Claimed);
    DialogFiller filler(windows, folders, "Gleich", drive->hostPath("Akten"), true);
    QTest::mouseClick(windows.mainForm->NeuErstellenBtn, Qt::LeftButton);
    ASSERT_TRUE(windows.finished(kStateWaitMs));
    EXPECT_EQ(boxes.texts(), QStringList{databaseBuildRunningMessage("Gleich")});
    EXPECT_FALSE(QFile::exists(windows.databaseFile("Gleich.dat")));
    EXPECT_FALSE(QFile::exists(windows.databaseFile("Haupt_Dateinamen_Liste_Laufwerk_E.txt")));
    EXPECT_TRUE(windows.mainForm->NeuErstellenBtn->isEnabled());
  }
  DialogFiller filler(windows, folders, "Gleich", drive->hostPath("Akten"), true);
  QTest::mouseClick(windows.mainForm->NeuErstellenBtn, Qt::LeftButton);
  ASSERT_TRUE(windows.finished(kStateWaitMs));
  EXPECT_EQ(windows.mainForm->Label1->text(), "Fertig mit der Indizierung.");
  EXPECT_TRUE(QFile::exists(windows.databaseFile("Gleich_UTF8Dokument.txt")));
  // The build gave its claim up at its end: another claim of the name holds now.
  platform::NameClaim after(windows.program.windowsPath("Datenbank\\"), "Gleich");
  EXPECT_EQ(after.state(), platform::NameClaim::State::Claimed);
  EXPECT_EQ(boxes.texts(), QStringList{databaseBuildRunningMessage("Gleich")});
}

// Another instance has built "Gleich" since this window read its list: a new database of the
// name (in any letter case) is refused as taken, its files stay as they are, and the list
// shows it now.
TEST_F(Build, ANewDatabaseOfANameBuiltSinceTheListWasReadIsRefused) {
  const QList<std::pair<QString, QByteArray>> built{
      {"Gleich.dat", "PFAD_UND_ENDUNGEN= E:\\Anderes *.pdf    \r\nE:\\Anderes\\a.pdf\r\n"},
      {"Gleich_UTF8Dokument.txt", " \r\n \r\n \r\n#E:\\Anderes\\a.pdf\r\n=========\r\nText\r\n"}};
  for (const auto& [name, bytes] : built)
    ASSERT_TRUE(writeHostFile(windows.databaseFile(name), bytes));
  ASSERT_EQ(windows.mainForm->ListBox1->count(), 0);
  DialogFiller filler(windows, folders, "gleich", drive->hostPath("Akten"), true);
  QTest::mouseClick(windows.mainForm->NeuErstellenBtn, Qt::LeftButton);
  ASSERT_TRUE(windows.finished(kStateWaitMs));
  EXPECT_EQ(boxes.texts(), QStringList{nameTakenMessage()});
  for (const auto& [file, bytes] : built)
    EXPECT_EQ(readHostFile(windows.databaseFile(file)), bytes) << file.toStdString();
  EXPECT_FALSE(QFile::exists(windows.databaseFile("gleich.dat")));
  EXPECT_FALSE(QFile::exists(windows.databaseFile("Haupt_Dateinamen_Liste_Laufwerk_E.txt")));
  ASSERT_EQ(windows.mainForm->ListBox1->count(), 1);
  EXPECT_EQ(windows.mainForm->ListBox1->item(0)->text(), "Gleich");
  EXPECT_TRUE(windows.mainForm->NeuErstellenBtn->isEnabled());
}

// The close button aborts the build: the final status tells of the abort, and no pdftotext
// started ahead writes into the temp folder afterwards.
TEST_F(Build, AbortEndsWithItsStatusAndNothingIsWrittenAfterwards) {
  for (int i = 0; i < 10; ++i)
    writePdf(drive->hostPath(QString("Akten/Teil%1.pdf").arg(i)), QString("Text %1").arg(i));
  slowPdftotext(windows);
  ASSERT_TRUE(abortedBuild(windows, folders, drive->hostPath("Akten"),
                           [&] { return windows.mainForm->caption().contains("UTF8-Datei:"); }));
  EXPECT_LT(buildModuleState().Conversion.DocumentCount, 12);
  EXPECT_EQ(tempEntries(windows), QStringList());
  // Once every conversion started ahead has ended, none has written into the temp folder.
  EXPECT_TRUE(waitFor([&] { return noProcessUses(windows.program.hostPath()); }, kStateWaitMs));
  EXPECT_EQ(tempEntries(windows), QStringList());
}

// "Abbruch" while a long conversion runs ends the build at once: the run stops, its partial
// text goes, and the document counts as not reached.
TEST_F(Build, AbortDuringALongConversionEndsTheBuildAtOnce) {
  pdftotextStandIn(windows, "printf 'halb\\n' > \"$5\"\nexec sleep 120\n");
  // Pressed once the run's partial text stands in the build's folder.
  ASSERT_TRUE(abortedBuild(windows, folders, drive->hostPath("Akten"), [&] {
    return !tempEntries(windows).filter(QRegularExpression("/[0-9]+\\.txt$")).isEmpty();
  }));
  EXPECT_EQ(buildModuleState().Conversion.DocumentCount, 0);
  EXPECT_FALSE(readHostFile(windows.databaseFile("Akten_UTF8Dokument.txt")).contains("halb"));
  EXPECT_EQ(tempEntries(windows), QStringList());
}

// The disk fills up during a build (the database folder on a small file system of its own):
// the box of a full disk, the final status, the build's passing files gone at once, and no half
// database; the older database stays as it was.
TEST_F(Build, FullDiskEndsTheBuildWithoutAHalfDatabase) {
  const QString database = windows.program.hostPath("Datenbank");
  ASSERT_EQ(QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=16m", "tmpfs", database}), 0);
  struct Unmount {
    QString path;
    ~Unmount() { QProcess::execute("umount", {"-l", path}); }
  } unmount{database};
  QDir().mkpath(database + "/Temp");
  QDir().mkpath(database + "/Suchwoerterlisten");
  writeHostFile(database + "/Alt.dat", "PFAD_UND_ENDUNGEN= E:\\Alt *.pdf    \r\n");
  writeHostFile(database + "/Alt_UTF8Dokument.txt", "alter Text");
  // More than 2,000,000 characters: its part is the write that finds the disk full, while the
  // texts converted ahead lie in the temp folder.
  QStringList lines;
  for (int i = 0; i < 23000; ++i)
    lines.append(QString::number(i) + u" Prüfbericht über die Brücke, Abschnitt mit Maßangaben"_qs);
  writePdf(drive->hostPath("Akten/Anlage.pdf"), lines.join(u'\n'));
  writeHostFile(database + "/Haupt_Dateinamen_Liste_Laufwerk_E.txt",
                "E:\\Akten\\Anlage.pdf\r\nE:\\Akten\\Pr\xC3\xBC"
                "fung.pdf\r\nE:\\Akten\\Zweites.pdf\r\n");
  // Another program fills the disk once the first text has been read.
  bool filled = false;
  QTimer fill;
  fill.setInterval(5);
  QObject::connect(&fill, &QTimer::timeout, [&] {
    if (filled || !windows.mainForm->caption().contains("UTF8-Datei:")) return;
    filled = true;
    QFile filler(database + "/Fueller");
    filler.open(QIODevice::WriteOnly);
    const QByteArray block(65536, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
  });
  fill.start();
  DialogFiller filler(windows, folders, "Neu", drive->hostPath("Akten"), false);
  QTest::mouseClick(windows.mainForm->NeuErstellenBtn, Qt::LeftButton);
  ASSERT_TRUE(windows.finished(kStateWaitMs));
  ASSERT_TRUE(filled) << windows.mainForm->Label1->text().toStdString() << " | "
                      << boxes.texts().join(" | ").toStdString();
  // The box of a full disk, not the file's error: the user learns what to do about it.
  EXPECT_EQ(boxes.texts(), QStringList{builddriver::diskFullMessage()})
      << boxes.texts().join(" | ").toStdString();
  EXPECT_EQ(windows.mainForm->Label1->text(), "Fertig mit der abgebrochenen Indizierung.");
  EXPECT_EQ(tempEntries(windows), QStringList());
  for (const char* file :
       {"Neu.dat", "Neu_UTF8Dokument.txt", "Neu_Utf8_TitelPositionen.txt", "Neu.log"})
    EXPECT_FALSE(QFile::exists(database + "/" + file)) << file;
  EXPECT_EQ(readHostFile(database + "/Alt.dat"),
            QByteArray("PFAD_UND_ENDUNGEN= E:\\Alt *.pdf    \r\n"));
  EXPECT_EQ(readHostFile(database + "/Alt_UTF8Dokument.txt"), QByteArray("alter Text"));
  for (QPushButton* button : {windows.mainForm->SuchenBtn, windows.mainForm->NeuErstellenBtn,
                              windows.mainForm->ErneutIndiziereBtn, windows.mainForm->BitBtn2})
    EXPECT_TRUE(button->isEnabled());
}

namespace {

// The longest name the dialog takes: its longest file, the history of searches without a
// document, holds 255 bytes on the disk (ten umlauts of two bytes each and 200 letters).
QString longestAcceptedName() {
  return QString(10, u'ä') + QString(200, u'a');
}

}  // namespace

// The longest accepted name builds, and every other file named after it can be made too; one
// letter more is refused with the message and nothing is built.
TEST_F(Build, TheLongestAcceptedNameBuildsAndEveryFileOfItCanBeMade) {
  writeHostFile(windows.databaseFile("Haupt_Dateinamen_Liste_Laufwerk_E.txt"),
                "E:\\Akten\\Zweites.pdf\r\n");
  const QString tooLong = longestAcceptedName() + u'a';
  {
    DialogFiller filler(windows, folders, tooLong, drive->hostPath("Akten"), false);
    QTest::mouseClick(windows.mainForm->NeuErstellenBtn, Qt::LeftButton);
    ASSERT_TRUE(windows.finished(kStateWaitMs));
  }
  EXPECT_EQ(boxes.texts(), QStringList{nameTooLongMessage()});
  EXPECT_FALSE(QFile::exists(windows.databaseFile(tooLong + ".dat")));
  boxes.clear();

  const QString name = longestAcceptedName();
  {
    DialogFiller filler(windows, folders, name, drive->hostPath("Akten"), false);
    QTest::mouseClick(windows.mainForm->NeuErstellenBtn, Qt::LeftButton);
    ASSERT_TRUE(windows.finished(kStateWaitMs));
  }
  EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();
  for (const char* ending : {".dat", ".log", "_UTF8Dokument.txt", "_Utf8_TitelPositionen.txt"})
    EXPECT_TRUE(QFile::exists(windows.databaseFile(name + ending))) << ending;
  // The files the build did not make (the lists, the histories, the parts), each written by the
  // program's own writer where the program writes it; the build's own ones stay as they are
  // (the viewer holds the document open).
  const QString base = windows.program.windowsPath();
  const databasefiles::DatabaseFiles files(base, name);
  QStringList made = files.all();
  made << files.documentPartFile(1) << files.documentPartFile(partjoin::LargestDocumentPartNumber);
  for (const QString& file : made) {
    if (platform::FileExists(file)) continue;
    EXPECT_NO_THROW(WriteToStream(QStringLiteral("x"), file, 65001)) << file.toStdString();
    EXPECT_TRUE(platform::FileExists(file)) << file.toStdString();
  }
}
