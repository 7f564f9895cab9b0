// The database search of the search window ("Lokale Suche"): OKBtnClick in its steps, the
// scans and find steps over the hidden viewer and the stream search, and the hand-over of the
// entries to the main window's page writer in pages of 25.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <algorithm>

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "app/SearchWindowHost.h"
#include "engine/DatabaseFiles.h"
#include "engine/DatabaseSearch.h"
#include "engine/ReadDatabaseSourcePath.h"
#include "engine/SearchHits.h"
#include "engine/StreamSearch.h"
#include "engine/Utf8ByteText.h"
#include "platform/classlib/Dialogs.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"
#include "search/HiddenViewerScan.h"
#include "search/SearchRunRules.h"
#include "search/SuchForm.h"
#include "viewer/BinHexModel.h"
#include "viewer/KvBinHex.h"

namespace {

// The window's side of the run: the boxes of chkUnicode and chkUnicodeBE follow the kind
// being searched, from which the UTF-16 steps take their byte order.
class SuchFormSearchHost
    : public searchwindow::HiddenViewerScanHost<databasesearch::DatabaseSearchHost> {
 public:
  using HiddenViewerScanHost::HiddenViewerScanHost;
  bool unicodeBigEndian() const override { return form_.chkUnicodeBE->isChecked(); }
  void documentScanStarts(databasefiles::DocumentKind kind, const QString& path) override {
    if (kind != databasefiles::DocumentKind::Ansi) {
      form_.chkUnicode->setChecked(kind == databasefiles::DocumentKind::Unicode);
      form_.chkUnicodeBE->setChecked(false);
    }
    // The hidden viewer follows the run and is left with the line of the last hit selected.
    searchwindow::openInHiddenViewer(form_, kind, path);
  }
  void documentScanEnds(databasefiles::DocumentKind kind, int64_t lastHitLineStart,
                        int64_t lastHitLineLength) override {
    searchwindow::scanEndsInHiddenViewer(form_, kind, lastHitLineStart, lastHitLineLength);
  }
};

}  // namespace

void TSuchForm::setSearchInputsEnabled(bool enabled) {
  if (enabled) {
    heldByRun_.release();
    return;
  }
  if (heldByRun_.holding()) return;
  const QList<QWidget*> inputs = {OKBtn, TntEdit2, GrossKleinBeachten, NurGanzeWoerterCheckBox,
                                  SuchImInternetBtn};
  // Held too, and given back as they were: the pane's load buttons (a load during the run would
  // take the stream search out of the run's mode, and every second document would be missed),
  // what changes the search text ("X", the history list), and the settings button and the
  // sorted-list run (a run inside the search empties the temp folder under its pages).
  const QList<QWidget*> others = {ZeilenAlsListeSortieren,
                                  AnsiLadenButton,
                                  UTF8LadenButton,
                                  UnicodeLadenButton,
                                  Button1,
                                  TntListBox2,
                                  SpeedButton2,
                                  SortierteListenErstellenButton};
  // Qt hands the focus of a control it disables on to the next one, where a second Enter would
  // press that button; the run takes the focus away first, so keys press nothing during it.
  if (QWidget* focused = focusWidget(); inputs.contains(focused) || others.contains(focused))
    focused->clearFocus();
  heldByRun_.hold(inputs, others);
}

