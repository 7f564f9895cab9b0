/*
 * Pure functions that give the main window its start-up values and read its stored settings.
 * Stored texts become numbers, switches, colours and list indices, with a fallback for anything
 * unreadable, and the functions also derive the base folder and the patience marks and map "*.dat"
 * file names to list entries. None of them keeps any state, so each result depends only on the
 * arguments and on the database-file rules and settings constants.
 */
#include "main/MainWindowLogic.h"

#include <cmath>

#include "app/Settings.h"
#include "engine/DatabaseFiles.h"
#include "main/WindowFit.h"
#include "platform/text/CodePage.h"

namespace mainwindow {

int defaultWindowWidthFor(int screenWidth) {
  // For example, 1024 gives 1024 and 1280 gives 900.
  return screenWidth <= 1024 ? screenWidth : 900;
}

QString baseFolderFrom(const QString& firstParameter, const QString& programWindowsPath,
                       const QString& currentWindowsDirectory) {
  QString folder;
  // "C:\Prog\app.exe" gives "C:\Prog\"; a path without any backslash gives an empty folder, which
  // is then just "\".
  if (!firstParameter.isEmpty())
    folder = programWindowsPath.left(programWindowsPath.lastIndexOf('\\') + 1);
  else
    folder = currentWindowsDirectory;
  // Both arrive as ANSI text, so characters outside the code page become "?".
  folder = platform::ansiToWide(platform::wideToAnsi(folder));
  if (!folder.endsWith('\\')) folder += '\\';
  return folder;
}

int decimalOr(const QString& text, int fallback) {
  bool ok = false;
  int value = text.trimmed().toInt(&ok, 10);
  return ok ? value : fallback;
}

int storedViewerFontSize(const QString& storedText) {
  // The largest size offered stands in the screen's place.
  return windowfit::fittedExtent(decimalOr(storedText, 0), settings::DefaultViewerFontSize,
                                 settings::LargestViewerFontSize);
}

int restoredSelectionIndex(const QString& storedText, int entryCount) {
  // With 3 entries, "3", "-1" and "abc" all give 0, and "2" gives 2.
  int index = decimalOr(storedText.isEmpty() ? QStringLiteral("0") : storedText, 0);
  if (index < 0 || index >= entryCount) index = 0;
  return index;
}

int selectionIndexToStore(int selectedIndex, int entryCount) {
  // A missing selection is stored as 0 while the list has entries; an empty list keeps -1.
  if (selectedIndex == -1 && entryCount > 0) return 0;
  return selectedIndex;
}

std::optional<bool> switchValue(const QString& text) {
  bool ok = false;
  int value = text.trimmed().toInt(&ok, 10);
  if (!ok) return std::nullopt;
  // Any number other than 1 means off, so "2" gives false, not nothing.
  return value == 1;
}

std::optional<platform::TColor> colorFromText(const QString& text) {
  platform::TColor color = 0;
  if (text.isEmpty() || !platform::tryStringToColor(text, color)) return std::nullopt;
  return color;
}

QString patienceText(int step) {
  if (step < 1 || step > 5) return {};
  QStringList signs;
  for (int i = 0; i < step; ++i) signs << QStringLiteral("\u00B0");
  return signs.join(' ');
}

std::optional<QString> databaseEntryName(const QString& fileName) {
  const QString ending = databasefiles::infoFileEnding();
  // The lowered name is tested before the ending is stripped, so "_mht" plus the ending is skipped
  // in any case and anywhere in the name.
  if (fileName.toLower().contains(QStringLiteral("_mht") + ending)) return std::nullopt;
  if (fileName.endsWith(ending, Qt::CaseInsensitive)) return fileName.chopped(ending.size());
  return fileName;
}

QStringList databaseFiles(const QString& baseFolder, const QString& name) {
  return databasefiles::DatabaseFiles(baseFolder, name).all();
}

int searchButtonFontSize(int buttonHeight) {
  // For example, a height of 44 gives 10, 50 gives 12 and 61 gives 16.
  int size = buttonHeight > 44 ? 12 : 10;
  if (buttonHeight > 60) size = 16;
  return size;
}

}  // namespace mainwindow
