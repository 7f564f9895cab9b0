/*
 * Keeps the lines in one QStringList whose order comes from compare: the custom comparer, else
 * exact unit order, else compareTextIgnoreCase. A sorted list sends every insertion (Add, setText,
 * LoadFromFile) through Find's binary search, so equal entries keep their arrival order and
 * Duplicates::Ignore can drop repeats. Files are read whole by readWholeFile and decoded by
 * linesFromFileBytes; saving passes Text() to saveUtf16File.
 */
#include "platform/classlib/WideStringList.h"

#include <algorithm>

#include "platform/classlib/ClassLib.h"
#include "platform/classlib/ControlLists.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"
#include "platform/text/Utf16Bytes.h"

namespace platform {

// A set comparer takes precedence over the case-sensitivity flag.
int TWideStringList::compare(const QString& a, const QString& b) const {
  if (comparer_) return comparer_(a, b);
  if (caseSensitive_) return QStringView(a).compare(QStringView(b), Qt::CaseSensitive);
  return compareTextIgnoreCase(a, b);
}

void TWideStringList::setComparer(Comparer comparer) {
  comparer_ = std::move(comparer);
  // Re-sorting at once keeps a sorted list in the new order, which Find's binary search relies on.
  if (sorted_) Sort();
}

void TWideStringList::setCaseSensitive(bool on) {
  caseSensitive_ = on;
  if (sorted_) Sort();
}

void TWideStringList::setSorted(bool on) {
  if (on && !sorted_) Sort();
  sorted_ = on;
}

// Finds the first equal entry by searching on left after a match. For ["a","b","b","c"] and "b":
// middle=1 is equal, so high=0; middle=0 is less, so low=1, giving index 1. For absent text, index
// is the insertion point.
bool TWideStringList::Find(const QString& text, int& index) const {
  int low = 0;
  int high = Count() - 1;
  bool found = false;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const int order = compare(lines_.at(middle), text);
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (order == 0) found = true;  // keep going left to the first equal entry
    }
  }
  index = low;
  return found;
}

int TWideStringList::Add(const QString& text) {
  if (!sorted_) {
    lines_.append(text);
    return Count() - 1;
  }
  int index = 0;
  if (Find(text, index)) {
    if (duplicates_ == Duplicates::Ignore) return index;
    // Equal entries keep the order they were added in.
    while (index < Count() && compare(lines_.at(index), text) == 0) ++index;
  }
  lines_.insert(index, text);
  return index;
}

void TWideStringList::Insert(int index, const QString& text) {
  // Indices outside the list are clamped, so the text goes to the start or the end.
  lines_.insert(std::clamp(index, 0, Count()), text);
}

// An index outside the list is ignored.
void TWideStringList::Delete(int index) {
  if (index >= 0 && index < Count()) lines_.removeAt(index);
}

int TWideStringList::IndexOf(const QString& text) const {
  if (sorted_) {
    int index = 0;
    return Find(text, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (compare(lines_.at(i), text) == 0) return i;
  return -1;
}

void TWideStringList::Sort() {
  std::stable_sort(lines_.begin(), lines_.end(),
                   [this](const QString& a, const QString& b) { return compare(a, b) < 0; });
}

void TWideStringList::Sort(const Comparer& comparer) {
  std::stable_sort(lines_.begin(), lines_.end(),
                   [&comparer](const QString& a, const QString& b) { return comparer(a, b) < 0; });
}

QString TWideStringList::Text() const {
  return linesWithCrLf(lines_);
}

void TWideStringList::setText(QStringView text) {
  QStringList lines = splitTextLines(text, true);
  if (!sorted_) {
    lines_ = std::move(lines);
    return;
  }
  // Rebuilding through Add applies the sort order and the duplicates setting to each line.
  lines_.clear();
  for (const QString& line : lines) Add(line);
}

QStringList TWideStringList::linesFromFileBytes(QByteArrayView bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  QString text;
  // FE FF marks big-endian text; both mark bytes are dropped before decoding.
  if (bytes.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    text = utf16FromBytes(bytes.sliced(2), b[0] == 0xFE);
  } else {
    text = ansiToWide(bytes);
  }
  return splitTextLines(text, true);
}

void TWideStringList::LoadFromFile(const QByteArray& ansiFileName) {
  const QByteArray bytes = readWholeFile(ansiToWide(ansiFileName), ShareRead | ShareWrite);
  QStringList lines = linesFromFileBytes(bytes);
  if (!sorted_) {
    lines_ = std::move(lines);
    return;
  }
  lines_.clear();
  for (const QString& line : lines) Add(line);
}

void TWideStringList::LoadFromFile(const QString& fileName) {
  LoadFromFile(wideToAnsi(fileName));
}

void TWideStringList::SaveToFile(const QByteArray& ansiFileName) const {
  saveUtf16File(Text(), ansiToWide(ansiFileName));
}

void TWideStringList::SaveToFile(const QString& fileName) const {
  SaveToFile(wideToAnsi(fileName));
}

}  // namespace platform
