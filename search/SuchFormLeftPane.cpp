// The search window's left pane: search field, history list, options, the internet search and
// the sorted-list panel.
#include "app/DesignControls.h"
#include "app/Pictures.h"
#include "search/SuchForm.h"
#include "search/SuchFormRegions.h"

using namespace design;
using namespace suchform;

// Each place call gives the design rectangle with the size of the region it belongs to (kLeftPane
// for the pane's own children, kPanel2 inside Panel2) and the edges the control keeps when the
// region resizes.
void TSuchForm::CreateLeftPane() {
  // The family used for the search field and the history list.
  const QString arialUnicode = QStringLiteral("Arial Unicode MS");
  // Left pane.
  TntEdit2 = named<QLineEdit>(PanelLinks, "TntEdit2");
  TntEdit2->setToolTip(
      QStringLiteral("Suchworteingabe. Linker Mausklick öffnet/schließt vorhandene Liste."));
  TntEdit2->setFont(pixelFont(arialUnicode, 16));
  // The field stretches with the pane while the "X" button beside it stays at the right edge.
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
  // Created without a place and kept hidden.
  Label3->hide();

  Panel2 = named<QFrame>(PanelLinks, "Panel2");
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  // Same rectangle as Bevel5 and the sorted-list controls; SuchImInternetBtnClick tests whether
  // Panel2 is hidden to tell which of the two is showing.
  place(Panel2, QRect(8, 146, 467, 241), akAll, kLeftPane);
  Label5 = named<QLabel>(Panel2, "Label5",
                         QStringLiteral("Für die Suche im Internet, hier eine Adresse wählen:"));
  // Panel2's children use kPanel2, which equals Panel2's own design size of 467 by 241.
  place(Label5, QRect(8, 6, 450, 20), akLeft | akTop, kPanel2);
  TntComboBox1 = named<QComboBox>(Panel2, "TntComboBox1");
  TntComboBox1->setMaxVisibleItems(15);
  place(TntComboBox1, QRect(8, 28, 450, 30), akLeft | akTop | akRight, kPanel2);
  TntListBox1 = named<QListWidget>(Panel2, "TntListBox1");
  // Starts disabled; applySearchTextPresent turns it on once a search text is present.
  TntListBox1->setEnabled(false);
  // ConnectInternetSearch turns this sorting off again, since the list keeps its own order.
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
  // A plain bar: Qt's percentage beside it would read "0%" after every run.
  ProgressBar1->setTextVisible(false);
  place(ProgressBar1, QRect(20, 180, 440, 20), akLeft | akTop | akRight, kLeftPane);
  RadioGroup1 = named<QGroupBox>(PanelLinks, "RadioGroup1");
  // The radio buttons are children of PanelLinks, not of this group box, and are only placed over
  // it; Qt's auto-exclusion therefore groups them with the other radio buttons of PanelLinks.
  place(RadioGroup1, QRect(20, 206, 440, 96), akLeft | akTop, kLeftPane);
  nurWoerterButton =
      named<QRadioButton>(PanelLinks, "nurWoerterButton", QStringLiteral("Nur Wörter"));
  // "Nur Wörter" is the choice on start.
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
  // openForSearch reads this colour back: anything other than the window colour counts as the grey
  // list of searches without a document.
  setColor(TntListBox2, platform::clScrollBar);
  place(TntListBox2, QRect(8, 36, 464, 220), akLeft | akTop | akRight, kLeftPane);
  // Stays hidden until a click in the search field opens it.
  TntListBox2->hide();
}
