// The search window's bottom bar: the search, load, title-position and cancel buttons.
#include <optional>

#include "app/DesignControls.h"
#include "app/Pictures.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/Dialogs.h"
#include "search/SuchForm.h"
#include "search/SuchFormRegions.h"

using namespace design;
using namespace suchform;

// Builds the bottom bar's eight buttons on PanelUnten through one helper; each is placed by its
// rectangle and anchors, so this runs after PanelUnten exists.
void TSuchForm::CreateBottomBar() {
  // Bottom bar.
  auto bitButton = [this](const char* name, const QString& caption, const QString& hint,
                          std::optional<pictures::Picture> glyph, const QRect& rect,
                          unsigned anchors) {
    auto* button = named<QPushButton>(PanelUnten, name, caption);
    button->setToolTip(hint);
    // A button given std::nullopt shows its caption only; a glyph is drawn at 24 by 24.
    if (glyph) {
      button->setIcon(pictures::pixmap(*glyph));
      button->setIconSize(QSize(24, 24));
    }
    place(button, rect, anchors, kBottomBar);
    return button;
  };
  // The visible buttons sit left to right with a 6-pixel gap: 8 plus 170 ends at 178, so OKBtn
  // starts at 184; 184 plus 150 gives 340, and 340 plus 190 gives 536 for UTF8LadenButton.
  SuchImInternetBtn = bitButton("SuchImInternetBtn", QStringLiteral("Suche im Internet"),
                                QStringLiteral("Mit ausgewählter Website -Adresse suchen."),
                                pictures::InternetGlyph, QRect(8, 10, 170, 42), akLeft | akTop);
  OKBtn = bitButton("OKBtn", QStringLiteral("Lokale Suche"),
                    QStringLiteral("Lokale Suche auf Datenträger."), pictures::SearchGlyph,
                    QRect(184, 10, 150, 42), akLeft | akTop);
  // The button's modal result closes the window after the handler, whatever it did (also when
  // the handler ends with an error, which is shown in the standard box); a cancel during the
  // search makes it 2.
  connect(OKBtn, &QPushButton::clicked, this, &TSuchForm::OKBtnClicked);
  ZeilenAlsListeSortieren =
      bitButton("ZeilenAlsListeSortieren", QStringLiteral("Sortierte Textliste laden"),
                QStringLiteral("Den Text in einer sortierten Liste anzeigen"), std::nullopt,
                QRect(340, 10, 190, 42), akLeft | akTop);
  // Starts disabled; SuchbegriffeLadenUTF8 enables it only when the UTF-8 sorted-list file exists.
  ZeilenAlsListeSortieren->setEnabled(false);
  UTF8LadenButton = bitButton("UTF8LadenButton", QStringLiteral("Textinhalt laden"),
                              QStringLiteral("Utf8-Text-Dokument laden"), pictures::LoadGlyph,
                              QRect(536, 10, 170, 42), akLeft | akTop);
  // AnsiLadenButton, UnicodeLadenButton and Button4 share the slot at x 712 and each starts
  // hidden, so the bar shows none of them until code shows one.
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
  // CancelBtn alone is anchored top and right, so it keeps its distance from the right edge when
  // the bar widens, while the others stay at the left.
  CancelBtn =
      bitButton("CancelBtn", QStringLiteral("Abbrechen"), QStringLiteral("Schließt das Fenster"),
                pictures::CloseGlyph, QRect(881, 10, 130, 42), akTop | akRight);
}
