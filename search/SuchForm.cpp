#include "search/SuchForm.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include "common/MachPause.h"
#include "main/DesignControls.h"
#include "main/Pictures.h"
#include "search/KvBinHex.h"
#include "search/SearchModuleState.h"
#include "search/StreamSearch.h"

TSuchForm* SuchForm = nullptr;

using namespace design;

namespace {

// Design client sizes of the window's regions (window 1035 x 536).
const QSize kLeftPane(483, 395);
const QSize kRightPane(534, 395);
const QSize kBottomBar(1019, 63);
const QSize kPanel2(467, 241);

}  // namespace

TSuchForm::TSuchForm(QWidget* parent) : QDialog(parent) {
  if (!SuchForm) SuchForm = this;
  setObjectName(QStringLiteral("SuchForm"));
  CreateControls();
}

TSuchForm::~TSuchForm() {
  if (SuchForm == this) SuchForm = nullptr;
}

void TSuchForm::CreateControls() {
  // A sizeable window without a caption text of its own, in the middle of the desktop.
  setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  setColor(this, platform::clActiveBorder);
  const QString arialUnicode = QStringLiteral("Arial Unicode MS");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // Tool bar: title, separator, help and settings at the right edge.
  ToolBar1 = named<QFrame>(this, "ToolBar1");
  ToolBar1->setFixedHeight(40);
  layout->addWidget(ToolBar1);
  SpeedButton3 = speedButton(ToolBar1, "SpeedButton3", QStringLiteral("  Varnik-PDF 4.0"));
  SpeedButton3->setEnabled(false);
  SpeedButton3->setFont(pixelFont(arialUnicode, 18, true));
  SpeedButton3->setGeometry(0, 3, 172, 33);
  ToolButton1 = named<QWidget>(ToolBar1, "ToolButton1");
  SpeedButton1 = speedButton(ToolBar1, "SpeedButton1", QStringLiteral("?"));
  QFont helpFont = SpeedButton1->font();
  helpFont.setBold(true);
  SpeedButton1->setFont(helpFont);
  setFontColor(SpeedButton1, platform::clWhite);
  SpeedButton1->resize(42, 33);
  SpeedButton2 = speedButton(ToolBar1, "SpeedButton2", QString());
  SpeedButton2->setIcon(pictures::pixmap(pictures::SettingsGlyph));
  SpeedButton2->setIconSize(QSize(24, 24));
  SpeedButton2->resize(42, 33);

  Splitter1 = named<QSplitter>(this, "Splitter1", Qt::Horizontal);
  Splitter1->setHandleWidth(2);
  Splitter1->setChildrenCollapsible(false);
  Splitter1->setOpaqueResize(true);
  Splitter1->setStyleSheet(QStringLiteral("QSplitter::handle { background: silver; }"));
  layout->addWidget(Splitter1, 1);
  PanelLinks = named<QFrame>(Splitter1, "PanelLinks");
  PanelLinks->resize(kLeftPane);
  PanelLinks->setMinimumWidth(460);
  PanelRechts = named<QFrame>(Splitter1, "PanelRechts");
  PanelRechts->resize(kRightPane);
  PanelRechts->setMinimumWidth(100);
  Splitter1->addWidget(PanelLinks);
  Splitter1->addWidget(PanelRechts);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({483, 534});

  PanelUnten = named<QFrame>(this, "PanelUnten");
  PanelUnten->setFixedHeight(63);
  PanelUnten->resize(kBottomBar);
  layout->addWidget(PanelUnten);

  // Left pane.
  TntEdit2 = named<QLineEdit>(PanelLinks, "TntEdit2");
  TntEdit2->setToolTip(
      QStringLiteral("Suchworteingabe. Linker Mausklick öffnet/schließt vorhandene Liste."));
  TntEdit2->setFont(pixelFont(arialUnicode, 16));
  place(TntEdit2, QRect(8, 8, 420, 26), akLeft | akTop | akRight, kLeftPane);
  Button1 = named<QPushButton>(PanelLinks, "Button1", QStringLiteral("X"));
  Button1->setToolTip(QStringLiteral("Suchworttext löschen."));
  place(Button1, QRect(432, 8, 40, 26), akTop | akRight, kLeftPane);
  GrossKleinBeachten =
      named<QCheckBox>(PanelLinks, "GrossKleinBeachten",
                       QStringLiteral("Bei lokaler Suche die Groß / Kleinschr. beachten"));
  place(GrossKleinBeachten, QRect(8, 40, 464, 22), akLeft | akTop, kLeftPane);
  NurGanzeWoerterCheckBox = named<QCheckBox>(PanelLinks, "NurGanzeWoerterCheckBox",
                                             QStringLiteral("Bei lokaler Suche nur ganze Wörter"));
  place(NurGanzeWoerterCheckBox, QRect(8, 62, 464, 22), akLeft | akTop, kLeftPane);
  Label1 = named<QLabel>(PanelLinks, "Label1");
  QFont boldFont = Label1->font();
  boldFont.setBold(true);
  Label1->setFont(boldFont);
  Label1->setWordWrap(false);
  place(Label1, QRect(8, 88, 470, 54), akLeft | akTop, kLeftPane);
  Label3 = named<QLabel>(PanelLinks, "Label3");
  Label3->hide();

  Panel2 = named<QFrame>(PanelLinks, "Panel2");
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  place(Panel2, QRect(8, 146, 467, 241), akAll, kLeftPane);
  Label5 = named<QLabel>(Panel2, "Label5",
                         QStringLiteral("Für die Suche im Internet, hier eine Adresse wählen:"));
  place(Label5, QRect(8, 6, 450, 20), akLeft | akTop, kPanel2);
  TntComboBox1 = named<QComboBox>(Panel2, "TntComboBox1");
  TntComboBox1->setMaxVisibleItems(15);
  place(TntComboBox1, QRect(8, 28, 450, 30), akLeft | akTop | akRight, kPanel2);
  TntListBox1 = named<QListWidget>(Panel2, "TntListBox1");
  TntListBox1->setEnabled(false);
  TntListBox1->setSortingEnabled(true);
  place(TntListBox1, QRect(8, 62, 450, 145), akAll, kPanel2);
  TntLabel1 = named<QLabel>(Panel2, "TntLabel1", QStringLiteral("Suchtext: "));
  place(TntLabel1, QRect(8, 212, 450, 22), akLeft | akBottom | akRight, kPanel2);

  // The sorted-list panel lies in the place of Panel2.
  Bevel5 = named<QFrame>(PanelLinks, "Bevel5");
  Bevel5->setFrameStyle(QFrame::Box | QFrame::Sunken);
  place(Bevel5, QRect(8, 146, 467, 241), akAll, kLeftPane);
  Label4 = named<QLabel>(PanelLinks, "Label4", QStringLiteral("  "));
  place(Label4, QRect(20, 156, 440, 20), akLeft | akTop, kLeftPane);
  ProgressBar1 = named<QProgressBar>(PanelLinks, "ProgressBar1");
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  place(ProgressBar1, QRect(20, 180, 440, 20), akLeft | akTop | akRight, kLeftPane);
  RadioGroup1 = named<QGroupBox>(PanelLinks, "RadioGroup1");
  place(RadioGroup1, QRect(20, 206, 440, 96), akLeft | akTop, kLeftPane);
  nurWoerterButton =
      named<QRadioButton>(PanelLinks, "nurWoerterButton", QStringLiteral("Nur Wörter"));
  nurWoerterButton->setChecked(true);
  place(nurWoerterButton, QRect(32, 214, 410, 24), akLeft | akTop, kLeftPane);
  nurSaetzeButton =
      named<QRadioButton>(PanelLinks, "nurSaetzeButton", QStringLiteral("Nur Sätze (Phrasen)"));
  place(nurSaetzeButton, QRect(32, 242, 410, 24), akLeft | akTop, kLeftPane);
  WoerterUndSaetzeButton =
      named<QRadioButton>(PanelLinks, "WoerterUndSaetzeButton", QStringLiteral("Wörter und Sätze"));
  place(WoerterUndSaetzeButton, QRect(32, 270, 410, 24), akLeft | akTop, kLeftPane);
  SortierteListenErstellenButton = named<QPushButton>(PanelLinks, "SortierteListenErstellenButton",
                                                      QStringLiteral("Sortierte Listen erstellen"));
  place(SortierteListenErstellenButton, QRect(20, 310, 215, 34), akLeft | akTop, kLeftPane);
  SortAbbrechenButton = named<QPushButton>(PanelLinks, "SortAbbrechenButton",
                                           QStringLiteral("Abbrechen / Schließen"));
  place(SortAbbrechenButton, QRect(245, 310, 215, 34), akLeft | akTop, kLeftPane);

  // The history list opens over the options below the search field.
  TntListBox2 = named<QListWidget>(PanelLinks, "TntListBox2");
  TntListBox2->setToolTip(QStringLiteral("Linker Mausklick fügt die Auswahl ein."));
  TntListBox2->setFont(pixelFont(arialUnicode, 15));
  setColor(TntListBox2, platform::clScrollBar);
  place(TntListBox2, QRect(8, 36, 464, 220), akLeft | akTop | akRight, kLeftPane);
  TntListBox2->hide();

  // Bottom bar.
  auto bitButton = [this](const char* name, const QString& caption, const QString& hint,
                          std::optional<pictures::Picture> glyph, const QRect& rect,
                          unsigned anchors) {
    auto* button = named<QPushButton>(PanelUnten, name, caption);
    button->setToolTip(hint);
    if (glyph) {
      button->setIcon(pictures::pixmap(*glyph));
      button->setIconSize(QSize(24, 24));
    }
    place(button, rect, anchors, kBottomBar);
    return button;
  };
  SuchImInternetBtn = bitButton("SuchImInternetBtn", QStringLiteral("Suche im Internet"),
                                QStringLiteral("Mit ausgewählter Website -Adresse suchen."),
                                pictures::InternetGlyph, QRect(8, 10, 170, 42), akLeft | akTop);
  OKBtn = bitButton("OKBtn", QStringLiteral("Lokale Suche"),
                    QStringLiteral("Lokale Suche auf Datenträger."), pictures::SearchGlyph,
                    QRect(184, 10, 150, 42), akLeft | akTop);
  ZeilenAlsListeSortieren =
      bitButton("ZeilenAlsListeSortieren", QStringLiteral("Sortierte Textliste laden"),
                QStringLiteral("Den Text in einer sortierten Liste anzeigen"), std::nullopt,
                QRect(340, 10, 190, 42), akLeft | akTop);
  ZeilenAlsListeSortieren->setEnabled(false);
  UTF8LadenButton = bitButton("UTF8LadenButton", QStringLiteral("Textinhalt laden"),
                              QStringLiteral("Utf8-Text-Dokument laden"), pictures::LoadGlyph,
                              QRect(536, 10, 170, 42), akLeft | akTop);
  AnsiLadenButton = bitButton("AnsiLadenButton", QStringLiteral("ANSI-Text"),
                              QStringLiteral("ANSI-Text-Dokument laden"), pictures::LoadGlyph,
                              QRect(712, 10, 120, 42), akLeft | akTop);
  AnsiLadenButton->hide();
  UnicodeLadenButton = bitButton("UnicodeLadenButton", QStringLiteral("Unicode"),
                                 QStringLiteral("Unicode-Text-Dokument laden"), pictures::LoadGlyph,
                                 QRect(712, 10, 120, 42), akLeft | akTop);
  UnicodeLadenButton->hide();
  Button4 = bitButton("Button4", QStringLiteral("Titelpositionen erstellen"), QString(),
                      std::nullopt, QRect(712, 10, 160, 42), akLeft | akTop);
  Button4->hide();
  CancelBtn =
      bitButton("CancelBtn", QStringLiteral("Abbrechen"), QStringLiteral("Schließt das Fenster"),
                pictures::CloseGlyph, QRect(881, 10, 130, 42), akTop | akRight);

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
  place(Image4, QRect(kRightPane.width() - 27, 0, 27, 26), akTop | akRight, kRightPane);
  TntEdit1 = named<QLineEdit>(PanelRechts, "TntEdit1");
  TntEdit1->setToolTip(QStringLiteral("Suchwort eingeben für Textsuche in Liste"));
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

  Viewer = new TKvBinHex(PanelRechts);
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
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  TextinSuchleistelinksbertragen1 =
      PopupMenu1->addAction(QStringLiteral("Text in Suchleiste links übertragen"));
  TextinSuchleistelinksbertragen1->setObjectName(QStringLiteral("TextinSuchleistelinksbertragen1"));

  Viewer2 = new TKvBinHex(Viewer);
  Viewer2->setObjectName(QStringLiteral("Viewer2"));
  Viewer2->setFont(pixelFont(QStringLiteral("@Arial Unicode MS"), 15));
  Viewer2->hide();

  TntMemo1 = named<QPlainTextEdit>(PanelRechts, "TntMemo1");
  TntMemo1->hide();

  // Hidden at window level.
  chkUnicode = named<QCheckBox>(this, "chkUnicode");
  chkUnicode->hide();
  chkUnicodeBE = named<QCheckBox>(this, "chkUnicodeBE");
  chkUnicodeBE->hide();
  ClipbrdTntEdit = named<QLineEdit>(this, "ClipbrdTntEdit");
  ClipbrdTntEdit->hide();
  PhraseCheckBox = named<QCheckBox>(this, "PhraseCheckBox");
  PhraseCheckBox->hide();
  OderCheckBox = named<QCheckBox>(this, "OderCheckBox");
  OderCheckBox->hide();
  Image1 = named<QLabel>(this, "Image1");
  Image1->setPixmap(pictures::pixmap(pictures::SearchingAddress));
  Image1->hide();
  Image2 = named<QLabel>(this, "Image2");
  Image2->setPixmap(pictures::pixmap(pictures::PlainAddress));
  Image2->hide();
  Image3 = named<QLabel>(this, "Image3");
  Image3->setPixmap(pictures::pixmap(pictures::TopicPicture));
  Image3->hide();

  Search = new TKvStreamSearch(this);
  Search->setObjectName(QStringLiteral("Search"));
  // The stream search reads its options from the window's two check boxes at every step.
  Search->SetContext(
      makeModuleStateSearchContext([this] { return GrossKleinBeachten->isChecked(); },
                                   [this] { return NurGanzeWoerterCheckBox->isChecked(); }));
  Timer1 = new platform::TTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  Timer1->setEnabled(false);
  Timer2 = new platform::TTimer(this);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  Timer2->setInterval(1000);
  Timer2->setEnabled(false);
  MachPause1 = new TMachPause(this);
  MachPause1->setObjectName(QStringLiteral("MachPause1"));
  MachPause1->setInterval(1000);

  resize(1035, 536);
  LayoutToolBar();
}

