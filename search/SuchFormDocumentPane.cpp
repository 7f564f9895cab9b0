// The document pane: the load of the UTF-8 document, opening files in the viewer, the overlay
// memo that every drawn page feeds, the memo's mouse and keys, the page-title timer and the
// bookmark.
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include "app/CurrentTitlePositions.h"
#include "app/DesignControls.h"
#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "app/SearchWindowHost.h"
#include "app/Settings.h"
#include "common/MachPause.h"
#include "engine/DatabaseFiles.h"
#include "engine/TitleIndex.h"
#include "platform/classlib/ControlLists.h"
#include "platform/classlib/PlainTexts.h"
#include "platform/classlib/WideStringList.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"
#include "search/DocumentPaneRules.h"
#include "search/SuchForm.h"
#include "viewer/KvBinHex.h"
#include "viewer/ViewerMemoFeed.h"

using databasefiles::DocumentKind;

namespace {

platform::TWideStringList& titlePositionsList() {
  auto& list = mainModuleState().TitlePositionsList;
  if (!list) list = std::make_unique<platform::TWideStringList>();
  return *list;
}

// The memo as the viewers see it. A page's lines are collected and put into the memo at once
// when the page is finished (nothing reads the memo in between), so a page costs one layout.
class DocumentPaneMemo : public viewermemo::ViewerMemoTarget {
 public:
  explicit DocumentPaneMemo(TSuchForm& form) : form_(form) {}

  void clearMemo() override {
    pending_.clear();
    inPage_ = true;
  }
  void addMemoLine(const QString& line) override {
    if (inPage_)
      pending_ << line;
    else
      form_.ViewerMemo->appendPlainText(line);  // the read-error line, below what is there
  }
  void finishMemoPage() override {
    inPage_ = false;
    QPlainTextEdit* memo = form_.ViewerMemo;
    // Each line went in with its line break, the caret after the last one.
    memo->setPlainText(pending_.isEmpty() ? QString() : pending_.join(u'\n') + u'\n');
    pending_.clear();
    QTextCursor end = memo->textCursor();
    end.movePosition(QTextCursor::End);
    memo->setTextCursor(end);
    form_.LetztesUmbruchZeicheEntfernen();
    // The memo shows the page from its first line, as the viewer does.
    QTextCursor start = memo->textCursor();
    start.movePosition(QTextCursor::Start);
    memo->setTextCursor(start);
    memo->verticalScrollBar()->setValue(0);
  }
  void matchViewerHeight() override {
    QPlainTextEdit* memo = form_.ViewerMemo;
    if (memo->height() != form_.Viewer->height())
      memo->resize(memo->width(), form_.Viewer->height());
  }
  void fitViewerWidth(bool verticalBarShown) override {
    QPlainTextEdit* memo = form_.ViewerMemo;
    const int width = form_.Viewer->width() + (verticalBarShown ? -16 : 4);
    if (memo->width() != width) memo->resize(std::max(width, 0), memo->height());
  }
  void startTitleTimer() override { form_.Timer2->setEnabled(true); }

