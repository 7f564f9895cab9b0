/*
 * Builds the fixed-size new-database dialog in code: labels, the name, extension and folder
 * fields, a folder button, a framed note area that Image1 can cover, and the OK and Abbruch
 * buttons. Each control gets fixed coordinates inside a 540 by 436 client area. connectBehaviour
 * wires the behaviour once all controls exist, and Abbruch, Escape and the close button end with
 * mrCancel. The global OKBottomDlg points to the first dialog created and is reset only when that
 * dialog is destroyed.
 */
#include "main/OKBottomDlg.h"

#include "app/DesignControls.h"
#include "app/Pictures.h"
#include "platform/classlib/Dialogs.h"

TOKBottomDlg* OKBottomDlg = nullptr;

using namespace design;

TOKBottomDlg::TOKBottomDlg(QWidget* parent) : QDialog(parent) {
  // Only the first dialog registers itself; a later one leaves the global unchanged.
  if (!OKBottomDlg) OKBottomDlg = this;
  setObjectName(QStringLiteral("OKBottomDlg"));
  // Single border with the system-menu icon only; client area 540 x 436.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Neue Datenbank"));
  setFixedSize(540, 436);
  // place gets the client size together with each rectangle and the top-left anchor.
  const QSize client(540, 436);
  const QFont fieldFont = pixelFont(QStringLiteral("Arial Unicode MS"), 15);

  Label1 = named<QLabel>(this, "Label1", QStringLiteral("Name der Datenbank: "));
  place(Label1, QRect(24, 20, 490, 20), akTopLeft, client);
  Edit1 = named<QLineEdit>(this, "Edit1");
  Edit1->setFont(fieldFont);
  place(Edit1, QRect(24, 42, 490, 28), akTopLeft, client);
  Label2 = named<QLabel>(this, "Label2", QStringLiteral("Endung PDF-Dateien:"));
  place(Label2, QRect(24, 82, 490, 20), akTopLeft, client);
  // The extension is fixed to "*.pdf" and cannot be edited.
  Edit3 = named<QLineEdit>(this, "Edit3", QStringLiteral("*.pdf"));
  Edit3->setReadOnly(true);
  Edit3->setFont(fieldFont);
  place(Edit3, QRect(24, 104, 160, 28), akTopLeft, client);
  Label3 = named<QLabel>(this, "Label3", QStringLiteral("Ausgewähltes Laufwerk oder Ordner:"));
  place(Label3, QRect(24, 144, 490, 20), akTopLeft, client);
  Edit2 = named<QLineEdit>(this, "Edit2");
  Edit2->setFont(fieldFont);
  // The field's default context menu is turned off.
  Edit2->setContextMenuPolicy(Qt::NoContextMenu);
  place(Edit2, QRect(24, 166, 440, 28), akTopLeft, client);
  OrdnerwaehlenButton = named<QPushButton>(this, "OrdnerwaehlenButton");
  OrdnerwaehlenButton->setIcon(pictures::pixmap(pictures::FolderGlyph));
  OrdnerwaehlenButton->setIconSize(QSize(24, 24));
  place(OrdnerwaehlenButton, QRect(472, 164, 42, 32), akTopLeft, client);

  Bevel2 = named<QFrame>(this, "Bevel2");
  Bevel2->setFrameStyle(QFrame::Box | QFrame::Sunken);
  place(Bevel2, QRect(16, 214, 508, 130), akTopLeft, client);
  Label4 = named<QLabel>(
      this, "Label4",
      QStringLiteral("Nach dem Sie OK betätigt haben, wird eine Hauptdateienliste erstellt.  "
                     "Dafür wird das "));
  Label5 = named<QLabel>(
      this, "Label5",
      QStringLiteral("Programm \"Koridax.exe\" gestartet. Dieses braucht Administratorrechte."));
  Label6 = named<QLabel>(
      this, "Label6",
      QStringLiteral("Deshalb müssen Sie die Frage der Benutzerkontensteuerung mit \"Ja\" "
                     "bestätigen."));
  // The three notes stand 30 pixels apart at 236, 266 and 296, each 22 high, inside Bevel2, which
  // spans 214 to 344.
  int y = 236;
  for (QLabel* label : {Label4, Label5, Label6}) {
    label->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    place(label, QRect(24, y, 494, 22), akTopLeft, client);
    y += 30;
  }
  Image1 = named<QLabel>(this, "Image1");
  Image1->setPixmap(pictures::pixmap(pictures::ExistingListNote));
  Image1->setScaledContents(true);
  // Image1 takes exactly Bevel2's rectangle, so when it is shown it hides the three notes; it
  // starts hidden.
  place(Image1, QRect(16, 214, 508, 130), akTopLeft, client);
  Image1->hide();

  OKBtn = named<QPushButton>(this, "OKBtn", QStringLiteral("&OK"));
  OKBtn->setDefault(true);
  place(OKBtn, QRect(150, 372, 110, 36), akTopLeft, client);
  CancelBtn = named<QPushButton>(this, "CancelBtn", QStringLiteral("&Abbruch"));
  place(CancelBtn, QRect(280, 372, 110, 36), akTopLeft, client);

  // Abbruch goes through reject, so it gives the same mrCancel as Escape.
  connect(CancelBtn, &QPushButton::clicked, this, &TOKBottomDlg::reject);

  DateingabePopupMenu1 = new QMenu(this);
  DateingabePopupMenu1->setObjectName(QStringLiteral("DateingabePopupMenu1"));
  PfadausZwischenablageeinfgen1 =
      DateingabePopupMenu1->addAction(QStringLiteral("Pfad aus Zwischenablage einfügen"));
  PfadausZwischenablageeinfgen1->setObjectName(QStringLiteral("PfadausZwischenablageeinfgen1"));
  // This comes last because the wiring needs every control and the popup menu to exist.
  connectBehaviour();
}

void TOKBottomDlg::reject() {
  done(platform::mrCancel);
}

TOKBottomDlg::~TOKBottomDlg() {
  // The global is cleared only when it points to this dialog, so destroying a later dialog leaves
  // it set.
  if (OKBottomDlg == this) OKBottomDlg = nullptr;
}

QList<QWidget*> TOKBottomDlg::hintColorControls() const {
  return {Label1, Label2, Label3, Label4, Label5, Label6};
}
