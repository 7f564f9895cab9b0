#pragma once
// The line splitter of the sorted word and phrase lists: the phrases and words of one text
// line into the buckets 1 to 5, as the sorted-list panel's option chooses.
#include <QString>
#include <functional>
#include <vector>

#include "engine/PhraseBuckets.h"
#include "engine/SortedListRunHost.h"

// The number of maximal runs of characters that are not delimiters.
int WordCountOf(QStringView text, QStringView delimiters);
// The n-th such run (from 1), or an empty text when there is none.
QString ExtractWordOf(int n, QStringView text, QStringView delimiters);

class PhraseWordSplitter {
 public:
  // driveLetter: the run's drive letter (possibly empty), for the marker-line filter.
  // processMessages is called at every place where the list builder lets messages through.
  PhraseWordSplitter(PhraseBucketSet& buckets, PhraseMode mode, const QString& driveLetter,
                     std::function<void()> processMessages);

  void AddPhrasesAndWords(QStringView line);

 private:
  bool dropsLine(QStringView line, bool dropQuestionMarks) const;
  void phraseSteps(QStringView line);
  void wordSteps(QStringView line);
  void file(QStringView text);

  PhraseBucketSet& buckets_;
  PhraseMode mode_;
  QString markerStart_;  // "#", the drive letter, ":\"
  std::function<void()> processMessages_;
  QString tabsReplaced_;
  std::vector<QStringView> words_;  // the words of the line being filed
};
