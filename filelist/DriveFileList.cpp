#include "filelist/DriveFileList.h"

#include <QLocale>
#include <algorithm>
#include <cstring>
#include <numeric>

#include "common/ProgramMeeting.h"
#include "platform/ClassLib.h"
#include "platform/SortKeys.h"
#include "platform/UnicodeUnit.h"

namespace filelist {

QString DriveFileListFileName(const QString& driveArgument) {
  return programmeeting::driveFileListFileName(driveArgument);
}

QString BuilderCaption(const QString& driveRoot) {
  return programmeeting::BuilderCaptionPrefix + driveRoot;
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
  return !(path.size() >= 2 && path[0] == u'\\' && path[1] == u'$') &&
         path.find(u":\\$") == std::u16string_view::npos &&
         path.find_first_of(u"\r\n") == std::u16string_view::npos;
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
  // The key of a path; its bytes compare as the paths do. Nullptr when this path has none:
  // from then on the list sorts by comparing the paths themselves.
  const char* key(const QString& path, uint32_t& length) {
    length = 0;
    int64_t capacity = 3 * int64_t(path.size()) + 64;
    int64_t size =
        sortKeys.keyOf(path, reinterpret_cast<uint8_t*>(room(size_t(capacity))), capacity);
    if (size > capacity) {
      capacity = size;
      size = sortKeys.keyOf(path, reinterpret_cast<uint8_t*>(room(size_t(capacity))), capacity);
    }
    if (size < 0 || size > capacity || size > INT32_MAX) {
      comparePaths = true;
      return nullptr;
    }
    const char* at = room(0);
    used += size_t(size);
    length = uint32_t(size);
    return at;
  }
};

SortedPathList::SortedPathList(const TFileIDs& records)
    : records_(records), keys_(std::make_unique<Keys>()) {
  // Room for every record at once: growing a list of a million entries step by step copies
  // it into fresh memory again and again.
  entries_.reserve(records.Items.size());
}

SortedPathList::~SortedPathList() = default;

bool SortedPathList::offer(QChar driveLetter, int index) {
  // Records are offered in turn; the path a few records on is asked for ahead.
  if (size_t(index) + 8 < records_.Items.size())
    __builtin_prefetch(records_.Items[size_t(index) + 8].FullPath.constData());
  const TFileID& record = records_.Items[size_t(index)];
  if (!IsListedRecord(record)) return false;
  letter_ = driveLetter;
  Entry entry{nullptr, 0, index, 0};
  if (keys_->haveKeys()) {
    entry.key = keys_->key(record.FullPath, entry.keyLength);
    for (uint32_t i = 0; i < 8; ++i)
      entry.keyStart = (entry.keyStart << 8) | (i < entry.keyLength ? uint8_t(entry.key[i]) : 0);
  }
  entries_.push_back(entry);
  return true;
}

namespace {
int compareKeys(const char* a, uint32_t aLength, const char* b, uint32_t bLength) {
  const int c = std::memcmp(a, b, std::min(aLength, bLength));
  return c != 0 ? c : (aLength < bLength ? -1 : aLength > bLength ? 1 : 0);
}
}  // namespace

int64_t SortedPathList::finish() {
  const bool haveKeys = keys_->haveKeys();
  const auto compare = [this, haveKeys](const Entry& a, const Entry& b) {
    // Where the first 8 bytes differ they decide, zeros after a shorter key included: the
    // shorter key then agrees with the longer one up to its end and is the smaller.
    if (haveKeys && a.keyStart != b.keyStart) return a.keyStart < b.keyStart ? -1 : 1;
    if (haveKeys) return compareKeys(a.key, a.keyLength, b.key, b.keyLength);
    return platform::compareTextIgnoreCase(records_.Items[size_t(a.index)].FullPath,
                                           records_.Items[size_t(b.index)].FullPath);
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
  entries_.shrink_to_fit();
  keys_.reset();  // the keys are not needed for the lines
  return int64_t(entries_.size());
}

void SortedPathList::writeLines(qsizetype flushUnits,
                                const std::function<void(QString& text)>& flush) const {
  QString text;
  text.reserve(flushUnits + 4096);
  // The folder part of "X:" + FullPath is "X:" and FullPath up to its last "\" or ":";
  // the previous path is the previous entry, whatever form its line took.
  QStringView previousFolder;
  bool first = true;
  for (const Entry& entry : entries_) {
    const QString& path = records_.Items[size_t(entry.index)].FullPath;
    qsizetype cut = path.size();
    while (cut > 0 && path.at(cut - 1) != '\\' && path.at(cut - 1) != ':') --cut;
    const QStringView folder = QStringView(path).left(cut);
    if (!first && cut > 0 && folder == previousFolder) {
      text += QLatin1String("\" ");
      text += QStringView(path).mid(cut);
    } else {
      text += letter_;
      text += ':';
      text += path;
    }
    text += QLatin1String("\r\n");
    previousFolder = folder;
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
  const char16_t* previousFolder = nullptr;
  qsizetype previousCut = 0;
  bool first = true;
  const size_t total = entries_.size();
  for (size_t n = 0; n < total; ++n) {
    // The records and their paths lie scattered in memory; asking for them ahead hides the
    // wait for most of them.
    if (n + 16 < total)
      __builtin_prefetch(&records_.Items[size_t(entries_[n + 16].index)].FullPath);
    if (n + 8 < total)
      __builtin_prefetch(records_.Items[size_t(entries_[n + 8].index)].FullPath.constData());
    const Entry& entry = entries_[n];
    const QString& path = records_.Items[size_t(entry.index)].FullPath;
    const auto* units = reinterpret_cast<const char16_t*>(path.constData());
    const qsizetype size = path.size();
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
        std::memcmp(units, previousFolder, size_t(cut) * 2) == 0) {
      bytes[used++] = '"';
      bytes[used++] = ' ';
      put(units + cut, size - cut);
    } else {
      put(letterAndColon, 2);
      put(units, size);
    }
    bytes[used++] = '\r';
    bytes[used++] = '\n';
    previousFolder = units;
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