 private:
  TSuchForm& form_;
  QStringList pending_;
  bool inPage_ = false;
};

// The laid-out lines of a memo block (the memo lays blocks out lazily).
QTextLayout* laidOutBlock(QPlainTextEdit* memo, const QTextBlock& block) {
  memo->document()->documentLayout()->blockBoundingRect(block);
  return block.layout();
}

int displayedLines(QPlainTextEdit* memo, const QTextBlock& block) {
  QTextLayout* layout = laidOutBlock(memo, block);
  return layout && layout->lineCount() > 0 ? layout->lineCount() : 1;
}

// The displayed line of the memo that holds a character position.
QTextLine displayedLineAt(QPlainTextEdit* memo, int position) {
  const QTextBlock block = memo->document()->findBlock(position);
  QTextLayout* layout = laidOutBlock(memo, block);
  return layout ? layout->lineForTextPosition(position - block.position()) : QTextLine();
}

// The Tab key in any shift state: Qt reports Shift+Tab as a key of its own.
bool isTabKey(int key) {
  return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

bool isViewerNavigationKey(int key) {
  return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
         key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
}

}  // namespace

void TSuchForm::ConnectDocumentPane() {
  memoTarget_ = std::make_unique<DocumentPaneMemo>(*this);
  SearchModuleState& search = searchModuleState();
  memoFeed_ = std::make_unique<viewermemo::ViewerMemoFeed>(
      *memoTarget_, viewermemo::ViewerMemoState{search.SearchModeActive, search.CurrentKindAnsi,
                                                search.CurrentKindUtf8, search.CurrentKindUnicode,
                                                search.ViewerPageDrawn, search.ViewerPageOffset});
  // Every viewer instance feeds the one memo (none does while a search drives Viewer2).
  Viewer->SetPageHooks(memoFeed_.get());
  Viewer2->SetPageHooks(memoFeed_.get());
  // A copy from either viewer decodes a UTF-8 document's bytes.
  for (TKvBinHex* viewer : {Viewer, Viewer2})
    viewer->ShowsUtf8Document = [] { return searchModuleState().CurrentKindUtf8; };
  connect(UTF8LadenButton, &QPushButton::clicked, this, &TSuchForm::UTF8LadenButtonClick);
  connect(LesezeichenBtn, &QPushButton::clicked, this, &TSuchForm::LesezeichenBtnClick);
  connect(Timer2, &platform::TTimer::OnTimer, this, &TSuchForm::Timer2Timer);
  connect(Viewer, &TKvBinHex::OnScroll, this, &TSuchForm::ViewerScroll);
  // The viewers' popup item "Text in Suchleiste links übertragen" (UTF-16 modes) fills the
  // left search field, whichever viewer it belongs to.
  for (TKvBinHex* viewer : {Viewer, Viewer2})
    connect(viewer, &TKvBinHex::SearchFieldText, this,
            [this](const QString& text) { putIntoSearchField(text); });
  connect(TextinSuchleistelinksbertragen1, &QAction::triggered, this,
          &TSuchForm::TextinSuchleistelinksbertragen1Click);
  ViewerMemo->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ViewerMemo, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(ViewerMemo->viewport()->mapToGlobal(at)); });
  ViewerMemo->installEventFilter(this);
  ViewerMemo->viewport()->installEventFilter(this);
  Viewer->setMouseTracking(true);
  Viewer->installEventFilter(this);
  TntEdit1->installEventFilter(this);
}

bool TSuchForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == ViewerMemo && type == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    ViewerMemoKeyDown(key);
    if (isTabKey(key->key())) return true;  // the memo never takes a tab
    if (isViewerNavigationKey(key->key())) {
      // The memo handles the key too, and the key ends there: what the memo leaves unhandled
      // must not reach its parent, the viewer, a second time.
      static_cast<QObject*>(ViewerMemo)->event(key);
      key->accept();
      return true;
    }
  }
  if (watched == ViewerMemo->viewport()) {
    if (type == QEvent::MouseButtonPress) ViewerMemoMouseDown(static_cast<QMouseEvent*>(event));
    if (type == QEvent::MouseButtonDblClick) {
      // The press before it has put the caret where the user clicked.
      ViewerMemoDblClick();
      return true;
    }
  }
  if (watched == Viewer && type == QEvent::MouseMove) ViewerMemo->show();
  if (watched == Viewer && type == QEvent::ContextMenu) {
    // The viewer's item writes into the search field, which a running search holds.
    Viewer->UpdatePopupItems();
    if (searchRunGoesOn()) Viewer->TextToSearchFieldItem()->setEnabled(false);
  }
  if (watched == TntEdit1 && type == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    TntEdit1KeyDown(key);
    // Enter is the field's own: it must not go on to a default button of the window.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TSuchForm::UTF8LadenButtonClick() {
  SearchModuleState& state = searchModuleState();
  MainModuleState& main = mainModuleState();
  const databasefiles::DatabaseFiles files = currentDatabaseFiles();
  // The history list on white: it holds the history of the loaded kind.
  design::setColor(TntListBox2, platform::clWindow);
  state.SearchModeActive = false;
  if (!state.Utf8DocumentShown) {
    Viewer->OpenFile(QString(), true);
    ViewerMemo->clear();
  }
  state.SortedListShown = false;
  LesezeichenBtn->show();
  documentpane::PreparePageTitles(
      titleindex::loadTitlePositions(main.TitlePositionsList,
                                     files.titlePositionsFile(DocumentKind::Utf8))
          .lines());
  const QString historyFile =
      databasefiles::DatabaseFiles(main.BaseFolder, main.SelectedDatabaseName)
          .historyFile(databasefiles::HistoryKind::Utf8);
  TntListBox2->clear();
  if (platform::FileExists(historyFile))
    TntListBox2->addItems(platform::LoadControlLines(historyFile));
  state.ViewerPageDrawn = false;
  WeiterSuche->setEnabled(true);
  databasefiles::setOnlyKind(DocumentKind::Utf8, state.CurrentKindAnsi, state.CurrentKindUtf8,
                             state.CurrentKindUnicode);
  Label2->clear();
  Label8->setText(QStringLiteral("Lade Utf8-Dokument"));
  Label8->adjustSize();
  // The new captions show while the pause processes messages.
  if (const SearchWindowHost& host = searchWindowHost())
    host.pauseInOpener(100);
  else
    MachPause1->PauseFor(100);
  UTF8LadenButton->setEnabled(false);
  databasefiles::setOnlyKind(DocumentKind::Utf8, state.LastLoadedKindAnsi, state.LastLoadedKindUtf8,
                             state.LastLoadedKindUnicode);
  SuchbegriffeLadenUTF8();
  UTF8LadenButton->setEnabled(true);
  Viewer->setFocus();
  TntEdit1Change();
  state.BookmarkPosition = 0;
  QString bookmark;
  try {
    bookmark =
        readSetting(documentpane::BookmarkValueName(DocumentKind::Utf8, main.CurrentDatabaseName));
  } catch (const std::exception&) {
    // A value of another type, left by hand: no bookmark, and the load completes.
  }
  if (!bookmark.isEmpty()) state.BookmarkPosition = documentpane::ParseBookmark(bookmark);
  // The viewer shows the line holding the character before the offset it is given; one
  // character on, it shows the stored page itself, so storing the bookmark again keeps it.
  if (state.BookmarkPosition > 0 && state.ViewerPageDrawn)
    Viewer->GoToPosition(state.BookmarkPosition + Viewer->model().CharSize(), true);
  databasefiles::setOnlyKind(DocumentKind::Utf8, state.AnsiDocumentShown, state.Utf8DocumentShown,
                             state.UnicodeDocumentShown);
}

