#pragma once
// The settings store of the main program: string values under one key of the current user.
// Each call opens the key, does its one read or write and closes it again; there is no cache,
// so a value written anywhere (also by a second running program) is seen by the next read.
#include <QString>

// HKEY_CURRENT_USER path of every setting, the trailing "\" included.
inline const QString SettingsKey = QStringLiteral("Software\\Heldrun\\Varnik-PDF\\");

// Value is emptied, then receives the value's text; a missing key or value gives an empty
// text. Name and text pass through the ANSI code page (what it lacks arrives as "?").
// Raises platform::VclError "Ungültiger Datentyp für '%s'" for a value of another type.
void LeseRegKey(const QString& key, const QString& name, QString& value);

// Writes the text as a string value, creating the key when missing. Raises
// platform::VclError "Konnte Daten für '%s' nicht setzen" when the write is refused.
void SchreibeRegKey(const QString& key, const QString& name, const QString& value);

// One value under SettingsKey, read as a result and written, for callers that need no other key.
inline QString readSetting(const QString& name) {
  QString value;
  LeseRegKey(SettingsKey, name, value);
  return value;
}
inline void writeSetting(const QString& name, const QString& value) {
  SchreibeRegKey(SettingsKey, name, value);
}

// One setting: the value's name and the kind of text stored in it. Every read and write of a
// setting names its entry here, so a name is written in one place only.
enum class SettingType {
  Text,     // any text ("Browser": "standard", "firefox.exe", ...)
  Decimal,  // a number as decimal text (sizes, indexes)
  Colour,   // a colour as the class library writes it ("clBlack", "$000090FF")
  Switch,   // "1" or "0"
};

struct Setting {
  const char* name;
  SettingType type;
  // What the first run writes; nullptr when the main window works the value out then (the
  // colours and the widths), or when the first run writes nothing.
  const char* firstRunDefault = nullptr;

  QString key() const { return QString::fromLatin1(name); }
  QString read() const { return readSetting(key()); }
  void write(const QString& value) const { writeSetting(key(), value); }
};

namespace settings {

inline constexpr Setting SelectedDatabase{"Ausgewaehlte_Datenbank", SettingType::Decimal, "-1"};
inline constexpr Setting WebTopic{"Themen-Webseite", SettingType::Decimal, "0"};
inline constexpr Setting SelectedWebPage{"Ausgewaehlte_Webseite", SettingType::Decimal, "0"};
inline constexpr Setting WindowColor{"Farbe", SettingType::Colour};
inline constexpr Setting HintColor{"HinweistextFarbe", SettingType::Colour};
inline constexpr Setting MainWindowHeight{"Hoehe", SettingType::Decimal, "506"};
inline constexpr Setting MainWindowWidth{"Weite", SettingType::Decimal};
inline constexpr Setting SearchWindowHeight{"SHoehe", SettingType::Decimal, "500"};
inline constexpr Setting SearchWindowWidth{"SWeite", SettingType::Decimal};
inline constexpr Setting Browser{"Browser", SettingType::Text, "standard"};
inline constexpr Setting CopySearchText{"Suchwort_in_Zwischenablage_kopieren", SettingType::Switch,
                                        "1"};
inline constexpr Setting ViewerHints{"Kurzhinweis_imViewer_anzeigen", SettingType::Switch, "1"};
inline constexpr Setting ViewerFontSize{"SchriftsizeTextViewer", SettingType::Decimal};
// The viewer font sizes in points that the settings window's buttons and the viewer's own zoom
// offer; a stored size outside them counts as absent.
inline constexpr int SmallestViewerFontSize = 1;
inline constexpr int LargestViewerFontSize = 72;
inline constexpr int DefaultViewerFontSize = 10;
inline constexpr Setting ControlFolder{"Varnik_Control", SettingType::Text};
inline constexpr Setting SplitterPos{"SplitterPos", SettingType::Decimal};

// The settings the first run writes, in the order it writes them.
inline constexpr const Setting* FirstRunSettings[] = {
    &SelectedDatabase,  &WebTopic,         &SelectedWebPage, &WindowColor,
    &HintColor,         &MainWindowHeight, &MainWindowWidth, &SearchWindowHeight,
    &SearchWindowWidth, &Browser,          &CopySearchText,  &ViewerHints};

}  // namespace settings
