// The search window's internet search: the topics and web addresses of the address file, their
// drawing and hints, and "Suche im Internet", which opens the chosen address in the browser.
#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include "app/DesignControls.h"
#include "app/MainModuleState.h"
#include "app/SearchWindowHost.h"
#include "app/Settings.h"
#include "app/WindowColours.h"
#include "engine/DatabaseFiles.h"
#include "engine/WebAddresses.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/GuardedEvents.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"
#include "search/SuchForm.h"

namespace {

// The delegate's sizeHint returns this height for every row of both the topic list and the address
// list, whatever the font or picture size.
constexpr int kItemHeight = 28;

// Both lists are owner-drawn with items 28 pixels high; the window draws each item.
class InternetListDelegate : public QStyledItemDelegate {
 public:
  // With topics true every row is painted by TntComboBox1DrawItem, otherwise by
  // TntListBox1DrawItem; the delegate is owned by its Qt parent and does not own form.
  InternetListDelegate(TSuchForm* form, bool topics, QObject* parent)
      : QStyledItemDelegate(parent), form_(form), topics_(topics) {}
  // Nothing of the base class is painted: background, picture and text all come from the form's
  // draw method for that row.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (topics_)
      form_->TntComboBox1DrawItem(painter, index.row(), option.rect, selected);
    else
      form_->TntListBox1DrawItem(painter, index.row(), option.rect, selected);
  }
  // Only the height is fixed; the width is the one the view offers in the option.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), kItemHeight);
  }

 private:
  TSuchForm* form_;
  bool topics_;
};

// The address list's mouse moves update its hint.
class AddressListMouseWatcher : public QObject {
 public:
  AddressListMouseWatcher(TSuchForm* form, QObject* parent) : QObject(parent), form_(form) {}
  // Returns the base result, so the move still reaches the list; the filter sits on the viewport
  // (see ConnectInternetSearch) because that is where the list receives its mouse events.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseMove) form_->TntListBox1MouseMove();
    return QObject::eventFilter(watched, event);
  }

 private:
  TSuchForm* form_;
};

// The window's first paint fills the internet search.
class FirstPaintWatcher : public QObject {
 public:
  explicit FirstPaintWatcher(TSuchForm* form) : QObject(form), form_(form) {}
  // The filter removes itself before filling, so only the window's first paint triggers the fill;
  // FillInternetSearch has its own once-only flag as well.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == form_ && event->type() == QEvent::Paint) {
      form_->removeEventFilter(this);
      form_->FillInternetSearch();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  TSuchForm* form_;
};

// The place of a new entry in a sorted list: after every entry that is not greater, in the
// system's string order.
int sortedPlace(const QStringList& entries, const QString& entry) {
  // Walks back from the end while the entry before is greater, so an equal entry goes after the
  // ones already there; e.g. {"a","c"} and "b": place 2, "c" > "b" gives 1, "a" is not greater,
  // result 1. An empty list gives 0.
  int place = int(entries.size());
  while (place > 0 && platform::compareTextIgnoreCase(entries[place - 1], entry) > 0) --place;
  return place;
}

// The box's item texts in row order, as sortedPlace expects.
QStringList itemTexts(const QComboBox* box) {
  QStringList texts;
  for (int i = 0; i < box->count(); ++i) texts.append(box->itemText(i));
  return texts;
}

QStringList itemTexts(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts.append(list->item(i)->text());
  return texts;
}

// The brush an item gets: the selection colour, else the list's own colour.
QColor itemBrush(const QWidget* list, bool selected) {
  // A selected row takes the opener's colour passed through ChangeColorBrightness with -10, or the
  // system highlight colour when there is no host.
  if (selected) {
    const SearchWindowHost& host = searchWindowHost();
    const platform::TColor windowColour = host ? host.openerColor() : platform::clHighlight;
    return platform::toQColor(ChangeColorBrightness(windowColour, -10));
  }
  // A design colour set on the list wins (applySearchTextPresent sets one for both lists); without
  // one the palette's base colour is used.
  return design::hasColor(list) ? platform::toQColor(design::color(list))
                                : list->palette().color(QPalette::Base);
}