void TSuchForm::SuchbegriffeLadenUTF8() {
  const databasefiles::DatabaseFiles files = currentDatabaseFiles();
  const QString document = files.documentFile(DocumentKind::Utf8);
  if (!platform::FileExists(document)) {
    // A reload keeps the viewer's file; gone from its folder, it shows nothing any more.
    Viewer->OpenFile(QString(), true);
    ViewerMemo->clear();
    return;
  }
  Label8->setText(QStringLiteral("UTF8-DB: \"") + mainModuleState().CurrentDatabaseName +
                  QStringLiteral("\"  Position: "));
  Label8->adjustSize();
  Label2->move(Label8->x() + Label8->width(), Label2->y());
  OpenDocumentInViewer(document);
  ZeilenAlsListeSortieren->setEnabled(
      platform::FileExists(files.sortedListFile(DocumentKind::Utf8)));
}

void TSuchForm::OpenDocumentInViewer(const QString& path, DocumentKind kind) {
  // On a file still open this reopens it at its place and redraws the page.
  Viewer->SetMode(vbmodeText);
  const documentpane::DocumentStart start = documentpane::InspectDocumentStart(path, kind);
  if (!start.opened) return;
  if (start.unicodeMode) Viewer->SetMode(vbmodeUnicode);
  if (!start.emptyCaption.isEmpty()) {
    Label8->setText(start.emptyCaption);
    Label8->adjustSize();
  }
  Viewer->OpenFile(path, true);
}

int TSuchForm::MemoCaretLine(QPlainTextEdit* memo) {
  const int position = memo->textCursor().selectionStart();
  const QTextBlock caretBlock = memo->document()->findBlock(position);
  int line = 0;
  for (QTextBlock block = memo->document()->firstBlock(); block.isValid() && block != caretBlock;
       block = block.next())
    line += displayedLines(memo, block);
  const QTextLine inBlock = displayedLineAt(memo, position);
  return line + (inBlock.isValid() ? inBlock.lineNumber() : 0);
}

int TSuchForm::MemoLineCount(QPlainTextEdit* memo) {
  int count = 0;
  for (QTextBlock block = memo->document()->firstBlock(); block.isValid(); block = block.next())
    count += displayedLines(memo, block);
  if (memo->document()->lastBlock().length() <= 1) --count;  // an empty last line
  return count;
}

