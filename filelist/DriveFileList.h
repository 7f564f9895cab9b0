#pragma once
// The drive file list: which records it lists, their order (the user's locale, without
// regard to case; of equal paths the first offered stays), the lines with their
// same-folder form, and the builder's caption and status line.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "filelist/DriveRecords.h"
#include "filelist/MftReader.h"

namespace filelist {

// "Haupt_Dateinamen_Liste_Laufwerk_" + the drive argument's first character + ".txt"
QString DriveFileListFileName(const QString& driveArgument);
// "Koridex - von Laufwerk " + the drive root ("C:\")
QString BuilderCaption(const QString& driveRoot);
// 1234567 -> "1.234.567"
QString InsertThousandSeparators(int64_t count);
// " Zeit: hh:mm:ss  -  <count> Dateien mit Ordnerangabe eingelesen..." ("." when finished)
QString BuilderStatusLine(uint32_t elapsedMs, int64_t count, bool finished);

// The longest path Windows allows, in UTF-16 units, drive letter and colon included. The list
// leaves out and counts the files of longer paths.
constexpr size_t kLongestPath = 32767;

// Whether the list takes a path from the root ("\Daten\a.pdf"): nothing under ":\$" once the
// drive letter and ":" stand before it, and no CR or LF, which would break its line.
bool IsListedPathText(std::u16string_view path);
// Whether the list takes a record: not a directory, the root or $Extend, and a path the list
// takes.
bool IsListedRecord(const TFileID& record);
// The path a record is listed under ("E:\Daten\a.pdf"), or an empty text when it is not.
QString ListedPath(QChar driveLetter, const TFileID& record);

// Where the list takes its records and their paths from.
class ListedRecords {
 public:
  virtual ~ListedRecords() = default;
  virtual int32_t count() const = 0;
  // False for a record the list never takes, whatever its path: a directory, the root,
  // $Extend, a record whose path does not reach the root.
  virtual bool listable(int index) const = 0;
  // The record's path from the root ("\Daten\Bericht.pdf"), in place of what `path` held.
  virtual void fullPath(int index, std::u16string& path) const = 0;
  // The units of that path, known without putting it together.
  virtual size_t pathLength(int index) const = 0;
  // The two records' paths below a folder both lie in, without the "\" that ends it ("b c\x.pdf"
  // and "c.pdf" for "\a\b c\x.pdf" and "\a\c.pdf"): a shared folder, which ends in "\",
  // does not change how two paths compare.
  virtual void partsBelowCommonFolder(int a, int b, std::u16string& partA,
                                      std::u16string& partB) const = 0;
};

// Collects the listed paths of the records offered in ascending record number and forms the
// lines of the file from them. The order is that of platform::compareTextIgnoreCase, reached
// through the sort key of each path, made once into large blocks, instead of a locale
// comparison per pair. A path keeps at most the first kKeyPrefixBytes bytes of its key, so
// long paths that share their folders cost no more than short ones; two paths whose kept
// bytes cannot tell them apart are compared below the deepest folder they share.
class SortedPathList {
 public:
  explicit SortedPathList(const ListedRecords& records);
  // Over the reader's entries with their FullPath.
  explicit SortedPathList(const TFileIDs& records);
  // Over the compact records of a walk, after their BuildFullPaths.
  explicit SortedPathList(const DriveRecords& records);
  ~SortedPathList();
  // Offers record `index` under the drive letter; true when its path is listed (it may still
  // prove equal to one offered before).
  bool offer(QChar driveLetter, int index);
  int64_t offeredCount() const { return int64_t(entries_.size()); }
  // The files left out because their path is longer than kLongestPath.
  int64_t tooLongCount() const { return tooLong_; }
  // The bytes of sort keys made so far (until finish frees them).
  size_t keyBytes() const;
  static constexpr uint32_t kKeyPrefixBytes = 512;
  // Sorts, drops the later of equal paths and returns how many stay.
  int64_t finish();
  // The lines in order, full paths or "\" " + file name" when the folder part equals that of
  // the path before (case-sensitive), each followed by CR LF, appended to a text that
  // `flush` is handed whenever it has grown past `flushUnits` and once at the end.
  void writeLines(qsizetype flushUnits, const std::function<void(QString& text)>& flush) const;
  // The same lines as UTF-8 bytes, exactly as the text-file writer encodes their text with
  // code page 65001, handed to `flush` whenever they have grown past `flushBytes` and once
  // at the end when any are left.
  void writeUtf8Lines(size_t flushBytes,
                      const std::function<void(const char* bytes, size_t size)>& flush) const;
  // The same lines one by one, without their CR LF (tests).
  void forEachLine(const std::function<void(const QString& line)>& line) const;

 private:
  struct Entry {
    const char* key;
    uint32_t keyLength;  // with kWholeKey when the bytes are the whole key
    int32_t index;
    uint64_t keyStart;  // the first 8 bytes of the key as a big-endian number, zeros after it
  };
  static constexpr uint32_t kWholeKey = uint32_t(1) << 31;
  struct Keys;
  int compareEntries(const Entry& a, const Entry& b, std::u16string& otherPath);

  std::unique_ptr<ListedRecords> own_;
  const ListedRecords& records_;
  QChar letter_;
  std::u16string path_;  // the path being offered
  std::unique_ptr<Keys> keys_;
  std::vector<Entry> entries_;
  int64_t tooLong_ = 0;
};

// The folder part of a path: up to and including its last "\" (or ":").
qsizetype FolderPartLength(const QString& path);

}  // namespace filelist
