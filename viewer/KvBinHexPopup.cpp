// TKvBinHex: the popup menu, copying the selection to the clipboard and the font zoom.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>

#include "app/SearchModuleState.h"
#include "platform/classlib/Dialogs.h"
#include "platform/text/CodePage.h"
#include "platform/text/UnicodeUnit.h"
#include "viewer/KvBinHex.h"
#include "viewer/ViewerFontZoom.h"

namespace {

QString zerosAsBlanks(QString text) {
  text.replace(QChar(u'\0'), QChar(u' '));
  return text;
}

// The hexadecimal form of a copy: two upper-case digits per byte, separated by blanks.
QString hexadecimalText(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

}  // namespace

void TKvBinHex::SetUpPopupMenu() {
  popupMenu_ = new QMenu(this);
  popupMenu_->setObjectName(QStringLiteral("PopupMenu"));
  textToSearchFieldItem_ =
      popupMenu_->addAction(QStringLiteral("Text in Suchleiste links übertragen"));
  connect(textToSearchFieldItem_, &QAction::triggered, this,
          [this] { platform::guarded([this] { CopySelectionToSearchField(); }); });
  popupMenu_->addSeparator();
  popupMenu_->addSeparator();
  // The encoding choice is never offered in this program; the item stays without a submenu.
  encodingItem_ = popupMenu_->addAction(QStringLiteral("Encoding..."));
  UpdatePopupItems();
}

void TKvBinHex::UpdatePopupItems() {
  if (!popupMenu_) return;
  const BinHexModel& m = *model_;
  textToSearchFieldItem_->setVisible((m.TextPopupCommands & vpCmdCopy) != 0);
  textToSearchFieldItem_->setEnabled(!m.FileIsEmpty() && m.SelLength() > 0);
  encodingItem_->setVisible((m.TextPopupCommands & vpCmdEncMenu) != 0);
  encodingItem_->setEnabled(!m.FileIsEmpty());
}

void TKvBinHex::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  popupMenu_->popup(event->globalPos());
}

void TKvBinHex::CopySelectionToSearchField() {
  if (!model_->IsUnicodeMode()) return;
  emit SearchFieldText(zerosAsBlanks(GetSelectedTextWide()));
}

void TKvBinHex::CopyToClipboard(bool asHexadecimal) {
  try {
    QString text;
    if (searchModuleState().CurrentKindUtf8) {
      // A UTF-8 document is read byte by byte; the clipboard gets its decoded text.
      text = zerosAsBlanks(platform::Utf8Decode(GetSelectionBytes(0)));
    } else if (model_->IsUnicodeMode()) {
      text = zerosAsBlanks(GetSelectedTextWide());
    } else {
      QByteArray bytes = GetSelectionBytes(0);
      if (asHexadecimal) {
        text = hexadecimalText(bytes);
      } else {
        bytes.replace('\0', ' ');
        text = platform::ansiToWide(bytes);
      }
    }
    if (text.isEmpty()) return;  // an empty text places nothing
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) throw std::runtime_error("no clipboard");
    clipboard->setText(text);
  } catch (const std::exception&) {
    platform::MessageBoxW(nullptr, QStringLiteral("Cannot copy data to Clipboard"),
                          QStringLiteral("Viewer"), platform::MB_OK | platform::MB_ICONERROR);
  }
}

bool TKvBinHex::ZoomFont(bool larger) {
  QFont zoomed = font();
  if (!viewerfontzoom::ZoomFontSize(zoomed, larger)) return false;
  setFont(zoomed);
  Redraw();
  emit OnOptionsChange();
  return true;
}
