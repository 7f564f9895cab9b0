#include "filelist/DriveFileList.h"

#include <QLocale>
#include <algorithm>
#include <cstring>
#include <numeric>

#include "common/KoridexOutputs.h"
#include "platform/classlib/ClassLib.h"
#include "platform/text/SortKeys.h"
#include "platform/text/UnicodeUnit.h"

namespace filelist {

QString DriveFileListFileName(const QString& driveArgument) {
  return koridexoutputs::driveFileListFileName(driveArgument);
}

QString BuilderCaption(const QString& driveRoot) {
  return koridexoutputs::BuilderCaptionPrefix + driveRoot;
}

QString InsertThousandSeparators(int64_t count) {
  QString digits = QString::number(count);
  const bool negative = digits.startsWith('-');
  if (negative) digits.remove(0, 1);
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, '.');
  return negative ? "-" + digits : digits;
}

QString BuilderStatusLine(uint32_t elapsedMs, int64_t count, bool finished) {
  const uint32_t seconds = elapsedMs / 1000;
  const QString time = QString("%1:%2:%3")
                           .arg((seconds / 3600) % 24, 2, 10, QChar('0'))
                           .arg((seconds / 60) % 60, 2, 10, QChar('0'))
                           .arg(seconds % 60, 2, 10, QChar('0'));
  return " Zeit: " + time + "  -  " + InsertThousandSeparators(count) +
         (finished ? " Dateien mit Ordnerangabe eingelesen."
                   : " Dateien mit Ordnerangabe eingelesen...");
}

bool IsListedPathText(std::u16string_view path) {
  // "X:" + path contains ":\$" (and so ":\$### ID") exactly when the path begins with "\$" or
  // holds ":\$" itself. A path holding CR or LF would break its line in two, and the reader
  // would then place the files after it in a folder that does not exist.
  const size_t size = path.size();
  if (size >= 2 && path[0] == u'\\' && path[1] == u'$') return false;
  for (size_t i = 0; i < size; ++i) {
    const char16_t unit = path[i];
    if (unit > u':') continue;  // one test for most units: the three looked for are below
    if (unit == u'\r' || unit == u'\n') return false;
    if (unit == u':' && i + 2 < size && path[i + 1] == u'\\' && path[i + 2] == u'$') return false;
  }
  return true;
}

bool IsListedRecord(const TFileID& record) {
  if (record.FileKind == 2 || record.RecordNumber == 5 || record.RecordNumber == 11) return false;
  return IsListedPathText(
      std::u16string_view(reinterpret_cast<const char16_t*>(record.FullPath.constData()),
                          size_t(record.FullPath.size())));
}

QString ListedPath(QChar driveLetter, const TFileID& record) {
  if (!IsListedRecord(record)) return {};
  return QString(driveLetter) + ':' + record.FullPath;
}

qsizetype FolderPartLength(const QString& path) {
  for (qsizetype i = path.size() - 1; i >= 0; --i)
    if (path.at(i) == '\\' || path.at(i) == ':') return i + 1;
  return 0;
}

// Sort keys of the paths, packed into large blocks. Every path of a list starts with the same
// drive letter and ":", so the keys of the paths from the root order them as the full paths.
struct SortedPathList::Keys {
  static constexpr size_t kBlock = 8 << 20;
  std::vector<std::unique_ptr<char[]>> blocks;
  size_t used = kBlock;
  platform::IgnoreCaseSortKeys sortKeys;
  // Set once a path without a key was offered.
  bool comparePaths = false;

  bool haveKeys() const { return !comparePaths; }
  // Room for `length` bytes at the end of the last block; `used` is not advanced.
  char* room(size_t length) {
    if (length > kBlock - used) {
      blocks.emplace_back(new char[std::max(kBlock, length)]);
      used = 0;
    }
    return blocks.back().get() + used;
  }
  // The first kKeyPrefixBytes bytes of the key of a path, or all of it; its bytes compare as
  // the paths do as far as they go. Nullptr when this path has none: from then on the list
  // sorts by comparing the paths themselves.
  const char* key(QStringView path, uint32_t& length, bool& whole) {
    length = 0;
    char* at = room(kKeyPrefixBytes);
    const int64_t size =
        sortKeys.keyPrefixOf(path, reinterpret_cast<uint8_t*>(at), kKeyPrefixBytes, whole);
    if (size < 0 || size > kKeyPrefixBytes) {
      comparePaths = true;
      return nullptr;
    }
    used += size_t(size);
    written += size_t(size);
    length = uint32_t(size);
    return at;
  }
  size_t written = 0;
};

