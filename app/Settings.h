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
