#pragma once
// The title positions of one document kind parsed once per search run, so that each hit's
// path costs a binary search instead of reloading and scanning the whole list. The answers
// are those of lookupTitlePath on the same lines, for any list, sorted or not.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class TWideStringList;
}

namespace titleindex {

class TitleIndex {
 public:
  TitleIndex() = default;
  explicit TitleIndex(const QStringList& lines);
  // The path (Utf8ByteText) of the document holding offset; empty when no line covers it.
  QString pathAt(int64_t offset) const;
  qsizetype size() const { return qsizetype(offsets_.size()); }

 private:
  QString pathOfEntry(size_t entry) const;
  QString linearPathAt(int64_t offset) const;

  QStringList lines_;
  std::vector<int64_t> offsets_;      // per entry: the number before its first blank
  std::vector<qsizetype> lineOf_;     // per entry: its line in lines_
  std::vector<bool> emptyPath_;       // per entry: nothing follows its first " #"
  std::vector<size_t> nextWithPath_;  // per entry: the first entry at or after it with a path
  bool sorted_ = true;
};

// Reads a title file (Windows path) into list, made when there is none yet; a missing file
// leaves the list empty.
platform::TWideStringList& loadTitlePositions(std::unique_ptr<platform::TWideStringList>& list,
                                              const QString& titleFile);

// The lookups of one search run: a kind's title file (Windows path) is read once, the first
// time a hit of that kind is looked up, into the list given (the windows' TitlePositionsList),
// as the per-hit reader would leave it (emptied when the file is missing).
class TitleLookup {
 public:
  explicit TitleLookup(std::unique_ptr<platform::TWideStringList>& list) : list_(list) {}
  QString pathAt(const QString& titleFile, int64_t offset);

 private:
  std::unique_ptr<platform::TWideStringList>& list_;
  QString loadedFile_;
  bool loaded_ = false;
  TitleIndex index_;
};

}  // namespace titleindex
