// The search window's right pane: the document pane with the viewer and the overlay memo.
#include "app/DesignControls.h"
#include "app/Pictures.h"
#include "app/SearchModuleState.h"
#include "search/SuchForm.h"
#include "search/SuchFormRegions.h"
#include "viewer/KvBinHex.h"

using namespace design;
using namespace suchform;

// The pane's children are placed against kRightPane, 534 by 395; the memo is placed against the
// viewer's own size.
void TSuchForm::CreateRightPane() {
  const QString arialUnicode = QStringLiteral("Arial Unicode MS");
  // Right pane: the document pane.
  const QFont labelFont = pixelFont(arialUnicode, 15, true);
  Label8 = named<QLabel>(PanelRechts, "Label8");
  Label8->setFont(labelFont);
  place(Label8, QRect(8, 4, 200, 20), akLeft | akTop, kRightPane);
  Label2 = named<QLabel>(PanelRechts, "Label2");
  Label2->setFont(labelFont);
  place(Label2, QRect(208, 4, 290, 20), akLeft | akTop, kRightPane);
  Image4 = named<QLabel>(PanelRechts, "Image4");
  Image4->setPixmap(pictures::pixmap(pictures::CornerDecoration));
  // Stays at the top-right corner: 534 - 27 puts its left edge at 507.
  place(Image4, QRect(kRightPane.width() - 27, 0, 27, 26), akTop | akRight, kRightPane);
  TntEdit1 = named<QLineEdit>(PanelRechts, "TntEdit1");
  TntEdit1->setToolTip(QStringLiteral("Suchwort eingeben für Textsuche in Liste"));
  // The in-document search field; TntEdit1Change turns WeiterSuche on only while it holds text.
  place(TntEdit1, QRect(8, 28, 330, 26), akLeft | akTop | akRight, kRightPane);
  Button2 = named<QPushButton>(PanelRechts, "Button2", QStringLiteral("X"));
  Button2->setToolTip(QStringLiteral("Suchworttext löschen."));
  place(Button2, QRect(342, 28, 34, 26), akTop | akRight, kRightPane);
  WeiterSuche = named<QPushButton>(PanelRechts, "WeiterSuche", QStringLiteral("Suchen"));
  WeiterSuche->setToolTip(QStringLiteral("Suche im Dokument beginnen / weiter."));
  place(WeiterSuche, QRect(380, 28, 90, 26), akTop | akRight, kRightPane);
  LesezeichenBtn = named<QPushButton>(PanelRechts, "LesezeichenBtn");
  LesezeichenBtn->setToolTip(QStringLiteral("Lesezeichen speichern"));
  LesezeichenBtn->setIcon(pictures::pixmap(pictures::BookmarkGlyph));
  place(LesezeichenBtn, QRect(474, 28, 44, 26), akTop | akRight, kRightPane);

  // Opens on the viewer file handle in the search state, so that state must be set before this
  // runs.
  Viewer = new TKvBinHex(searchModuleState().ViewerFileHandle, PanelRechts);
  Viewer->setObjectName(QStringLiteral("Viewer"));
  Viewer->setFont(pixelFont(arialUnicode, 15));
  Viewer->setFocusPolicy(Qt::StrongFocus);
  Viewer->SetTextWidthFit(true);
  Viewer->SetTextWrap(true);
  Viewer->SetTextPopupCommands(TKvPopupCommands(vpCmdCopy) | TKvPopupCommands(vpCmdCopyHex) |
                               TKvPopupCommands(vpCmdSelectLine) |
                               TKvPopupCommands(vpCmdSelectAll));
  Viewer->SetFontColor(platform::clBlack);
  place(Viewer, QRect(8, 58, 518, 329), akAll, kRightPane);
  // Must match the viewer's design rectangle above, since the memo is placed inside the viewer
  // against this size.
  const QSize viewerSize(518, 329);

  ViewerMemo = named<QPlainTextEdit>(Viewer, "ViewerMemo");
  ViewerMemo->setReadOnly(true);
  ViewerMemo->setTabChangesFocus(false);
  ViewerMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  ViewerMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ViewerMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ViewerMemo->setFont(pixelFont(arialUnicode, 15));
  // Lies over the viewer and leaves its vertical scroll bar free.
  place(ViewerMemo, QRect(-6, -3, viewerSize.width() - 16 + 6, viewerSize.height() + 3), akAll,
        viewerSize);
  // Parented to the form, which therefore owns the menu and its action.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  TextinSuchleistelinksbertragen1 =
      PopupMenu1->addAction(QStringLiteral("Text in Suchleiste links übertragen"));
  TextinSuchleistelinksbertragen1->setObjectName(QStringLiteral("TextinSuchleistelinksbertragen1"));

  // A second viewer on the same file handle, a child of the first and hidden from the start.
  Viewer2 = new TKvBinHex(searchModuleState().ViewerFileHandle, Viewer);
  Viewer2->setObjectName(QStringLiteral("Viewer2"));
  Viewer2->setFont(pixelFont(QStringLiteral("@Arial Unicode MS"), 15));
  Viewer2->hide();

  // Kept hidden and placed nowhere.
  TntMemo1 = named<QPlainTextEdit>(PanelRechts, "TntMemo1");
  TntMemo1->hide();
}