void TSuchForm::LetztesUmbruchZeicheEntfernen() {
  QPlainTextEdit* memo = ViewerMemo;
  QTextDocument* document = memo->document();
  const QTextBlock last = document->lastBlock();
  // On the empty line after the last break both counts are the lines before it; only other
  // places need the memo's layout.
  const bool onEmptyLastLine =
      last.length() <= 1 && memo->textCursor().selectionStart() >= last.position();
  if (!onEmptyLastLine && MemoLineCount(memo) != MemoCaretLine(memo)) return;
  if (document->blockCount() < 2) return;  // no line break in the text
  QTextCursor end(document);
  end.movePosition(QTextCursor::End);
  end.deletePreviousChar();
}

void TSuchForm::ViewerMemoDblClick() {
  const int position = ViewerMemo->textCursor().selectionStart();
  const QTextBlock block = ViewerMemo->document()->findBlock(position);
  const QTextLine line = displayedLineAt(ViewerMemo, position);
  if (!line.isValid()) return;
  QTextCursor cursor(ViewerMemo->document());
  cursor.setPosition(block.position() + line.textStart());
  cursor.setPosition(block.position() + line.textStart() + line.textLength(),
                     QTextCursor::KeepAnchor);
  ViewerMemo->setTextCursor(cursor);
}

void TSuchForm::ViewerMemoKeyDown(QKeyEvent* event) {
  if (isTabKey(event->key())) {
    TntEdit1->setFocus(Qt::TabFocusReason);
    TntEdit1->deselect();
    TntEdit1->setCursorPosition(int(TntEdit1->text().size()));
    return;
  }
  if (isViewerNavigationKey(event->key())) {
    // The document scrolls while the memo has the focus; the memo handles the key as well.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                   event->isAutoRepeat(), ushort(event->count()));
    QCoreApplication::sendEvent(Viewer, &copy);
  }
}

void TSuchForm::ViewerMemoMouseDown(QMouseEvent* event) {
  if (event->button() == Qt::RightButton)
    TextinSuchleistelinksbertragen1->setEnabled(ViewerMemo->textCursor().hasSelection() &&
                                                !searchRunGoesOn());
}

void TSuchForm::TextinSuchleistelinksbertragen1Click() {
  // The memo's paragraph separators stand for its line breaks.
  QString selected = ViewerMemo->textCursor().selectedText();
  selected.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  if (platform::wideTrim(selected).isEmpty()) return;
  putIntoSearchField(selected);
}

void TSuchForm::ViewerScroll() {
  ViewerMemo->hide();
  Viewer->SetSelection(0, 0, false, true);
}

void TSuchForm::Timer2Timer() {
  if (searchModuleState().SortedListShown) return;
  Timer2->setEnabled(false);
  ZeigDieTitelAn();
}

void TSuchForm::ZeigDieTitelAn() {
  Label2->show();
  const documentpane::PageTitle title = documentpane::PageTitleFor(
      searchModuleState().ViewerPageOffset, titlePositionsList().lines(), Label8->text());
  if (title.hint) platform::setHint(Label2, *title.hint);
  QString caption = title.caption;
  if (title.lookedUp) {
    const QFontMetrics metrics(Label2->font());
    const int margins = Label2->contentsMargins().left() + Label2->contentsMargins().right();
    caption = documentpane::ShortenLabelCaption(
        caption, [&](const QString& text) { return metrics.horizontalAdvance(text) + margins; },
        Label2->x(), PanelRechts->width());
  }
  Label2->setText(caption);
  Label2->adjustSize();
}

void TSuchForm::LesezeichenBtnClick() {
  const SearchModuleState& state = searchModuleState();
  if (!state.ViewerPageDrawn) return;
  const QString offset = documentpane::FormatBookmark(state.ViewerPageOffset);
  const QString& name = mainModuleState().CurrentDatabaseName;
  // Each kind whose flag is set keeps the bookmark.
  for (const DocumentKind kind : databasefiles::kDocumentKinds)
    if (databasefiles::ofKind(kind, state.CurrentKindAnsi, state.CurrentKindUtf8,
                              state.CurrentKindUnicode))
      writeSetting(documentpane::BookmarkValueName(kind, name), offset);
}
