#pragma once
// Which browser pictures the settings window offers: the browsers registered under
// HKEY_LOCAL_MACHINE\SOFTWARE\Clients\StartMenuInternet, the Edge program file, and the
// stored choice "Browser".
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace browserpictures {

// The seven pictures of the row, in their order.
enum Picture { Standard, InternetExplorer, Edge, Chrome, Opera, Safari, Firefox };
constexpr int kPictureCount = 7;

struct PictureRow {
  const char* control;  // "standard_Image" ...
  const char* value;    // written into "Browser" when the picture is clicked
  const char* hint;     // the picture's hint while it can be chosen
};
extern const std::array<PictureRow, kPictureCount> kPictures;

// The program file whose presence makes Edge choosable.
extern const QString kEdgeProgramFile;

// Adds the display names of the registered browsers (the default values of the subkeys of
// SOFTWARE\Clients\StartMenuInternet, read-only); a key that cannot be opened adds nothing.
void ListInstalledBrowsers(QStringList& list);

struct InstalledPictures {
  std::array<bool, kPictureCount> shown{};  // the standard picture is always shown
  std::array<QString, kPictureCount> hint;  // set for the pictures a display name showed
  std::optional<Picture> current;           // the picture of the stored choice, if any matched
};
// Steps of PruefeWelcheBrowserInstalliert: the Edge file, then every display name (lower
// case, ASCII letters only) by the texts it contains, then the stored choice, the last of the
// seven values it contains (case-sensitive) winning.
InstalledPictures checkInstalledBrowsers(const QStringList& displayNames, bool edgeFileExists,
                                         const QString& browserValue);

}  // namespace browserpictures
