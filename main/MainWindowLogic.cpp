#include "main/MainWindowLogic.h"

#include <cmath>

#include "app/DatabaseFiles.h"
#include "platform/CodePage.h"

namespace mainwindow {

int defaultWindowWidthFor(int screenWidth) {
  return screenWidth <= 1024 ? screenWidth : 900;
}

QString baseFolderFrom(const QString& firstParameter, const QString& programWindowsPath,
                       const QString& currentWindowsDirectory) {
  QString folder;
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

int restoredSelectionIndex(const QString& storedText, int entryCount) {
  int index = decimalOr(storedText.isEmpty() ? QStringLiteral("0") : storedText, 0);
  if (index < 0 || index >= entryCount) index = 0;
  return index;
}

int selectionIndexToStore(int selectedIndex, int entryCount) {
  if (selectedIndex == -1 && entryCount > 0) return 0;
  return selectedIndex;
}

std::optional<bool> switchValue(const QString& text) {
  bool ok = false;
  int value = text.trimmed().toInt(&ok, 10);
  if (!ok) return std::nullopt;
  return value == 1;
}

std::optional<platform::TColor> colorFromText(const QString& text) {
  platform::TColor color = 0;
  if (text.isEmpty() || !platform::tryStringToColor(text, color)) return std::nullopt;
  return color;
}

platform::TColor ChangeColorBrightness(platform::TColor color, int percent) {
  const QColor rgb = platform::toQColor(color);
  auto change = [percent](int x) {
    if (percent < 0) return int(std::trunc(x + (x * double(percent)) / 100.0));
    return int(std::ceil(x + ((255 - x) * double(percent)) / 100.0));
  };
  auto clamp = [](int x) { return x < 0 ? 0 : (x > 255 ? 255 : x); };
  const int r = clamp(change(rgb.red())), g = clamp(change(rgb.green())),
            b = clamp(change(rgb.blue()));
  return platform::TColor(r | (g << 8) | (b << 16));
}

QImage replacePureRed(const QImage& picture, const QColor& brush) {
  QImage result = picture.convertToFormat(QImage::Format_ARGB32);
  const QRgb red = qRgb(255, 0, 0);
  const QRgb fill = brush.rgb();
  for (int y = 0; y < result.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x)
      if (qAlpha(line[x]) == 255 && (line[x] & 0xFFFFFF) == (red & 0xFFFFFF)) line[x] = fill;
  }
  return result;
}

QString patienceText(int step) {
  if (step < 1 || step > 5) return {};
  QStringList signs;
  for (int i = 0; i < step; ++i) signs << QStringLiteral("\u00B0");
  return signs.join(' ');
}

std::optional<QString> databaseEntryName(const QString& fileName) {
  if (fileName.toLower().contains(QLatin1String("_mht.dat"))) return std::nullopt;
  if (fileName.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive))
    return fileName.left(fileName.size() - 4);
  return fileName;
}

QStringList databaseFiles(const QString& baseFolder, const QString& name) {
  return databasefiles::DatabaseFiles(baseFolder, name).all();
}

int searchButtonFontSize(int buttonHeight) {
  int size = buttonHeight > 44 ? 12 : 10;
  if (buttonHeight > 60) size = 16;
  return size;
}

}  // namespace mainwindow