namespace {

// The reader's entries, each with its FullPath.
class ReaderEntries : public ListedRecords {
 public:
  explicit ReaderEntries(const TFileIDs& records) : records_(records) {}
  int32_t count() const override { return records_.Count(); }
  bool listable(int index) const override {
    const TFileID& record = records_.Items[size_t(index)];
    return record.FileKind != 2 && record.RecordNumber != 5 && record.RecordNumber != 11;
  }
  void fullPath(int index, std::u16string& path) const override {
    const QString& text = records_.Items[size_t(index)].FullPath;
    path.assign(reinterpret_cast<const char16_t*>(text.constData()), size_t(text.size()));
  }
  size_t pathLength(int index) const override {
    return size_t(records_.Items[size_t(index)].FullPath.size());
  }
  void partsBelowCommonFolder(int a, int b, std::u16string& partA,
                              std::u16string& partB) const override {
    // The texts of the paths: the shared part up to its last "\\".
    const QString& pathA = records_.Items[size_t(a)].FullPath;
    const QString& pathB = records_.Items[size_t(b)].FullPath;
    const qsizetype shorter = std::min(pathA.size(), pathB.size());
    qsizetype cut = 0;
    while (cut < shorter && pathA.at(cut) == pathB.at(cut)) ++cut;
    while (cut > 0 && pathA.at(cut - 1) != '\\') --cut;
    partA.assign(reinterpret_cast<const char16_t*>(pathA.constData()) + cut,
                 size_t(pathA.size() - cut));
    partB.assign(reinterpret_cast<const char16_t*>(pathB.constData()) + cut,
                 size_t(pathB.size() - cut));
  }

 private:
  const TFileIDs& records_;
};

// The compact records of a walk.
class WalkRecords : public ListedRecords {
 public:
  explicit WalkRecords(const DriveRecords& records) : records_(records) {}
  int32_t count() const override { return records_.Count(); }
  bool listable(int index) const override {
    const uint64_t record = records_.recordNumber(index);
    return records_.fileKind(index) != 2 && record != 5 && record != 11 &&
           records_.reachesRoot(index);
  }
  void fullPath(int index, std::u16string& path) const override { records_.fullPath(index, path); }
  size_t pathLength(int index) const override { return records_.pathLength(index); }
  void partsBelowCommonFolder(int a, int b, std::u16string& partA,
                              std::u16string& partB) const override {
    records_.partsBelowCommonFolder(a, b, partA, partB);
  }

 private:
  const DriveRecords& records_;
};

QStringView viewOf(const std::u16string& text) {
  return QStringView(text.data(), qsizetype(text.size()));
}

}  // namespace

SortedPathList::SortedPathList(const ListedRecords& records)
    : records_(records), keys_(std::make_unique<Keys>()) {
  // Room for every record at once: growing a list of a million entries step by step copies
  // it into fresh memory again and again (pages never filled are never touched).
  entries_.reserve(size_t(records.count()));
}

SortedPathList::SortedPathList(const TFileIDs& records)
    : own_(std::make_unique<ReaderEntries>(records)),
      records_(*own_),
      keys_(std::make_unique<Keys>()) {
  entries_.reserve(size_t(records_.count()));
}

SortedPathList::SortedPathList(const DriveRecords& records)
    : own_(std::make_unique<WalkRecords>(records)),
      records_(*own_),
      keys_(std::make_unique<Keys>()) {
  entries_.reserve(size_t(records_.count()));
}

SortedPathList::~SortedPathList() = default;

bool SortedPathList::offer(QChar driveLetter, int index) {
  if (!records_.listable(index)) return false;
  // Known before the path is put together: a folder far below the root costs nothing here.
  if (records_.pathLength(index) > kLongestPath - 2) {
    ++tooLong_;
    return false;
  }
  records_.fullPath(index, path_);
  if (!IsListedPathText(path_)) return false;
  letter_ = driveLetter;
  Entry entry{nullptr, 0, index, 0};
  if (keys_->haveKeys()) {
    bool whole = false;
    entry.key = keys_->key(viewOf(path_), entry.keyLength, whole);
    for (uint32_t i = 0; i < 8; ++i)
      entry.keyStart = (entry.keyStart << 8) | (i < entry.keyLength ? uint8_t(entry.key[i]) : 0);
    if (whole) entry.keyLength |= kWholeKey;
  }
  entries_.push_back(entry);
  return true;
}

size_t SortedPathList::keyBytes() const {
  return keys_ ? keys_->written : 0;
}

namespace {
QString unitsText(const std::u16string& text) {
  return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}
}  // namespace

