#pragma once
// The drive file list: which records it lists, their order (the user's locale, without
// regard to case; of equal paths the first offered stays), the lines with their
// same-folder form, and the builder's caption and status line.
#include <QCollator>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "filelist/NTFSVolume.h"

namespace filelist {

// "Haupt_Dateinamen_Liste_Laufwerk_" + the drive argument's first character + ".txt"
QString DriveFileListFileName(const QString& driveArgument);
// "Koridex - von Laufwerk " + the drive root ("C:\")
QString BuilderCaption(const QString& driveRoot);
// 1234567 -> "1.234.567"
QString InsertThousandSeparators(int64_t count);
// " Zeit: hh:mm:ss  -  <count> Dateien mit Ordnerangabe eingelesen..." ("." when finished)
QString BuilderStatusLine(uint32_t elapsedMs, int64_t count, bool finished);

// The path a record is listed under ("E:\Daten\a.pdf"), or an empty text when the list
// leaves it out: directories, the root and $Extend, and whatever lies under ":\$".
QString ListedPath(QChar driveLetter, const TFileID& record);

// Collects the listed paths of the records offered in ascending record number and forms the
// lines of the file from them.
class SortedPathList {
 public:
  explicit SortedPathList(const TFileIDs& records);
  // Offers record `index`; true when its path is listed (it may still prove a duplicate).
  bool offer(QChar driveLetter, int index);
  int64_t offeredCount() const { return int64_t(entries_.size()); }
  // Sorts, drops the later of equal paths and returns how many stay.
  int64_t finish();
  // The lines in order, full paths or "\" " + file name" when the folder part equals that of
  // the path before (case-sensitive); each is handed to `line` without its CR LF.
  void forEachLine(const std::function<void(const QString& line)>& line) const;

 private:
  struct Entry {
    int index;
    QChar letter;
  };
  QString pathOf(const Entry& entry) const;
  int compareKeys(uint32_t a, uint32_t b) const;

  const TFileIDs& records_;
  QCollator collator_;
  std::vector<Entry> entries_;
  // The C locale compares without regard to case but not by the locale's order; its keys are
  // the case-folded paths, the keys of every other locale are the collator's.
  bool plainOrder_ = false;
  std::vector<QCollatorSortKey> keys_;
  std::vector<QByteArray> plainKeys_;
  std::vector<uint32_t> order_;
};

// The folder part of a path: up to and including its last "\" (or ":").
qsizetype FolderPartLength(const QString& path);

}  // namespace filelist