void drawItem(QPainter* painter, const QWidget* list, const QRect& rect, bool selected,
              const QImage& icon, int textGap, const QString& text) {
  const QColor brush = itemBrush(list, selected);
  // save and restore keep this row's font and pen from carrying over into the painter the view
  // uses for the next row.
  painter->save();
  painter->fillRect(rect, brush);
  // Pure red in the picture counts as transparent: the brush shows through.
  painter->drawImage(rect.left() + 1, rect.top() + 2, windowcolours::replacePureRed(icon, brush));
  painter->setFont(list->font());
  painter->setPen(list->palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
  // The text starts after the picture plus the gap: topics pass 20, addresses 4; e.g. a picture 40
  // wide with gap 4 puts the text at rect.left() + 44.
  const int left = rect.left() + icon.width() + textGap;
  painter->drawText(QRect(left, rect.top() + 2, rect.right() - left, rect.height() - 2),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
  painter->restore();
}

}  // namespace

// Needs the widgets made by CreateLeftPane. The combo box and its popup view each get their own
// delegate, both parented to the combo box.
void TSuchForm::ConnectInternetSearch() {
  TntComboBox1->setItemDelegate(new InternetListDelegate(this, true, TntComboBox1));
  TntComboBox1->view()->setItemDelegate(new InternetListDelegate(this, true, TntComboBox1));
  // The closed box shows the chosen topic with its picture in full size too.
  TntComboBox1->setIconSize(QSize(64, 24));
  // The lists keep the system's string order themselves (sortedPlace), not Qt's.
  TntListBox1->setSortingEnabled(false);
  TntListBox1->setItemDelegate(new InternetListDelegate(this, false, TntListBox1));
  // Without tracking the viewport only reports moves while a button is held, and the hint would
  // not follow the mouse.
  TntListBox1->setMouseTracking(true);
  TntListBox1->viewport()->installEventFilter(new AddressListMouseWatcher(this, TntListBox1));
  // activated comes only from the user's choice, not from setCurrentIndex, so the fill code's
  // index changes do not reload the address list.
  connect(TntComboBox1, &QComboBox::activated, this, &TSuchForm::TntComboBox1Click);
  // currentRowChanged also fires on programmatic changes; that is why the fill code blocks the
  // list's signals while it works.
  connect(TntListBox1, &QListWidget::currentRowChanged, this, &TSuchForm::TntListBox1Click);
  connect(SuchImInternetBtn, &QPushButton::clicked, this, &TSuchForm::SuchImInternetBtnClick);
  installEventFilter(new FirstPaintWatcher(this));
}

// Converted again on each call, that is for each topic row painted.
QImage TSuchForm::TopicIconBitmap() const {
  return Image3->pixmap().toImage();
}

// Built afresh for each painted address row: Image1 marked ">" for a searching address, Image2
// marked "+" otherwise.
QImage TSuchForm::ListIconBitmap(bool searchingAddress) const {
  QImage bitmap = (searchingAddress ? Image1 : Image2)->pixmap().toImage();
  // Converts to a format QPainter can always paint on, whatever format the label's pixmap had.
  bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
  QPainter painter(&bitmap);
  QFont font(TntComboBox1->font().family());
  font.setPointSize(12);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::black);
  // The sign stands at (6, 0) with its cell's top there, on a clear background.
  painter.drawText(QRect(6, 0, bitmap.width() - 6, bitmap.height()), Qt::AlignLeft | Qt::AlignTop,
                   searchingAddress ? QStringLiteral(">") : QStringLiteral("+"));
  return bitmap;
}

// The flag is set before the work, so a failure inside guarded does not make a later paint try
// again.
void TSuchForm::FillInternetSearch() {
  if (internetSearchFilled_) return;
  internetSearchFilled_ = true;
  platform::guarded([&] {
    const MainModuleState& state = mainModuleState();
    const QString file = databasefiles::webAddressesFile(state.BaseFolder);
    // Without the address file only the address list is emptied; the topic box keeps whatever it
    // holds.
    if (!platform::FileExists(file)) {
      QSignalBlocker block(TntListBox1);
      TntListBox1->clear();
      return;
    }
    // A path stored in the state wins over the address file's path converted to ANSI bytes.
    const QByteArray iniPath = state.WebAddressesIniPath.isEmpty() ? platform::wideToAnsi(file)
                                                                   : state.WebAddressesIniPath;
    {
      QSignalBlocker block(TntComboBox1);
      const QIcon topicIcon(Image3->pixmap());
      for (const QString& topic : webaddresses::readTopics(iniPath))
        TntComboBox1->insertItem(sortedPlace(itemTexts(TntComboBox1), topic), topicIcon, topic);
      // Falls back to -1 when nothing is stored; an index outside the box also gives -1, meaning
      // no topic chosen.
      const int topicIndex = webaddresses::storedIndex(settings::WebTopic.read(), -1);
      TntComboBox1->setCurrentIndex(
          topicIndex >= 0 && topicIndex < TntComboBox1->count() ? topicIndex : -1);
    }
    // Read before TntComboBox1Click, which writes SelectedWebPage with its own row 0 and would
    // otherwise overwrite the stored choice.
    const int addressIndex = webaddresses::storedIndex(settings::SelectedWebPage.read(), 0);
    // Loads the addresses of the topic just chosen.
    TntComboBox1Click();
    {
      QSignalBlocker block(TntListBox1);
      TntListBox1->setCurrentRow(
          addressIndex >= 0 && addressIndex < TntListBox1->count() ? addressIndex : -1);
    }
    // Stores the row actually shown, -1 when the stored one was out of range.
    settings::SelectedWebPage.write(QString::number(TntListBox1->currentRow()));
  });
}

