#pragma once
// TWideStringList of the Unicode unit: a list of UTF-16 strings, optionally kept sorted, that
// loads files by ANSI name. Only the UTF-16 marks (FF FE, FE FF) are recognised; any other
// file is 1252 text byte for byte, so a UTF-8 file arrives as Utf8ByteText (and a UTF-8 mark
// as the three characters "ï»¿").
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

class TWideStringList {
 public:
  // <0, 0, >0 like CompareStringW.
  using Comparer = std::function<int(const QString&, const QString&)>;
  enum class Duplicates { Accept, Ignore };

  TWideStringList() = default;
  explicit TWideStringList(const QStringList& lines) : lines_(lines) {}

  int Count() const { return int(lines_.size()); }
  const QString& Strings(int index) const { return lines_.at(index); }
  void setStrings(int index, const QString& text) { lines_[index] = text; }
  const QString& operator[](int index) const { return lines_.at(index); }
  const QStringList& lines() const { return lines_; }

  // Appends (sorted lists: inserts at the sorted place); returns the index. A sorted list that
  // ignores duplicates returns the index of the equal entry already there and adds nothing.
  int Add(const QString& text);
  void Insert(int index, const QString& text);  // unsorted lists only
  void Delete(int index);
  void Clear() { lines_.clear(); }
  // Index of the first entry the comparer calls equal (binary search in a sorted list), or -1.
  int IndexOf(const QString& text) const;
  // Sorted list: whether an equal entry exists; index is its place or where it would go.
  bool Find(const QString& text, int& index) const;

  // The order of Sort, Find and IndexOf: by default CompareStringW with NORM_IGNORECASE
  // through the user's locale; CaseSensitive switches to the exact order of the units.
  void setComparer(Comparer comparer);
  void setCaseSensitive(bool on);
  void setSorted(bool on);  // sorts at once when switched on
  bool sorted() const { return sorted_; }
  void setDuplicates(Duplicates duplicates) { duplicates_ = duplicates; }
  // Stable sort by the list's order, or by the given comparer (CustomSort).
  void Sort();
  void Sort(const Comparer& comparer);

  // Every line followed by CR LF, the last one too; empty for an empty list.
  QString Text() const;
  // Splits at CR LF, CR, LF, U+000B, U+000C, U+2028 and U+2029; the text ends at its first
  // U+0000. A sorted list adds the lines one by one.
  void setText(QStringView text);

  // Opened by ANSI name (the 1252 bytes of the name), reading shared with readers and writers.
  // Throws VclError "Datei %s kann nicht geöffnet werden".
  void LoadFromFile(const QByteArray& ansiFileName);
  void LoadFromFile(const QString& fileName);  // the name passes through 1252 first
  void LoadFromFile(const char* ansiFileName) { LoadFromFile(QByteArray(ansiFileName)); }
  // FF FE and Text() as UTF-16 little-endian; the earlier file stays when the write fails.
  // Throws VclError "Datei %s kann nicht erstellt werden".
  void SaveToFile(const QByteArray& ansiFileName) const;
  void SaveToFile(const QString& fileName) const;
  void SaveToFile(const char* ansiFileName) const { SaveToFile(QByteArray(ansiFileName)); }

  // The loading rules on bytes already read (mark decoded, cut at U+0000, split).
  static QStringList linesFromFileBytes(QByteArrayView bytes);

 private:
  int compare(const QString& a, const QString& b) const;
  QStringList lines_;
  Comparer comparer_;
  bool caseSensitive_ = false;
  bool sorted_ = false;
  Duplicates duplicates_ = Duplicates::Accept;
};

}  // namespace platform
