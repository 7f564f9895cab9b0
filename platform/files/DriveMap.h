#pragma once
// Windows paths inside the system, host paths outside. "C:" is the host root; every other
// letter is a mounted volume, given the lowest free letter from D: on the first time one of
// its paths is converted, and kept in the map file from then on. Lookups read the map file
// again only when it has changed since they last read it.
#include <QList>
#include <QString>
#include <optional>

namespace platform {

struct DriveEntry {
  QChar letter;    // upper case
  QString folder;  // host folder, no trailing "/" (except "/" itself)
  QString device;  // the volume's device or image file, empty when not named in the map
};

class DriveMap {
 public:
  // $VARNIK_DRIVE_MAP, else $XDG_CONFIG_HOME (or ~/.config)/Heldrun/Varnik-PDF/Laufwerke.txt
  static QString mapFilePath();
  // All entries of the map file, C: first (C: is always "/").
  static QList<DriveEntry> entries();
  static std::optional<DriveEntry> entry(QChar letter);
  // Adds or replaces one line of the map file (tests and first use of a mount).
  static void setEntry(const DriveEntry& entry);

  // "E:\Akten\a.pdf" -> "/media/anna/ARCHIV/Akten/a.pdf"; empty when the letter has no folder
  // or the text is not a drive path.
  static QString toHostPath(const QString& windowsPath);
  // "/media/anna/ARCHIV/Akten/a.pdf" -> "E:\Akten\a.pdf" by the longest mapped prefix;
  // a mount without letter gets the next free one.
  static QString toWindowsPath(const QString& hostPath);

  // The mounts of the host as /proc/self/mountinfo lists them (tests name another file).
  struct Mount {
    QString mountPoint;  // host folder
    QString source;      // device or image file ("/dev/sdb1"), or the pseudo name ("tmpfs")
    QString fileSystem;  // "ext4", "fuseblk", ...
  };
  static QString mountInfoPath();
  static void setMountInfoPath(const QString& path);  // empty: /proc/self/mountinfo again
  static QList<Mount> mounts();
  // The mount holding the host path (the longest mount point that is a prefix of it).
  static std::optional<Mount> mountOf(const QString& hostPath);
};

}  // namespace platform
