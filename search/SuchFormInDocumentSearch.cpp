// The in-document search row above the document pane: a first step scans the shown file for
// every occurrence of the text, every further step moves the viewer to the next one and
// highlights it in the overlay memo.
#include <QKeyEvent>

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "engine/DatabaseFiles.h"
#include "engine/InDocumentSearch.h"
#include "platform/classlib/Dialogs.h"
#include "search/SuchForm.h"
#include "viewer/KvBinHex.h"
#include "viewer/ViewerMemoFeed.h"

using databasefiles::DocumentKind;

namespace {

// The kind the pane shows, if any; of several flags set, UTF-8 before ANSI before UTF-16.
std::optional<DocumentKind> shownKind() {
  const SearchModuleState& state = searchModuleState();
  return databasefiles::kindOf(state.AnsiDocumentShown, state.Utf8DocumentShown,
                               state.UnicodeDocumentShown,
                               {DocumentKind::Utf8, DocumentKind::Ansi, DocumentKind::Unicode});
}

// The bytes the shown file holds for the text.
QByteArray patternFor(const QString& text, DocumentKind kind) {
  return databasefiles::propertiesOf(kind).textBytes(text);
}

// The selection over an occurrence: its bytes, except in a UTF-8 document, where the
// in-document search has its own count.
int64_t selectionLengthFor(const QString& text, DocumentKind kind) {
  if (kind == DocumentKind::Utf8) return indocumentsearch::InDocumentSelectionLength(text);
  return databasefiles::propertiesOf(kind).unitBytes * int64_t(text.size());
}

}  // namespace

void TSuchForm::ConnectInDocumentSearch() {
  connect(TntEdit1, &QLineEdit::textChanged, this, &TSuchForm::TntEdit1Change);
  connect(Button2, &QPushButton::clicked, this, &TSuchForm::Button2Click);
  connect(WeiterSuche, &QPushButton::clicked, this, &TSuchForm::WeiterSucheClick);
}

void TSuchForm::TntEdit1Change() {
  WeiterSuche->setEnabled(!TntEdit1->text().isEmpty());
  InDocumentHitList.clear();
}

void TSuchForm::TntEdit1KeyDown(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) WeiterSucheClick();
}

void TSuchForm::Button2Click() {
  TntEdit1->clear();
}

void TSuchForm::WeiterSucheClick() {
  ViewerMemo->show();
  const std::optional<DocumentKind> kind = shownKind();
  if (!kind) return;
  const MainModuleState& main = mainModuleState();
  const databasefiles::DatabaseFiles files(main.BaseFolder, main.CurrentDatabaseName);
  const QString file =
      searchModuleState().SortedListShown ? files.sortedListFile(*kind) : files.documentFile(*kind);
  const QString text = TntEdit1->text();
  if (InDocumentHitList.isEmpty())
    FindAllPositionsAnsi(file, patternFor(text, *kind), InDocumentHitList);
  if (InDocumentHitList.isEmpty()) {
    platform::ShowMessage(QStringLiteral("Nicht gefunden!"));
    return;
  }
  InDocumentHitPosition = InDocumentHitList.first();
  // The viewer moves to the occurrence's page, which refills the memo.
  Viewer->SetSelection(InDocumentHitPosition, selectionLengthFor(text, *kind), true, true);
  // The memo highlights the viewer's occurrence: the page may hold the text more than once,
  // and the last step's highlight was a place on another page.
  const indocumentsearch::MemoHighlight highlight = indocumentsearch::FindMemoHighlight(
      ViewerMemo->toPlainText(), text,
      memoFeed_->MemoPosition(Viewer->model().StrPositions(), InDocumentHitPosition));
  MemoFirstMatchStart = highlight.firstMatchStart;
  if (highlight.selectionStart >= 0) {
    QTextCursor cursor(ViewerMemo->document());
    cursor.setPosition(int(highlight.selectionStart));
    cursor.setPosition(int(highlight.selectionStart + text.size()), QTextCursor::KeepAnchor);
    ViewerMemo->setTextCursor(cursor);
    MemoHighlightStart = highlight.selectionStart;
  } else {
    // The memo does not hold the text there (it spans a line break of the memo): no highlight.
    MemoHighlightStart = 0;
  }
  ViewerMemo->setFocus();
  InDocumentHitList.removeFirst();
  if (InDocumentHitList.isEmpty())
    platform::ShowMessage(QStringLiteral("Dies ist die letzte Fundstelle."));
}
