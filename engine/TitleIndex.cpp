#include "engine/TitleIndex.h"

#include <algorithm>

#include "engine/Utf8ByteText.h"
#include "platform/classlib/WideStringList.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"
#include "platform/text/UnicodeUnit.h"

namespace titleindex {

namespace {

// Documents built before the marker line was written as UTF-8 hold a path character of 1252's
// 80-9F range (the euro sign, the dashes, the German quotes) as the control character of the
// same code (C2 80 ...): such a pair of the marker's bytes reads as that 1252 character.
QString withOlderMarkerCharacters(const QString& markerUtf8ByteText) {
  // In Utf8ByteText the pair C2 xx reads "Â" and the 1252 character of xx.
  if (!markerUtf8ByteText.contains(u'\u00C2')) return markerUtf8ByteText;
  QString repaired;
  repaired.reserve(markerUtf8ByteText.size() + 8);
  for (qsizetype i = 0; i < markerUtf8ByteText.size(); ++i) {
    const QChar unit = markerUtf8ByteText[i];
    if (unit == u'\u00C2' && i + 1 < markerUtf8ByteText.size()) {
      const QChar next = markerUtf8ByteText[i + 1];
      const QByteArray code = platform::wideToAnsi(QStringView(&next, 1));
      if (code.size() == 1 && uchar(code[0]) >= 0x80 && uchar(code[0]) <= 0x9F) {
        repaired += makeUtf8ByteText(QStringView(&next, 1));
        ++i;
        continue;
      }
    }
    repaired += unit;
  }
  return repaired;
}

// A clock read per line would cost more than the parsing of a short line.
constexpr qsizetype kLinesBetweenMessages = 1024;

// The number before a line's first blank as toLongLong reads it. The scan writes plain digits,
// read here at once; anything else (a sign, more digits than fit for sure) goes to toLongLong.
bool parseOffset(QStringView text, int64_t& value) {
  if (!text.isEmpty() && text.size() <= 18) {
    int64_t digits = 0;
    qsizetype i = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
      digits = digits * 10 + (text[i].unicode() - u'0');
    if (i == text.size()) {
      value = digits;
      return true;
    }
  }
  bool ok = false;
  value = text.toLongLong(&ok, 10);
  return ok;
}

}  // namespace

TitleIndex::TitleIndex(const QStringList& lines, const KeepResponsive& keepResponsive)
    : lines_(lines) {
  // Lines are read as the scan writes them: no blank means offset 0, a text before the first
  // blank that is no number leaves the line out.
  offsets_.reserve(size_t(lines_.size()));
  lineOf_.reserve(size_t(lines_.size()));
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    if (keepResponsive && i % kLinesBetweenMessages == 0) keepResponsive();
    // at(): a non-const access would detach the lines from the list they were given.
    const QString& line = lines_.at(i);
    const qsizetype blank = line.indexOf(u' ');
    int64_t value = 0;
    if (blank >= 0 && !parseOffset(QStringView(line).first(blank), value)) continue;
    if (!offsets_.empty() && value < offsets_.back()) sorted_ = false;
    offsets_.push_back(value);
    lineOf_.push_back(i);
    // The first " #" begins at a blank, as a rule at the first one, right after the number.
    qsizetype marker = -1;
    if (blank >= 0)
      marker = blank + 1 < line.size() && line[blank + 1] == u'#'
                   ? blank
                   : line.indexOf(QStringLiteral(" #"), blank + 1);
    emptyPath_.push_back(marker >= 0 ? marker + 2 == line.size() : line.isEmpty());
  }
  nextWithPath_.assign(offsets_.size() + 1, offsets_.size());
  for (size_t i = offsets_.size(); i-- > 0;)
    nextWithPath_[i] = emptyPath_[i] ? nextWithPath_[i + 1] : i;
}

QString TitleIndex::pathOfEntry(size_t entry) const {
  QString rest = lines_[lineOf_[entry]];
  const qsizetype marker = rest.indexOf(QStringLiteral(" #"));
  if (marker >= 0) rest.remove(0, marker + 2);
  return withOlderMarkerCharacters(platform::Utf8Decode(platform::wideToAnsi(rest)));
}

// The per-hit rule: every entry whose range holds the offset is taken in turn; the first one
// before the last entry with a path ends the search, else the last one taken gives the result.
QString TitleIndex::scanPathAt(int64_t offset) const {
  QString result;
  const size_t n = offsets_.size();
  for (size_t i = 0; i < n; ++i) {
    const bool last = i + 1 == n;
    const bool taken =
        last ? offsets_[i] <= offset : offsets_[i] <= offset && offset <= offsets_[i + 1];
    if (!taken) continue;
    result = pathOfEntry(i);
    if (!last && !result.isEmpty()) break;
  }
  return result;
}

QString TitleIndex::pathAt(int64_t offset) const {
  const size_t n = offsets_.size();
  if (n == 0) return {};
  if (!sorted_) return scanPathAt(offset);
  // With ascending offsets the entries taken are a run: from the entry before the first offset
  // at or above the hit to the last offset at or below it (the last entry only by its start).
  const auto begin = offsets_.begin();
  const size_t firstAtOrAbove = size_t(std::lower_bound(begin, offsets_.end(), offset) - begin);
  const size_t upTo = size_t(std::upper_bound(begin, offsets_.end(), offset) - begin);
  if (upTo == 0) return {};           // the offset lies before every entry
  const size_t lastStart = upTo - 1;  // last entry whose offset is at or below the hit
  const size_t from = firstAtOrAbove == 0 ? 0 : firstAtOrAbove - 1;
  const size_t lastTaken = std::min(lastStart, n - 1);
  if (from < n - 1) {
    const size_t toBeforeLast = std::min(lastStart, n - 2);
    if (from <= toBeforeLast) {
      const size_t withPath = nextWithPath_[from];
      if (withPath <= toBeforeLast) return pathOfEntry(withPath);
    }
  }
  return from <= lastTaken ? pathOfEntry(lastTaken) : QString();
}

std::shared_ptr<const TitleIndex> TitleIndexCache::indexOf(const QStringList& lines) {
  if (index_ && index_->lines().isSharedWith(lines)) return index_;
  auto index = std::make_shared<const TitleIndex>(lines, keepResponsive_);
  index_ = index;
  return index;
}

platform::TWideStringList& loadTitlePositions(std::unique_ptr<platform::TWideStringList>& list,
                                              const QString& titleFile) {
  if (!list) list = std::make_unique<platform::TWideStringList>();
  if (platform::FileExists(titleFile))
    list->LoadFromFile(titleFile);
  else
    list->Clear();
  return *list;
}

QString TitleLookup::pathAt(const QString& titleFile, int64_t offset) {
  if (!loaded_ || loadedFile_ != titleFile) {
    index_ = TitleIndex(loadTitlePositions(list_, titleFile).lines(), keepResponsive_);
    loadedFile_ = titleFile;
    loaded_ = true;
  }
  if (keepResponsive_) keepResponsive_();
  return index_.pathAt(offset);
}

}  // namespace titleindex
