// "&Suchen" of the main window with the real search window on the offscreen platform: the
// refusals, the hand-over in control mode, the in-document field, the history list and files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/DesignControls.h"
#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "app/Settings.h"
#include "main/Einstellform.h"
#include "main/HinweisForm.h"
#include "main/MainForm.h"
#include "main/OKBottomDlg.h"
#include "platform/classlib/ControlLists.h"
#include "platform/classlib/Dialogs.h"
#include "search/SuchForm.h"
#include "tests/support/HostFileWriting.h"
#include "tests/support/StartWindows.h"
#include "tests/support/TempFolder.h"

namespace {

using testing_support::writeBytes;

// An unreadable or missing file gives an empty array, so it never equals the non-empty expected
// file.
QByteArray readBytes(const QString& hostPath) {
  QFile file(hostPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The expected bytes of a history file: the FF FE byte order mark, then the lines joined with CRLF
// as UTF-16 code units, two bytes per QChar in host byte order.
QByteArray utf16File(const QStringList& lines) {
  const QString text = platform::linesWithCrLf(lines);
  return QByteArray("\xFF\xFE") +
         QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// The search window is started modally by "&Suchen", so each test acts in it from a zero timer.
class SearchLaunch : public ::testing::Test, public testing_support::StartWindows {
 protected:
  void SetUp() override {
    // Removes the settings file named by VARNIK_REGISTRY and resets both module states, so nothing
    // of an earlier test reaches this one.
    QFile::remove(qEnvironmentVariable("VARNIK_REGISTRY"));
    mainModuleState() = MainModuleState();
    searchModuleState() = SearchModuleState();
    environment.currentWindowsDirectory = base.windowsPath();
    environment.programWindowsPath = program.windowsPath("VARNIK_PDF");
    // The history files and the search's temporary files go into these two folders.
    QDir().mkpath(base.hostPath("Datenbank/Suchwoerterlisten"));
    QDir().mkpath(base.hostPath("Datenbank/Temp"));
  }
  void TearDown() override { destroyWindows(); }
  void addDatabase(const QString& name) {
    // One settings line is enough for the main window to list the database by name.
    writeBytes(base.hostPath("Datenbank/" + name + ".dat"),
               "PFAD_UND_ENDUNGEN= C:\\Akten\\ *.pdf    \r\n");
  }
  void start() {
    // Preselects the first database, so tests with at least one .dat start with a selection.
    writeSetting("Ausgewaehlte_Datenbank", "0");
    makeWindows(environment);
    mainForm->FormPaint();
  }
  // Runs "&Suchen"; while the search window is shown, `inside` acts in it.
  void search(const std::function<void()>& inside) {
    // The timer belongs to the search window and fires once the window's modal loop runs. A failed
    // ASSERT only leaves the lambda; the close afterwards still lets the click return.
    QTimer::singleShot(0, suchForm.get(), [this, inside] {
      ASSERT_TRUE(suchForm->isVisible());
      inside();
      if (suchForm->isVisible()) suchForm->close();
    });
    mainForm->SuchenBtn->click();
    // After every launch, however it ended, no search is left pending.
    EXPECT_FALSE(mainModuleState().SearchPending);
  }
  // "Lokale Suche" for the text; the database holds no document, so the outcome the history
  // rules see is set afterwards as a search with that outcome leaves it.
  void searchFor(const QString& text) {
    search([this, text] {
      suchForm->TntEdit2->setText(text);
      suchForm->OKBtn->click();
      // Applied after the OK click, in place of what a real search over documents would leave.
      searchModuleState() = outcome(std::move(searchModuleState()));
    });
  }
  // By default a search that found something.
  std::function<SearchModuleState(SearchModuleState)> outcome = [](SearchModuleState state) {
    state.NoSearchResult = false;
    return state;
  };
  QString historyFile(const QString& name, const char* kind) const {
    // E.g. "Akten" and "Utf8" give "Datenbank/Suchwoerterlisten/Akten_Utf8_Suchwoerterliste.txt".
    return base.hostPath("Datenbank/Suchwoerterlisten/" + name + "_" + kind +
                         "_Suchwoerterliste.txt");
  }
  QStringList historyList() const {
    QStringList items;
    for (int i = 0; i < suchForm->TntListBox2->count(); ++i)
      items << suchForm->TntListBox2->item(i)->text();
    return items;
  }

  testing_support::TempFolder base;
  testing_support::TempFolder program;
  StartEnvironment environment;
  platform::DialogScript dialogs;
};

TEST_F(SearchLaunch, NoDatabaseAtAll) {
  start();
  mainForm->SuchenBtn->click();
  EXPECT_EQ(dialogs.texts(), QStringList({"Es existiert noch keine Datenbank! "}));
  EXPECT_FALSE(mainModuleState().SearchPending);
  // The search window is never shown without a database.
  EXPECT_FALSE(suchForm->isVisible());
}

TEST_F(SearchLaunch, NoDatabaseSelected) {
  addDatabase("Akten");
  start();
  mainForm->ListBox1->clearSelection();
  // Clearing the selection alone is not enough: the current item is dropped too, so no database
  // counts as marked.
  mainForm->ListBox1->setCurrentItem(nullptr);
  mainForm->SuchenBtn->click();
  EXPECT_EQ(dialogs.texts(),
            QStringList({"Markieren Sie eine Datenbank und betätigen Sie dann nochmal den "
                         "Suchen Schalter!"}));
  EXPECT_FALSE(mainModuleState().SearchPending);
}

TEST_F(SearchLaunch, SearchesGoOnTopOfTheHistoryAndIntoTheFile) {
  addDatabase("Akten");
  start();
  searchFor("Haus");
  EXPECT_EQ(mainModuleState().CurrentDatabaseName, "Akten");
  EXPECT_EQ(mainForm->Label1->text(), "Fertig mit der Suche.");
  // The patience timer is stopped once the search is over.
  EXPECT_FALSE(mainForm->GedultTimer->enabled());
  searchFor("Boot");
  searchFor("Haus");
  searchFor("haus");
  // Haus gives [Haus]; Boot gives [Boot, Haus]; Haus again moves up without a duplicate: [Haus,
  // Boot]; "haus" differs in case and is added: [haus, Haus, Boot].
  EXPECT_EQ(historyList(), QStringList({"haus", "Haus", "Boot"}));
  // No document shown and the flags of the last search clear: the file without document.
  EXPECT_EQ(readBytes(historyFile("Akten", "Gesamt_OhneDB")), utf16File({"haus", "Haus", "Boot"}));
  // Only the file without document is written; none of the three document kinds.
  for (const char* kind : {"Ansi", "Utf8", "Unicode"})
    EXPECT_FALSE(QFile::exists(historyFile("Akten", kind))) << kind;
  EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join("|").toStdString();
}

TEST_F(SearchLaunch, SearchWithoutResultChangesOnlyTheList) {
  addDatabase("Akten");
  start();
  searchFor("Haus");
  // From now on every search reports no result.
  outcome = [](SearchModuleState state) {
    state.NoSearchResult = true;
    return state;
  };
  searchFor("Boot");
  // The search without result still goes to the top of the list shown, but the file keeps only the
  // earlier search.
  EXPECT_EQ(historyList(), QStringList({"Boot", "Haus"}));
  EXPECT_EQ(readBytes(historyFile("Akten", "Gesamt_OhneDB")), utf16File({"Haus"}));
}

TEST_F(SearchLaunch, HitInTheShownUtf8DocumentSavesOnlyItsFile) {
  addDatabase("Akten");
  start();
  // The UTF-8 document is shown and only the UTF-8 search found a hit.
  outcome = [this](SearchModuleState state) {
    state.Utf8DocumentShown = true;
    suchForm->NoAnsiHit = true;
    suchForm->NoUtf8Hit = false;
    suchForm->NoUnicodeHit = true;
    return state;
  };
  design::setColor(suchForm->TntListBox2, platform::clWindow);
  searchFor("Haus");
  // The history goes into the Utf8 file alone.
  EXPECT_EQ(readBytes(historyFile("Akten", "Utf8")), utf16File({"Haus"}));
  for (const char* kind : {"Ansi", "Unicode", "Gesamt_OhneDB"})
    EXPECT_FALSE(QFile::exists(historyFile("Akten", kind))) << kind;
}

TEST_F(SearchLaunch, LoadedHistoryOfFiftyAndDamagedLines) {
  addDatabase("Akten");
  // An empty line and the placeholder line before fifty real entries: 52 lines in all.
  QStringList lines{"", "Sie_haben_keinen_Suchtext_eingegeben!"};
  for (int i = 1; i <= 50; ++i) lines << QString("Wort%1").arg(i);
  writeBytes(historyFile("Akten", "Gesamt_OhneDB"), utf16File(lines));
  start();
  search([this] {
    // Loaded before the window opened, grey, and hidden.
    EXPECT_EQ(suchForm->TntListBox2->count(), 52);
    EXPECT_EQ(design::color(suchForm->TntListBox2), platform::clGray);
    EXPECT_FALSE(suchForm->TntListBox2->isVisible());
    suchForm->TntEdit2->setText("Neu");
    suchForm->OKBtn->click();
    searchModuleState().NoSearchResult = false;
  });
  // After "Neu" the empty line and the placeholder are gone and the list is cut to fifty: Neu plus
  // Wort1 to Wort49, so Wort50 falls off.
  QStringList expected{"Neu"};
  for (int i = 1; i <= 49; ++i) expected << QString("Wort%1").arg(i);
  EXPECT_EQ(historyList(), expected);
  EXPECT_EQ(readBytes(historyFile("Akten", "Gesamt_OhneDB")), utf16File(expected));
}

TEST_F(SearchLaunch, ClosedWithoutSearchSavesNothing) {
  addDatabase("Akten");
  start();
  search([this] {
    suchForm->TntEdit2->setText("Haus");
    suchForm->close();
  });
  // Closing the window ends the launch without a search: no file and no list entry.
  EXPECT_FALSE(QFile::exists(historyFile("Akten", "Gesamt_OhneDB")));
  EXPECT_EQ(suchForm->TntListBox2->count(), 0);
  // CancelBtn is another way out without a search.
  search([this] { suchForm->CancelBtn->click(); });
  EXPECT_FALSE(QFile::exists(historyFile("Akten", "Gesamt_OhneDB")));
  // The main window's close button works at the first click.
  dialogs.answer(platform::mrNo);
  mainForm->BitBtn2Click();
  // Answered No, the close question is the only dialog: the first click already asked.
  EXPECT_EQ(dialogs.texts().size(), 1);
}

TEST_F(SearchLaunch, WindowBackWithoutText) {
  addDatabase("Akten");
  start();
  // The field's Enter does nothing without text: the window comes back through its button.
  search([this] { suchForm->OKBtnClicked(); });
  EXPECT_EQ(dialogs.texts(), QStringList({"Sie haben keinen Suchtext eingegeben!"}));
  // The status line stays empty: no search ran.
  EXPECT_EQ(mainForm->Label1->text(), "");
  EXPECT_FALSE(QFile::exists(historyFile("Akten", "Gesamt_OhneDB")));
}

TEST_F(SearchLaunch, FieldIsEmptiedAndInDocumentFieldKeptForTheSameDatabase) {
  addDatabase("Akten");
  addDatabase("Briefe");
  start();
  searchFor("Haus");
  search([this] {
    // The search field is emptied for each launch.
    EXPECT_EQ(suchForm->TntEdit2->text(), "");
    suchForm->TntEdit1->setText("Seite");
    suchForm->close();
  });
  search([this] {
    EXPECT_EQ(suchForm->TntEdit1->text(), "Seite");
    suchForm->close();
  });
  // Another database: the in-document field is emptied.
  mainForm->ListBox1->setCurrentRow(1);
  mainForm->ListBox1Click();
  search([this] {
    EXPECT_EQ(suchForm->TntEdit1->text(), "");
    suchForm->close();
  });
  EXPECT_EQ(mainModuleState().CurrentDatabaseName, "Briefe");
}

TEST_F(SearchLaunch, ControlModeTakesTheHandedOverTextAndDeletesTheFile) {
  addDatabase("Akten");
  // The control folder is part of the base folder: here the base folder itself.
  writeBytes(base.hostPath("Datenbank/Suchtext.txt"), "Haus");
  // The control folder setting makes the program start in control mode and look for the hand-over
  // file.
  writeSetting("Varnik_Control", base.windowsPath());
  start();
  ASSERT_TRUE(mainModuleState().ControlMode);
  // The hand-over text is set directly so the search window receives it.
  mainModuleState().HandoffSearchText = "Haus";
  search([this] {
    EXPECT_EQ(suchForm->TntEdit2->text(), "Haus");
    // In control mode Label8 names the database before the first search.
    EXPECT_EQ(suchForm->Label8->text(), "DB: \"Akten\"  Position: ");
    suchForm->OKBtn->click();
    searchModuleState().NoSearchResult = false;
  });
  // The hand-over file is deleted once its text has been taken.
  EXPECT_FALSE(QFile::exists(base.hostPath("Datenbank/Suchtext.txt")));
  EXPECT_EQ(historyList(), QStringList({"Haus"}));
}

TEST_F(SearchLaunch, ClosedViewerFileIsClearedFirst) {
  addDatabase("Akten");
  start();
  // Leftovers of a closed viewer file, which the launch must clear before the window shows.
  mainModuleState().ViewerFileClosed = true;
  suchForm->Label8->setText("DB: alt");
  suchForm->ViewerMemo->setPlainText("Seite");
  suchForm->ZeilenAlsListeSortieren->setEnabled(true);
  search([this] {
    EXPECT_EQ(suchForm->Label8->text(), "");
    EXPECT_EQ(suchForm->ViewerMemo->toPlainText(), "");
    EXPECT_FALSE(suchForm->ZeilenAlsListeSortieren->isEnabled());
    suchForm->close();
  });
  // The flag is reset once the leftovers are cleared.
  EXPECT_FALSE(mainModuleState().ViewerFileClosed);
}

TEST_F(SearchLaunch, UnwritableHistoryIsReportedAndTheLaunchEnds) {
  addDatabase("Akten");
  start();
  // A folder in place of the history file: the save fails.
  QDir().mkpath(historyFile("Akten", "Gesamt_OhneDB"));
  QTimer::singleShot(0, suchForm.get(), [this] {
    suchForm->TntEdit2->setText("Haus");
    suchForm->OKBtn->click();
    searchModuleState().NoSearchResult = false;
  });
  // Called directly rather than through the button, so the thrown error reaches EXPECT_THROW.
  EXPECT_THROW(mainForm->SuchenBtnClick(), platform::VclError);
  EXPECT_FALSE(mainModuleState().SearchPending);
  // Even after the error, no search is pending and the patience timer is stopped.
  EXPECT_FALSE(mainForm->GedultTimer->enabled());
}

// "Abbrechen" while "Lokale Suche" runs: in its first pause the search goes on and writes its
// pages, while the documents are scanned it writes none; the window comes back with 1 either
// way, so the search ends as every search does.
struct CancelMoment {
  // The name becomes the suffix of the test's name.
  const char* name;
  bool duringTheScan;  // else in the pause before it
  // Whether the search's result page QX_Ergebnis.htm must exist afterwards.
  bool pageWritten;
};

void PrintTo(const CancelMoment& row, std::ostream* out) {
  *out << row.name;
}

class CancelDuringTheSearch : public SearchLaunch,
                              public ::testing::WithParamInterface<CancelMoment> {};

TEST_P(CancelDuringTheSearch, EndsTheSearchWithItsHistoryAndStatus) {
  // The database points at an "Akten" folder inside the base folder, matching the documents' paths
  // below.
  writeBytes(base.hostPath("Datenbank/Akten.dat"),
             "PFAD_UND_ENDUNGEN= " + base.windowsPath("Akten").toUtf8() + " *.pdf    \r\n");
  QByteArray document;
  // 500 documents, each holding "Der Plan", so the scan takes long enough to be caught while it
  // runs.
  for (int i = 0; i < 500; ++i)
    document += " \r\n \r\n \r\n#" + base.windowsPath(QString("Akten\\%1.pdf").arg(i)).toUtf8() +
                "\r\n=====\r\nDer Plan\r\n";
  writeBytes(base.hostPath("Datenbank/Akten_UTF8Dokument.txt"), document);
  start();
  settings::Browser.write("opera");  // a shell open: nothing to wait for
  bool cancelled = false;
  search([&] {
    // Polls every millisecond; it only fires while the search lets events run.
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      const bool scanning = searchModuleState().SearchRunning;
      // The pause is when the status already reads "Suche läuft..." but the scan has not begun.
      const bool pausing = !scanning && mainForm->Label1->text() == u"Suche läuft..."_qs;
      // Waits for the moment the case asks for, then cancels exactly once.
      if (GetParam().duringTheScan ? !scanning : !pausing) return;
      watch.stop();
      suchForm->CancelBtn->click();
      cancelled = true;
    });
    watch.start();
    suchForm->TntEdit2->setText("Plan");
    suchForm->OKBtn->click();
    // Even when cancelled, the window closes with mrOk.
    EXPECT_EQ(suchForm->result(), platform::mrOk);
  });
  EXPECT_TRUE(cancelled);
  // Only a cancel during the scan sets SearchCancelled; a cancel in the pause lets the search go
  // on.
  EXPECT_EQ(suchForm->SearchCancelled, GetParam().duringTheScan);
  EXPECT_EQ(QFile::exists(base.hostPath("Datenbank/Temp/QX_Ergebnis.htm")), GetParam().pageWritten);
  // Either way the history holds the search, as after any finished search.
  EXPECT_EQ(readBytes(historyFile("Akten", "Gesamt_OhneDB")), utf16File({"Plan"}));
  EXPECT_EQ(mainForm->Label1->text(), "Fertig mit der Suche.");
}

INSTANTIATE_TEST_SUITE_P(SearchLaunch, CancelDuringTheSearch,
                         ::testing::Values(CancelMoment{"InThePause", false, true},
                                           CancelMoment{"DuringTheScan", true, false}),
                         [](const ::testing::TestParamInfo<CancelMoment>& info) {
                           // Test names end in InThePause or DuringTheScan.
                           return info.param.name;
                         });

}  // namespace
