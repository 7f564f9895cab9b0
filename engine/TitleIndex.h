#pragma once
// The title positions parsed once, so that each hit's path and each page title costs a binary
// search instead of a scan of the whole list: per search run for the database search, per
// loaded list for the document pane's page title. One rule for any list, sorted or not.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class TWideStringList;
}

namespace titleindex {

// Called now and then during long work, so that the window it runs for stays responsive (the
// window lets its messages through, at most every few milliseconds); empty: nothing is called.
using KeepResponsive = std::function<void()>;

class TitleIndex {
 public:
  TitleIndex() = default;
  // Shares the lines (never copies them) and calls keepResponsive now and then while it parses
  // a long list.
  explicit TitleIndex(const QStringList& lines, const KeepResponsive& keepResponsive = {});
  // The path (Utf8ByteText) of the document holding offset; empty when no line covers it.
  QString pathAt(int64_t offset) const;
  // The same answer by the rule entry by entry, in linear time: what pathAt does for a list out
  // of order, and the measure of its binary search.
  QString scanPathAt(int64_t offset) const;
  qsizetype size() const { return qsizetype(offsets_.size()); }
  const QStringList& lines() const { return lines_; }

 private:
  QString pathOfEntry(size_t entry) const;

  QStringList lines_;
  std::vector<int64_t> offsets_;      // per entry: the number before its first blank
  std::vector<qsizetype> lineOf_;     // per entry: its line in lines_
  std::vector<bool> emptyPath_;       // per entry: nothing follows its first " #"
  std::vector<size_t> nextWithPath_;  // per entry: the first entry at or after it with a path
  bool sorted_ = true;
};

// The index of the list last asked for, kept while the list asked for is that very list (its
// lines shared, unchanged): the page title asks at every page shown, and the list changes only
// when a title file is read or written. The index holds the lines, so no other list can take
// their place meanwhile.
class TitleIndexCache {
 public:
  // keepResponsive is called while an index is built.
  explicit TitleIndexCache(KeepResponsive keepResponsive = {})
      : keepResponsive_(std::move(keepResponsive)) {}
  // Shared, so a lookup run from the messages of a build may replace the cache's index while
  // the outer lookup still uses the one it got.
  std::shared_ptr<const TitleIndex> indexOf(const QStringList& lines);

 private:
  KeepResponsive keepResponsive_;
  std::shared_ptr<const TitleIndex> index_;
};

// Reads a title file (Windows path) into list, made when there is none yet; a missing file
// leaves the list empty.
platform::TWideStringList& loadTitlePositions(std::unique_ptr<platform::TWideStringList>& list,
                                              const QString& titleFile);

// The lookups of one search run: a kind's title file (Windows path) is read once, the first
// time a hit of that kind is looked up, into the list given (the windows' TitlePositionsList),
// as the per-hit reader would leave it (emptied when the file is missing). keepResponsive is
// called at every lookup and while a list is parsed.
class TitleLookup {
 public:
  explicit TitleLookup(std::unique_ptr<platform::TWideStringList>& list,
                       KeepResponsive keepResponsive = {})
      : list_(list), keepResponsive_(std::move(keepResponsive)) {}
  QString pathAt(const QString& titleFile, int64_t offset);

 private:
  std::unique_ptr<platform::TWideStringList>& list_;
  KeepResponsive keepResponsive_;
  QString loadedFile_;
  bool loaded_ = false;
  TitleIndex index_;
};

}  // namespace titleindex
