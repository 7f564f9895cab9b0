/*
 * Maps each Picture to a file name in the compiled-in resource folder and loads it, registering
 * the library's resources once before the first load.
 */
#include "app/Pictures.h"

#include <QImage>

// Resources of a static library must be registered by name before the first use.
static void registerPictures() {
  // The lambda-initialised static runs Q_INIT_RESOURCE exactly once, even when first reached from
  // several threads; the macro cannot be used inside a namespace, so this helper stands outside
  // pictures.
  static const bool done = [] {
    Q_INIT_RESOURCE(Bilder);
    return true;
  }();
  (void)done;
}

namespace pictures {

namespace {

const char* fileName(Picture picture) {
  switch (picture) {
    case Emblem:
      return "Emblem.png";
    case DatabaseRow:
      return "Datenbankzeile.png";
    case SettingsGlyph:
      return "Einstellungen.png";
    case SearchGlyph:
      return "Suchen.png";
    case NewDatabaseGlyph:
      return "NeueDB.png";
    case ReindexGlyph:
      return "Neuindizieren.png";
    case CloseGlyph:
      return "Schliessen.png";
    case FolderGlyph:
      return "Ordner.png";
    case BookmarkGlyph:
      return "Lesezeichen.png";
    case InternetGlyph:
      return "Internet.png";
    case LoadGlyph:
      return "Laden.png";
    case SortGlyph:
      return "Sortieren.png";
    case LargerFontGlyph:
      return "Schrift_groesser.png";
    case SmallerFontGlyph:
      return "Schrift_kleiner.png";
    case CornerDecoration:
      return "Ecke.png";
    case SearchingAddress:
      return "Adresse_gruen.png";
    case PlainAddress:
      return "Adresse_weiss.png";
    case TopicPicture:
      return "Thema.png";
    case ExistingListNote:
      return "Liste_vorhanden.png";
    case BrowserStandard:
      return "Browser_standard.jpg";
    case BrowserIE:
      return "Browser_ie.jpg";
    case BrowserEdge:
      return "Browser_edge.jpg";
    case BrowserChrome:
      return "Browser_chrome.jpg";
    case BrowserOpera:
      return "Browser_opera.jpg";
    case BrowserSafari:
      return "Browser_safari.jpg";
    case BrowserFirefox:
      return "Browser_firefox.jpg";
    case BrowserEmpty:
      return "Browser_leer.jpg";
  }
  // Reached only for a value outside the enum; the resulting path names no resource, so the loaded
  // QImage is null.
  return "";
}

}  // namespace

QImage image(Picture picture) {
  registerPictures();
  // Each call reads and decodes the file again; nothing is cached.
  return QImage(QStringLiteral(":/bilder/") + QLatin1String(fileName(picture)));
}

QPixmap pixmap(Picture picture) {
  // A null image gives a null pixmap.
  return QPixmap::fromImage(image(picture));
}

}  // namespace pictures
