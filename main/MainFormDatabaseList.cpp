// The main window's database list: filling it from the Datenbank folder, drawing its
// entries, the click that makes an entry the selected database, its menu and the deletion.
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

#include "app/DesignControls.h"
#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "app/SearchWindowServices.h"
#include "app/Settings.h"
#include "engine/DatabaseFiles.h"
#include "main/MainForm.h"
#include "main/MainWindowLogic.h"
#include "main/OKBottomDlg.h"
#include "platform/classlib/ControlLists.h"
#include "platform/classlib/Dialogs.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"

void TMainForm_QX_PDF::ListBox1DrawItem(QPainter* painter, int index, const QRect& rect,
                                        bool selected) {
  QListWidgetItem* item = ListBox1->item(index);
  if (!item) return;
  const QColor selection =
      platform::toQColor(mainwindow::ChangeColorBrightness(design::color(this), -7));
  const QColor brush = selected ? selection : ListBox1->palette().color(QPalette::Base);
  painter->save();
  painter->fillRect(rect, brush);
  int offset = 2;
  const MainModuleState& state = mainModuleState();
  if (item->data(Qt::UserRole).toBool() && state.DatabaseRowBitmap &&
      !state.DatabaseRowBitmap->isNull()) {
    const QImage picture = mainwindow::replacePureRed(*state.DatabaseRowBitmap, brush);
    painter->drawImage(rect.left() + 1, rect.top() + 1, picture);
    offset = picture.width() + 4;
  }
  painter->setFont(ListBox1->font());
  painter->setPen(ListBox1->palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
  const QRect textRect(rect.left() + offset, rect.top() + 2, rect.width() - offset,
                       rect.height() - 2);
  painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, item->text());
  painter->restore();
}

void TMainForm_QX_PDF::SelectEntry(int index) {
  QSignalBlocker block(ListBox1);
  ListBox1->setCurrentRow(index);
  ListBox1->viewport()->update();
}

QStringList TMainForm_QX_PDF::databaseNamesInFolder() const {
  // Every "*.dat" of the database folder, hidden and system ones and folders included.
  platform::FileFinder finder(databasefiles::databaseFolder(mainModuleState().BaseFolder) + u'*' +
                                  databasefiles::infoFileEnding(),
                              0x3F);
  platform::FindData found;
  QStringList names;
  while (finder.next(found))
    if (std::optional<QString> name = mainwindow::databaseEntryName(found.name)) names << *name;
  return names;
}

void TMainForm_QX_PDF::LiesNamenDatenbanken() {
  MainModuleState& state = mainModuleState();
  {
    QSignalBlocker block(ListBox1);
    ListBox1->clear();
  }
  for (const QString& name : databaseNamesInFolder()) {
    auto* item = new QListWidgetItem(name);
    item->setData(Qt::UserRole, true);  // carries DatabaseRowBitmap
    QSignalBlocker block(ListBox1);
    ListBox1->addItem(item);
  }
  QString stored = settings::SelectedDatabase.read();
  if (stored.isEmpty()) stored = QStringLiteral("0");
  if (state.ReindexMode) {
    // The entry of the database being re-indexed, without a click.
    if (ListBox1->count() > 0) {
      const int index = mainwindow::decimalOr(stored, 0);
      if (index >= 0 && index < ListBox1->count()) SelectEntry(index);
    }
    return;
  }
  // After a build the new database's entry is selected (the last of several matches).
  const QString wanted = OKBottomDlg ? OKBottomDlg->Edit1->text() : QString();
  for (int i = 0; i < ListBox1->count(); ++i) {
    const QString entry = ListBox1->item(i)->text();
    if (!wanted.isEmpty() && !entry.isEmpty() && entry.contains(wanted, Qt::CaseSensitive)) {
      SelectEntry(i);
      ListBox1Click();
    }
  }
}

void TMainForm_QX_PDF::ListBox1Click() {
  platform::guarded([&] {
    MainModuleState& state = mainModuleState();
    SearchModuleState& search = searchModuleState();
    // No page of the former database stays in the pane.
    search.ViewerPageDrawn = false;
    SearchWindowServices* searchWindow = searchWindowServices();
    if (searchWindow) searchWindow->closeDocument();
    // The selection is stored at once.
    state.SelectedDatabaseIndex = ListBox1->currentRow();
    QListWidgetItem* item = ListBox1->currentItem();
    state.SelectedDatabaseName = item ? item->text() : QString();
    settings::SelectedDatabase.write(QString::number(state.SelectedDatabaseIndex));
    if (!searchWindow) return;
    searchWindow->resetDocumentStatus();
    // No bookmark and no document kind shown yet.
    search.BookmarkPosition = 0;
    databasefiles::setOnlyKind(std::nullopt, search.AnsiDocumentShown, search.Utf8DocumentShown,
                               search.UnicodeDocumentShown);
    // The history of searches made without a document shown.
    searchWindow->clearHistoryList();
    const QString history =
        databasefiles::DatabaseFiles(state.BaseFolder, state.SelectedDatabaseName)
            .historyFile(databasefiles::HistoryKind::WithoutDocument);
    if (platform::FileExists(history)) {
      searchWindow->showHistoryList(platform::LoadControlLines(history));
    }
  });
}

bool TMainForm_QX_PDF::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) rowChangedByPress_ = false;
    if (mouse->button() == Qt::RightButton) {
      // The right button opens the menu and leaves the selection as it was.
      ListBox1MouseDown(mouse->button(), mouse->position().toPoint());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TMainForm_QX_PDF::ListBox1MouseDown(Qt::MouseButton button, const QPoint& position) {
  if (button != Qt::RightButton || ListBox1->count() == 0) return;
  PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(position) + QPoint(10, 10));
}

void TMainForm_QX_PDF::Datenbankloeschen1Click() {
  platform::guarded([&] {
    MainModuleState& state = mainModuleState();
    QListWidgetItem* item = ListBox1->currentItem();
    // Without a selected entry there is no database to name: nothing is asked or deleted.
    if (!item) return;
    state.CurrentDatabaseName = item->text();
    const int answer =
        platform::MessageDlg(QStringLiteral("Möchten Sie die Datenbank \"") +
                                 state.CurrentDatabaseName + QStringLiteral("\" wirklich löschen?"),
                             platform::DialogKind::Confirmation, platform::mbYes | platform::mbNo);
    if (answer == platform::mrYes) {
      if (SearchWindowServices* search = searchWindowServices()) {
        search->closeDocument();
        search->resetDocumentStatus();
      }
      for (const QString& file :
           mainwindow::databaseFiles(state.BaseFolder, state.CurrentDatabaseName)) {
        if (platform::FileExists(file))
          platform::DeleteFileW(platform::ansiToWide(platform::wideToAnsi(file)));
      }
    }
    // The list without the deleted database, its first entry selected.
    LiesNamenDatenbanken();
    if (ListBox1->count() > 0) SelectEntry(0);
  });
}
