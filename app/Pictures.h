#pragma once
// The pictures drawn for this program, compiled into it (assets/Bilder.qrc).
#include <QPixmap>

namespace pictures {

enum Picture {
  Emblem,            // the main window's emblem in Image1
  DatabaseRow,       // 24 x 21 row picture; pure red stands for the list's brush colour
  SettingsGlyph,     // the settings buttons
  SearchGlyph,       // "&Suchen", "Lokale Suche"
  NewDatabaseGlyph,  // "Neue DB erstellen"
  ReindexGlyph,      // "DB erneut indizieren"
  CloseGlyph,        // "Schließen", "Abbrechen"
  FolderGlyph,       // the dialog's folder button
  BookmarkGlyph,     // "Lesezeichen speichern"
  InternetGlyph,     // "Suche im Internet"
  LoadGlyph,         // the document load buttons
  SortGlyph,         // "Sortierte Listen erstellen"
  LargerFontGlyph,   // the settings window's font buttons
  SmallerFontGlyph,
  CornerDecoration,  // 27 x 26, the search window's Image4
  SearchingAddress,  // 24 x 24 green symbol: addresses that search by themselves
  PlainAddress,      // 24 x 24 white symbol: the other addresses
  TopicPicture,      // 64 x 24 before every topic of the internet search
  ExistingListNote,  // covers the notes of the new-database dialog
  BrowserStandard,   // 40 x 40 browser symbols of the settings window
  BrowserIE,
  BrowserEdge,
  BrowserChrome,
  BrowserOpera,
  BrowserSafari,
  BrowserFirefox,
  BrowserEmpty,
};

QPixmap pixmap(Picture picture);
QImage image(Picture picture);

}  // namespace pictures