// Rebuilds the address list for the box's current text and selects its first row; blocking the
// list keeps TntListBox1Click from writing the settings halfway, and both are written at the end
// instead.
void TSuchForm::TntComboBox1Click() {
  platform::guarded([&] {
    const MainModuleState& state = mainModuleState();
    const QByteArray iniPath =
        state.WebAddressesIniPath.isEmpty()
            ? platform::wideToAnsi(databasefiles::webAddressesFile(state.BaseFolder))
            : state.WebAddressesIniPath;
    QSignalBlocker block(TntListBox1);
    TntListBox1->clear();
    for (const QString& address :
         webaddresses::readAddresses(iniPath, TntComboBox1->currentText())) {
      // Taken again for each address, since every insert grows the list.
      const QStringList present = itemTexts(TntListBox1);
      TntListBox1->insertItem(sortedPlace(present, address), address);
    }
    TntListBox1->setCurrentRow(TntListBox1->count() > 0 ? 0 : -1);
    settings::WebTopic.write(QString::number(TntComboBox1->currentIndex()));
    settings::SelectedWebPage.write(QString::number(TntListBox1->currentRow()));
  });
}

// Stores both choices as decimal text, the form FillInternetSearch reads back through storedIndex.
void TSuchForm::TntListBox1Click() {
  platform::guarded([&] {
    settings::WebTopic.write(QString::number(TntComboBox1->currentIndex()));
    settings::SelectedWebPage.write(QString::number(TntListBox1->currentRow()));
  });
}

// The hint follows the selected address, not the row under the mouse.
void TSuchForm::TntListBox1MouseMove() {
  const QListWidgetItem* selected = TntListBox1->currentItem();
  if (!selected || TntListBox1->currentRow() < 0) return;
  TntListBox1->setToolTip(
      webaddresses::addressHint(webaddresses::isSearchingAddress(selected->text())));
}

// Painting any topic row closes the history list if it is open, e.g. when the topic box drops
// down.
void TSuchForm::TntComboBox1DrawItem(QPainter* painter, int index, const QRect& rect,
                                     bool selected) {
  if (!TntListBox2->isHidden()) TntListBox2->hide();
  if (index < 0 || index >= TntComboBox1->count()) return;
  drawItem(painter, TntComboBox1->view(), rect, selected, TopicIconBitmap(), 20,
           TntComboBox1->itemText(index));
}

// An index with no item draws nothing; painting a row here also closes the history list.
void TSuchForm::TntListBox1DrawItem(QPainter* painter, int index, const QRect& rect,
                                    bool selected) {
  if (!TntListBox2->isHidden()) TntListBox2->hide();
  const QListWidgetItem* item = TntListBox1->item(index);
  if (!item) return;
  drawItem(painter, TntListBox1, rect, selected,
           ListIconBitmap(webaddresses::isSearchingAddress(item->text())), 4, item->text());
}

// Works in two steps: while the sorted-list panel covers Panel2 the first click only brings the
// internet search back; once it shows, a selected address and a search text that is not blank are
// needed to open anything.
void TSuchForm::SuchImInternetBtnClick() {
  platform::guarded([&] {
    const QString text = TntEdit2->text();
    const QString trimmed = platform::wideTrim(text);
    if (Panel2->isHidden()) {
      // The sorted-list panel holds the place: the internet search comes back, nothing opens.
      {
        QSignalBlocker block(TntListBox1);
        TntListBox1->setCurrentRow(TntListBox1->count() > 0 ? 0 : -1);
      }
      Panel2->show();
      Panel2->raise();
      // The caption shows the text as typed, not trimmed.
      TntLabel1->setText(trimmed.isEmpty()
                             ? QStringLiteral("Suchtext: Es wurde kein Text eingegeben!")
                             : QStringLiteral("Suchtext: ") + text);
      return;
    }
    TntLabel1->setText(QStringLiteral("Suchtext: "));
    const QListWidgetItem* selected = TntListBox1->currentItem();
    // A text of only white space counts as empty.
    if (!selected || TntListBox1->currentRow() < 0 || trimmed.isEmpty()) return;
    const QString address = selected->text();
    const SearchWindowHost& host = searchWindowHost();
    // The hidden edit carries the trimmed text to the clipboard, only when the host asks for it.
    if (host && host.copySearchTextToClipboard()) {
      ClipbrdTntEdit->setText(trimmed);
      ClipbrdTntEdit->selectAll();
      ClipbrdTntEdit->copy();
    }
    // The address is built from the untrimmed text.
    if (host) host.openInBrowser(webaddresses::addressToOpen(address, text));
    // Clearing the field fires its textChanged, which runs the search-field rules again.
    TntEdit2->clear();
    // A selection in the memo, such as an in-document highlight, gets the focus back.
    if (ViewerMemo->textCursor().hasSelection() && ViewerMemo->isVisible()) ViewerMemo->setFocus();
  });
}
