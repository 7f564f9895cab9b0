/*
 * Builds the settings dialog at a fixed 447 by 642 size: each control is created under its object
 * name, given its caption, picture or check state, and placed at fixed coordinates anchored
 * top-left. The seven browser pictures are laid out in a loop and stored through pointers to their
 * members. The constructor then wires the handlers and runs FormCreate, which needs every picture
 * to exist. browserPictures and hintColorControls hand fixed groups of these controls to the rest
 * of the window's code.
 */
#include "main/Einstellform.h"

#include "app/DesignControls.h"
#include "app/Pictures.h"
#include "platform/classlib/Dialogs.h"

// Points to the first live dialog. The constructor sets it only when it is empty, and the
// destructor clears it only while it still points to that instance, so a second dialog never takes
// or drops the first one's place.
TEinstellform* Einstellform = nullptr;

using namespace design;

TEinstellform::TEinstellform(QWidget* parent) : QDialog(parent) {
  if (!Einstellform) Einstellform = this;
  setObjectName(QStringLiteral("Einstellform"));
  setWindowTitle(QStringLiteral("Einstellungen"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  setFixedSize(447, 642);
  // The client size given to every place call below, equal to the fixed window size.
  const QSize client(447, 642);

  SuchtextInClipbrdCheckBox =
      named<QCheckBox>(this, "SuchtextInClipbrdCheckBox",
                       QStringLiteral("Suchtext nach Suche in Zwischenablage kopieren"));
  SuchtextInClipbrdCheckBox->setChecked(true);
  place(SuchtextInClipbrdCheckBox, QRect(24, 16, 400, 24), akTopLeft, client);
  FarbenAendernButton = named<QPushButton>(this, "FarbenAendernButton",
                                           QStringLiteral("Fenster Hintergrund Farben ändern"));
  place(FarbenAendernButton, QRect(24, 52, 399, 36), akTopLeft, client);
  HinweistexteFarbenAendernButton = named<QPushButton>(
      this, "HinweistexteFarbenAendernButton", QStringLiteral("Hinweistexte Farben ändern"));
  place(HinweistexteFarbenAendernButton, QRect(24, 96, 399, 36), akTopLeft, client);
  Button1 = named<QPushButton>(this, "Button1", QStringLiteral("Standard wieder herstellen"));
  place(Button1, QRect(24, 140, 399, 36), akTopLeft, client);
  SortierungAnzeigenBitBtn = named<QPushButton>(
      this, "SortierungAnzeigenBitBtn", QStringLiteral("       Sortierte Listen erstellen       "));
  SortierungAnzeigenBitBtn->setIcon(pictures::pixmap(pictures::SortGlyph));
  SortierungAnzeigenBitBtn->setLayoutDirection(Qt::RightToLeft);  // picture on the right
  place(SortierungAnzeigenBitBtn, QRect(24, 184, 399, 36), akTopLeft, client);
  KurzhinweisImViewerZeigenCheckBox =
      named<QCheckBox>(this, "KurzhinweisImViewerZeigenCheckBox",
                       QStringLiteral("Kurzhinweis im Viewer an Mauscursor anzeigen"));
  KurzhinweisImViewerZeigenCheckBox->setChecked(true);
  place(KurzhinweisImViewerZeigenCheckBox, QRect(24, 232, 400, 24), akTopLeft, client);

  // The captions show beside the pictures; an empty caption leaves the picture alone.
  SpeedButton1 = speedButton(this, "SpeedButton1", QStringLiteral("+    "));
  SpeedButton1->setIcon(pictures::pixmap(pictures::LargerFontGlyph));
  SpeedButton1->setIconSize(QSize(36, 24));
  SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  place(SpeedButton1, QRect(24, 268, 76, 30), akTopLeft, client);
  Label1 = named<QLabel>(this, "Label1", QStringLiteral("Schriftgröße Text-Viewer"));
  Label1->setAlignment(Qt::AlignCenter);
  place(Label1, QRect(104, 272, 239, 22), akTopLeft, client);
  SpeedButton2 = speedButton(this, "SpeedButton2", QStringLiteral("-    "));
  SpeedButton2->setIcon(pictures::pixmap(pictures::SmallerFontGlyph));
  SpeedButton2->setIconSize(QSize(36, 24));
  SpeedButton2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  place(SpeedButton2, QRect(347, 268, 76, 30), akTopLeft, client);

  Label2 =
      named<QLabel>(this, "Label2", QStringLiteral("Diese Browser sind auf Ihrem PC installiert:"));
  place(Label2, QRect(24, 316, 400, 22), akTopLeft, client);
  Label4 = named<QLabel>(this, "Label4", QStringLiteral("Symbol anklicken für Browser Auswahl."));
  place(Label4, QRect(24, 340, 400, 22), akTopLeft, client);

  // control points at the member that receives the picture, so one loop can fill seven different
  // members.
  struct Browser {
    QLabel** control;
    const char* name;
    pictures::Picture picture;
    const char* hint;
  };
  const Browser browsers[] = {
      {&standard_Image, "standard_Image", pictures::BrowserStandard, "Standard Browser"},
      {&ie_Image, "ie_Image", pictures::BrowserIE, "Microsoft Internet Explorer"},
      {&edge_Image, "edge_Image", pictures::BrowserEdge, "Microsoft Edge"},
      {&chrome_Image, "chrome_Image", pictures::BrowserChrome, "Google Chrome"},
      {&opera_Image, "opera_Image", pictures::BrowserOpera, "Opera"},
      {&safari_Image, "safari_Image", pictures::BrowserSafari, "Safari"},
      {&firefox_Image, "firefox_Image", pictures::BrowserFirefox, "FireFox"},
  };
  // Pictures sit 58 pixels apart from x = 24, at 24, 82, 140, 198, 256, 314 and 372. The last one
  // ends at 412, inside the 447-wide window.
  int x = 24;
  for (const Browser& browser : browsers) {
    QLabel* image = named<QLabel>(this, browser.name);
    image->setPixmap(pictures::pixmap(browser.picture));
    image->setToolTip(QString::fromUtf8(browser.hint));
    image->setCursor(Qt::PointingHandCursor);
    place(image, QRect(x, 372, 40, 40), akTopLeft, client);
    *browser.control = image;
    x += 58;
  }
  leer_Image = named<QLabel>(this, "leer_Image");
  leer_Image->setPixmap(pictures::pixmap(pictures::BrowserEmpty));
  // The empty picture shares the first slot's place and stays hidden. FormCreate copies its pixmap
  // onto the browsers that were not found.
  place(leer_Image, QRect(24, 372, 40, 40), akTopLeft, client);
  leer_Image->hide();

  Label5 = named<QLabel>(this, "Label5",
                         QStringLiteral("Ihre Browser Standardeinstellung wird NICHT geändert."));
  place(Label5, QRect(24, 424, 400, 22), akTopLeft, client);
  Label3 = named<QLabel>(this, "Label3",
                         QStringLiteral("Dieser Browser zeigt aktuell die Suchergebnisse an:"));
  place(Label3, QRect(24, 472, 400, 22), akTopLeft, client);
  AktuellerBrowser_Image = named<QLabel>(this, "AktuellerBrowser_Image");
  // Reads standard_Image's pixmap, so the browser loop must have run first.
  // PruefeWelcheBrowserInstalliert may later set the current choice's picture here.
  AktuellerBrowser_Image->setPixmap(standard_Image->pixmap());
  place(AktuellerBrowser_Image, QRect(203, 502, 40, 40), akTopLeft, client);

  OkButton = named<QPushButton>(this, "OkButton", QStringLiteral("OK"));
  // Default makes Enter press OK.
  OkButton->setDefault(true);
  place(OkButton, QRect(90, 578, 120, 36), akTopLeft, client);
  AbbruchButton = named<QPushButton>(this, "AbbruchButton", QStringLiteral("&Abbruch"));
  place(AbbruchButton, QRect(236, 578, 120, 36), akTopLeft, client);

  ColorDialog1 = new QColorDialog(this);
  ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));

  // ConnectHandlers installs the event filter on the browser pictures, and FormCreate hides and
  // checks them, so both must follow the creation of every control.
  ConnectHandlers();
  FormCreate();
}

TEinstellform::~TEinstellform() {
  if (Einstellform == this) Einstellform = nullptr;
}

std::array<QLabel*, 7> TEinstellform::browserPictures() const {
  // The row's order, the same order as the handler table in eventFilter and as kPictures. Both
  // index these pictures by position.
  return {standard_Image, ie_Image,     edge_Image,   chrome_Image,
          opera_Image,    safari_Image, firefox_Image};
}

QList<QWidget*> TEinstellform::hintColorControls() const {
  // The controls whose font colour takes the hint colour when there is no main window.
  return {SuchtextInClipbrdCheckBox,
          KurzhinweisImViewerZeigenCheckBox,
          Label1,
          Label2,
          Label3,
          Label4,
          Label5};
}
