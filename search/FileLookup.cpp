/*
 * Finds files of the search window by name, through find-first for a size and through existence
 * checks for a document whose drive letter was cut off.
 */
#include "search/FileLookup.h"

#include "engine/DriveLetters.h"
#include "platform/files/WinFiles.h"

int64_t GetFileSize64(const QString& path) {
  // FindFirst with faAnyFile: wildcards find their first match and a folder reports size 0.
  platform::FileFinder finder(path, 0x3F);
  platform::FindData found;
  if (!finder.next(found)) return -1;
  return found.size;
}

QString FindFileOnOtherDrive(const QString& path, const QString& baseFolder) {
  if (!baseFolder.isEmpty()) {
    // Example: base folder "C:\Base\" and path ":\Docs\a.txt" try "C:\Docs\a.txt" first.
    const QString onBaseDrive = baseFolder.left(1) + path;
    if (platform::FileExists(onBaseDrive)) return onBaseDrive;
  }
  if (const QString letter = LastDriveLetterHolding(path); !letter.isEmpty()) return letter + path;
  return baseFolder + (path.startsWith(u":\\") ? path.mid(2) : path);
}
