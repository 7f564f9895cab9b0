// "&Suchen" and the double click on a database: the search window is prepared for the selected
// database and shown; after a search its text goes on top of the database's history.
#include <QDir>
#include <QListWidget>

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "app/SearchWindowServices.h"
#include "engine/DatabaseFiles.h"
#include "engine/SearchWordHistory.h"
#include "main/MainForm.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/Dialogs.h"
#include "platform/files/DriveMap.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"

// Runs the launch in one pass: it resets a closed viewer document, checks the list selection,
// fills a SearchOpening, shows the search window and, on OK with a text, saves the database's
// history. SearchPending is set at the start and cleared on every way out, directly before each
// early return and by the LaunchEnd destructor once the history step has begun.
void TMainForm_QX_PDF::SuchenBtnClick() {
  auto& state = mainModuleState();
  auto& search = searchModuleState();
  SearchWindowServices* window = searchWindowServices();
  // Without a search window nothing is changed, SearchPending included.
  if (!window) return;
  // The flag asks for the window's document to be closed and its status reset before the window
  // opens again, and is used up here.
  if (state.ViewerFileClosed) {
    window->closeDocument();
    window->resetDocumentStatus();
    state.ViewerFileClosed = false;
  }
  Label1->clear();
  Label2->clear();
  QDir::setCurrent(platform::DriveMap::toHostPath(state.BaseFolder));  // a failure is ignored
  state.SearchPending = true;

  QListWidgetItem* selected = ListBox1->currentItem();
  // An item can be current without being selected, and both cases refuse; the message depends on
  // whether the list has any database at all.
  if (!selected || !selected->isSelected()) {
    platform::MessageDlg(ListBox1->count() == 0
                             ? QStringLiteral("Es existiert noch keine Datenbank! ")
                             : QStringLiteral("Markieren Sie eine Datenbank und betätigen Sie "
                                              "dann nochmal den Suchen Schalter!"),
                         platform::DialogKind::Information, platform::mbOK);
    state.SearchPending = false;
    return;
  }
  state.CurrentDatabaseName = selected->text();
  const QString documentCaption =
      QStringLiteral("DB: \"") + state.CurrentDatabaseName + QStringLiteral("\"  Position: ");

  SearchOpening opening;
  const QString handOver = databasefiles::handOverFile(state.ControlFolder);
  // The handed-over text and caption are used only in control mode and only while the hand-over
  // file exists; deleting the file makes one hand-over count for one launch.
  if (state.ControlMode && platform::FileExists(handOver)) {
    opening.searchText = state.HandoffSearchText;
    opening.documentCaption = documentCaption;
    platform::DeleteFileW(handOver);
  }
  // A change of database clears the in-document search text once; SearchedDatabaseIndex then
  // remembers which database was searched.
  if (state.SelectedDatabaseIndex != state.SearchedDatabaseIndex) {
    opening.clearInDocumentSearchText = true;
    state.SearchedDatabaseIndex = state.SelectedDatabaseIndex;
  }
  // Once the viewer has drawn a page, this caption replaces any caption set by the hand-over.
  if (search.ViewerPageDrawn)
    opening.documentCaption = search.SortedListShown
                                  ? QStringLiteral("Sortierte Dokumentenliste von DB: \"") +
                                        state.CurrentDatabaseName + u'"'
                                  : documentCaption;
  const databasefiles::DatabaseFiles files(state.BaseFolder, state.SelectedDatabaseName);
  const QString withoutDocument = files.historyFile(databasefiles::HistoryKind::WithoutDocument);
  // The file is offered to the window only when it exists, but its path still goes into the
  // history files below either way.
  if (platform::FileExists(withoutDocument)) opening.historyFileWithoutDocument = withoutDocument;
  const SearchClosing closing = window->openForSearch(opening);
  if (closing.modalResult != platform::mrOk) {
    state.SearchPending = false;
    return;
  }

  const QString& text = closing.searchText;
  // A text of blanks counts as none, and the busy display is taken down again.
  if (platform::wideTrim(text).isEmpty()) {
    platform::MessageDlg(QStringLiteral("Sie haben keinen Suchtext eingegeben!"),
                         platform::DialogKind::Information, platform::mbOK);
    GedultTimer->setEnabled(false);
    GeduldLabel->clear();
    Label1->clear();
    state.SearchPending = false;
    return;
  }
  GedultTimer->setEnabled(true);
  Label1->setText(QStringLiteral("Suche läuft."));
  GeduldLabel->move(BitBtn2->x() + BitBtn2->width() / 2 - 20, GeduldLabel->y());
  // A history file that cannot be written is reported by the standard error box; the launch
  // is over all the same, so the main window can still close and search again.
  struct LaunchEnd {
    TMainForm_QX_PDF& form;
    // The destructor runs on any way out of the rest of the function, an exception from the
    // history step included, so the timer stops and a new search can start either way.
    ~LaunchEnd() {
      form.GedultTimer->setEnabled(false);
      mainModuleState().SearchPending = false;
    }
  } end{*this};
  // The search window puts the text on top of its own history list, and that list is what is
  // saved.
  const QStringList history = window->putOnTopOfHistory(text);
  const searchhistory::HistoryFiles historyFiles{
      files.historyFile(databasefiles::HistoryKind::Ansi),
      files.historyFile(databasefiles::HistoryKind::Utf8),
      files.historyFile(databasefiles::HistoryKind::Unicode), withoutDocument};
  searchhistory::SaveAfterSearch(
      history,
      {search.AnsiDocumentShown, search.Utf8DocumentShown, search.UnicodeDocumentShown,
       search.NoAnsiHit, search.NoUtf8Hit, search.NoUnicodeHit, search.NoSearchResult},
      historyFiles);
  // This runs before the destructor of end, so the timer stops after the label reads as finished.
  Label1->setText(QStringLiteral("Fertig mit der Suche."));
}

// Only the timer and Label1 are reset; GeduldLabel keeps its text.
void TMainForm_QX_PDF::stopPatienceDisplay() {
  GedultTimer->setEnabled(false);
  Label1->clear();
}