void TSuchForm::OKBtnClick() {
  // One search at a time: a road that reaches the handler while a search goes on starts none.
  if (searchRunGoesOn()) return;
  SearchModuleState& state = searchModuleState();
  MainModuleState& main = mainModuleState();
  const SearchWindowHost& host = searchWindowHost();

  // What the pane's memo shows, to put its selection back at the end.
  const QString firstLineBefore = ViewerMemo->document()->firstBlock().text();
  const searchrun::MemoSelection selectionBefore{
      ViewerMemo->textCursor().selectionStart(),
      ViewerMemo->textCursor().selectionEnd() - ViewerMemo->textCursor().selectionStart()};

  // The inputs stay disabled for the whole run, which searches, pages and copies the text
  // and options it started with.
  const QString searchText = TntEdit2->text();
  const bool caseSensitive = GrossKleinBeachten->isChecked();
  const bool wholeWords = NurGanzeWoerterCheckBox->isChecked();
  ResultList.clear();
  setSearchInputsEnabled(false);
  CancelBtn->setToolTip(QStringLiteral("Suche abbrechen"));
  SearchCancelled = false;

  // The run's end (busy display stopped, inputs given back) comes also when a step raises an
  // error (a missing information file, a page that cannot be written): the window must not
  // stay disabled.
  struct RunEnd {
    TSuchForm& form;
    bool armed = true;
    ~RunEnd() {
      if (armed) form.endSearchRun();
    }
  } runEnd{*this};

  // One character is refused.
  if (searchrun::isOneCharacterSearch(searchText)) {
    runEnd.armed = false;
    platform::MessageDlg(
        QStringLiteral("Nur ein Zeichen als Suchtext ist bei der \"Suche\" nicht erlaubt"),
        platform::DialogKind::Information, platform::mbOK);
    main.SearchPending = false;
    setSearchInputsEnabled(true);
    CancelBtn->setToolTip(QStringLiteral("Schließt das Fenster"));
    return;
  }

  // Temp emptied; where the documents lie now and how their starts are found.
  platform::DeleteFilesByMask(platform::wideToAnsi(databasefiles::tempFolderMask(main.BaseFolder)));
  state.StreamSearchText.clear();
  const databasefiles::DatabaseFiles files(main.BaseFolder, main.CurrentDatabaseName);
  const QString source = platform::wideTrim(ReadDatabaseSourcePath(files.infoFile()));
  const auto exists = [](const QString& path) { return platform::FileExists(path); };
  // A letter found now replaces the one kept from an earlier run; the run gets both values,
  // and the window's stream search reads the marker from the state.
  if (const auto letter = searchrun::fallbackDriveLetterFor(source, files.infoFile(), exists))
    state.FallbackDriveLetter = *letter;
  const QString fallbackDriveLetter = state.FallbackDriveLetter;
  const QString documentMarkerPrefix = documentMarkerPrefixFor(source);
  state.DocumentMarkerPrefix = documentMarkerPrefix;

  // The busy display, and the run's state.
  if (host) {
    host.databaseSearchStarts();
    host.pauseInOpener(200);
  }
  state.NoSearchResult = true;
  setWindowTitle(QStringLiteral("Suche läuft..."));
  state.SearchModeActive = true;
  state.SearchRunning = true;

  // Every document kind present, in order.
  {
    SuchFormSearchHost host(*this);
    const databasesearch::DatabaseSearchQuery query = searchrun::databaseSearchQuery(
        searchText, caseSensitive, wholeWords, documentMarkerPrefix, fallbackDriveLetter);
    databasesearch::DatabaseSearchRun run(host, *Search, files, query, main.TitlePositionsList);
    run.searchAllKinds();
    ResultList = run.outcome.ResultList;
    NoAnsiHit = run.outcome.NoAnsiHit;
    NoUtf8Hit = run.outcome.NoUtf8Hit;
    NoUnicodeHit = run.outcome.NoUnicodeHit;
  }
  Search->FreeStream();

  // The pages of 25, or the page that reports no hit.
  // Each page goes over with the text and options it was found with.
  SearchResultPage page;
  page.searchText = searchText;
  page.caseSensitive = caseSensitive;
  page.wholeWords = wholeWords;
  page.databaseName = main.CurrentDatabaseName;
  page.searchTextFileOpened = SearchTextFileOpened;
  page.searchCancelled = [this] { return SearchCancelled; };
  if (host) {
    searchhits::handOverInPages(
        ResultList, [&](const QStringList& pageEntries, int hitCount, int pageNumber, bool more) {
          page.entries = databasesearch::decodedEntries(pageEntries);
          page.hitCount = hitCount;
          page.resultPageNumber = pageNumber;
          page.morePagesFollow = more;
          host.resultPageFound(page);
        });
  }
  if (!ResultList.isEmpty()) {
    state.NoSearchResult = false;
  } else if (host) {
    page.entries.clear();
    page.hitCount = 0;
    page.resultPageNumber = 1;
    page.morePagesFollow = false;
    host.resultPageFound(page);
  }

  // The search is over: the window closes with OK, the text is tidied and may go to the
  // clipboard.
  state.SearchModeActive = false;
  main.SearchPending = false;
  // Also after "Abbrechen" during the run: the window closes with 1, so the search is
  // finished as every search is (history, status).
  setModalResult(platform::mrOk);
  const QString cleaned = searchrun::withoutTrailingReplacementCharacter(searchText);
  if (cleaned != TntEdit2->text()) TntEdit2->setText(cleaned);
  // The settings window's box as it stands, also when its stored value was not written.
  if (host && host.copySearchTextToClipboard()) {
    state.ClipboardSearchText =
        searchrun::clipboardSearchText(cleaned, PhraseCheckBox->isChecked(), SearchTextFileOpened);
    ClipbrdTntEdit->setText(state.ClipboardSearchText);
    ClipbrdTntEdit->selectAll();
    ClipbrdTntEdit->copy();
  }

  // The window usable again, the pane reopened on its document, and the memo's selection put
  // back where the user left it.
  runEnd.armed = false;
  endSearchRun();
  bringDocumentPaneUpToDate();
  const QString firstLineNow = ViewerMemo->document()->firstBlock().text();
  const searchrun::MemoSelection selection =
      searchrun::restoredMemoSelection(firstLineBefore, selectionBefore, firstLineNow);
  QTextCursor cursor = ViewerMemo->textCursor();
  const int length = ViewerMemo->document()->characterCount() - 1;
  cursor.setPosition(std::clamp(selection.start, 0, length));
  cursor.setPosition(std::clamp(selection.start + selection.length, 0, length),
                     QTextCursor::KeepAnchor);
  ViewerMemo->setTextCursor(cursor);
  ViewerMemo->setFocus();
}

void TSuchForm::endSearchRun() {
  SearchModuleState& state = searchModuleState();
  if (const SearchWindowHost& host = searchWindowHost()) host.databaseSearchEnds();
  mainModuleState().AbortRequested = false;
  setWindowTitle(QString());
  state.SearchRunning = false;
  CancelBtn->setEnabled(true);
  CancelBtn->setToolTip(QStringLiteral("Schließt das Fenster"));
  setSearchInputsEnabled(true);
  state.SearchModeActive = false;
}

void TSuchForm::bringDocumentPaneUpToDate() {
  // The hidden viewer of the search has taken the shared file: the pane opens its file again.
  SearchModuleState& state = searchModuleState();
  if (state.SortedListShown) {
    // The run cleared the kind flags; without them the reopened list would draw no text and
    // leave the memo empty.
    for (const databasefiles::DocumentKind kind : databasefiles::kDocumentKinds)
      if (databasefiles::ofKind(kind, state.AnsiDocumentShown, state.Utf8DocumentShown,
                                state.UnicodeDocumentShown))
        databasefiles::ofKind(kind, state.CurrentKindAnsi, state.CurrentKindUtf8,
                              state.CurrentKindUnicode) = true;
    ZeilenAlsListeSortierenClick();
  } else if (state.Utf8DocumentShown) {
    // Only the UTF-8 document has a load in this program.
    UTF8LadenButtonClick();
  }
}