int SortedPathList::compareEntries(const Entry& a, const Entry& b, std::u16string& otherPath) {
  if (keys_->haveKeys()) {
    // Where the first 8 bytes differ they decide, zeros after a shorter key included: the
    // shorter key then agrees with the longer one up to its end and is the smaller.
    if (a.keyStart != b.keyStart) return a.keyStart < b.keyStart ? -1 : 1;
    const uint32_t aLength = a.keyLength & ~kWholeKey, bLength = b.keyLength & ~kWholeKey;
    const uint32_t common = std::min(aLength, bLength);
    const int c = std::memcmp(a.key, b.key, common);
    if (c != 0) return c < 0 ? -1 : 1;
    // A whole key that ends here is the smaller, unless the other ends here too.
    const bool aEnds = (a.keyLength & kWholeKey) && aLength == common;
    const bool bEnds = (b.keyLength & kWholeKey) && bLength == common;
    if (aEnds || bEnds) return aEnds && bEnds ? 0 : aEnds ? -1 : 1;
  }
  // The kept bytes of both keys agree and at least one stops there, or there are no keys.
  records_.partsBelowCommonFolder(a.index, b.index, path_, otherPath);
  return platform::compareTextIgnoreCase(unitsText(path_), unitsText(otherPath));
}

int64_t SortedPathList::finish() {
  std::u16string otherPath;
  const auto compare = [this, &otherPath](const Entry& a, const Entry& b) {
    return compareEntries(a, b, otherPath);
  };
  // Equal paths keep the order they were offered in, so the first offered stays.
  std::sort(entries_.begin(), entries_.end(), [&compare](const Entry& a, const Entry& b) {
    const int c = compare(a, b);
    return c != 0 ? c < 0 : a.index < b.index;
  });
  const auto last =
      std::unique(entries_.begin(), entries_.end(),
                  [&compare](const Entry& a, const Entry& b) { return compare(a, b) == 0; });
  entries_.erase(last, entries_.end());
  // The keys are not needed for the lines. The entries keep their room: a smaller copy would
  // stand beside them and the keys for a moment, the peak of the whole run.
  keys_.reset();
  return int64_t(entries_.size());
}

void SortedPathList::writeLines(qsizetype flushUnits,
                                const std::function<void(QString& text)>& flush) const {
  QString text;
  text.reserve(flushUnits + 4096);
  // The folder part of "X:" + path is "X:" and the path up to its last "\\" or ":"; the
  // previous path is the previous entry, whatever form its line took.
  std::u16string path, previous;
  qsizetype previousCut = 0;
  bool first = true;
  for (const Entry& entry : entries_) {
    records_.fullPath(entry.index, path);
    const QStringView units = viewOf(path);
    qsizetype cut = units.size();
    while (cut > 0 && units.at(cut - 1) != '\\' && units.at(cut - 1) != ':') --cut;
    if (!first && cut > 0 && cut == previousCut && units.left(cut) == viewOf(previous).left(cut)) {
      text += QLatin1String("\" ");
      text += units.mid(cut);
    } else {
      text += letter_;
      text += ':';
      text += units;
    }
    text += QLatin1String("\r\n");
    path.swap(previous);
    previousCut = cut;
    first = false;
    if (text.size() >= flushUnits) {
      flush(text);
      text.clear();
    }
  }
  flush(text);
}

void SortedPathList::writeUtf8Lines(
    size_t flushBytes, const std::function<void(const char* bytes, size_t size)>& flush) const {
  std::vector<char> bytes(flushBytes + 4096);
  size_t used = 0;
  // The writer encodes every UTF-16 unit by itself, so the parts of a line encoded one by one
  // join to the bytes of the whole text.
  const auto put = [&bytes, &used](const char16_t* units, qsizetype count) {
    used += size_t(platform::encodeUtf8Units(units, count, bytes.data() + used, true));
  };
  const char16_t letterAndColon[2] = {char16_t(letter_.unicode()), u':'};
  std::u16string path, previous;
  qsizetype previousCut = 0;
  bool first = true;
  for (const Entry& entry : entries_) {
    records_.fullPath(entry.index, path);
    const char16_t* units = path.data();
    const qsizetype size = qsizetype(path.size());
    qsizetype cut = size;
    while (cut > 0 && units[cut - 1] != u'\\' && units[cut - 1] != u':') --cut;
    // At most three bytes a unit, and the letter, colon, quote, blank, CR and LF.
    const size_t need = 3 * size_t(size) + 8;
    if (used + need > bytes.size()) {
      if (used > 0) flush(bytes.data(), used);
      used = 0;
      if (need > bytes.size()) bytes.resize(need);
    }
    if (!first && cut > 0 && cut == previousCut &&
        std::memcmp(units, previous.data(), size_t(cut) * 2) == 0) {
      bytes[used++] = '"';
      bytes[used++] = ' ';
      put(units + cut, size - cut);
    } else {
      put(letterAndColon, 2);
      put(units, size);
    }
    bytes[used++] = '\r';
    bytes[used++] = '\n';
    path.swap(previous);
    previousCut = cut;
    first = false;
    if (used >= flushBytes) {
      flush(bytes.data(), used);
      used = 0;
    }
  }
  if (used > 0) flush(bytes.data(), used);
}

void SortedPathList::forEachLine(const std::function<void(const QString& line)>& line) const {
  writeLines(1, [&line](QString& text) {
    if (!text.isEmpty()) line(text.chopped(2));
  });
}

}  // namespace filelist
