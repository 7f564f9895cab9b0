#pragma once
// The main window's rules that need no window: start-up values, colours, the row picture,
// the database list's entries and the files of a database.
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/WindowColours.h"
#include "platform/classlib/ClassLib.h"

namespace mainwindow {

// 37119 ($000090FF): the windows' colour of the design and of a first run.
constexpr platform::TColor DesignWindowColor = 37119;
constexpr int MinimumMainWindowWidth = 700;
constexpr int MinimumMainWindowHeight = 506;

// 900, or the screen width when the screen is at most 1024 pixels wide.
int defaultWindowWidthFor(int screenWidth);

// The BaseFolder: the program's own folder when a first parameter is given, else the current
// directory; passed through the ANSI code page and ending in "\".
QString baseFolderFrom(const QString& firstParameter, const QString& programWindowsPath,
                       const QString& currentWindowsDirectory);

// A stored decimal number, or the fallback when the text is empty or no decimal integer.
int decimalOr(const QString& text, int fallback);
// The viewer font size of a stored "SchriftsizeTextViewer": a value that is no number, or a size
// the settings window does not offer, counts as absent, by the rule of the stored window sizes.
int storedViewerFontSize(const QString& storedText);
// The index the first paint selects: the stored text, "0" when empty; 0 when it is -1, the
// number of entries or more, or anything else outside the list or no number at all.
int restoredSelectionIndex(const QString& storedText, int entryCount);
// What FormClose stores for the list's selection.
int selectionIndexToStore(int selectedIndex, int entryCount);

// A switch value: true/false when it parses to a number (1 means on), nothing when it is empty
// or no number, which leaves the window's design state.
std::optional<bool> switchValue(const QString& text);

// A colour text as the class library reads it; nothing for an empty or unreadable text.
std::optional<platform::TColor> colorFromText(const QString& text);

// The colour rules the search window's lists share (app/WindowColours.h).
using ::ChangeColorBrightness;
using windowcolours::replacePureRed;

// "°", "° °" ... "° ° ° ° °" for the steps 1 to 5; empty from step 6 on.
QString patienceText(int step);

// The list entry of a file found by "*.dat", or nothing when it is skipped ("_mht.dat").
std::optional<QString> databaseEntryName(const QString& fileName);

// The fifteen files of a database, in the order in which the deletion removes them.
QStringList databaseFiles(const QString& baseFolder, const QString& name);

// The font size of SuchenBtn for its height.
int searchButtonFontSize(int buttonHeight);

}  // namespace mainwindow