QList<QWidget*> TSuchForm::hintColorControls() const {
  return {GrossKleinBeachten,
          NurGanzeWoerterCheckBox,
          nurWoerterButton,
          nurSaetzeButton,
          WoerterUndSaetzeButton,
          Label1,
          Label2,
          Label3,
          Label5,
          TntLabel1,
          Label8,
          OderCheckBox,
          PhraseCheckBox,
          SpeedButton1,
          SpeedButton2};
}

void TSuchForm::setViewerMemoHint(const QString& hint) {
  viewerMemoHint_ = hint;
  ViewerMemo->setToolTip(viewerMemoHintsShown_ ? hint : QString());
}

void TSuchForm::setViewerMemoHintsShown(bool shown) {
  viewerMemoHintsShown_ = shown;
  ViewerMemo->setToolTip(shown ? viewerMemoHint_ : QString());
}

void TSuchForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The main window keeps the stored size of this window only while it is not maximized.
  searchModuleState().SearchWindowMaximized = isMaximized();
  LayoutToolBar();
}

void TSuchForm::LayoutToolBar() {
  const int separator = width() - 3 * SpeedButton1->width() - SpeedButton3->width() + 2;
  int x = SpeedButton3->x() + SpeedButton3->width();
  ToolButton1->setGeometry(x, 3, std::max(separator, 0), 33);
  x += ToolButton1->width();
  SpeedButton1->move(x, 3);
  SpeedButton2->move(x + SpeedButton1->width(), 3);
}
