#include "filelist/DriveFileList.h"

#include <QLocale>
#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/ClassLib.h"

#if KORIDEX_HAVE_ICU
#include <unicode/ucol.h>
#endif

namespace filelist {

QString DriveFileListFileName(const QString& driveArgument) {
  return "Haupt_Dateinamen_Liste_Laufwerk_" + driveArgument.left(1) + ".txt";
}

QString BuilderCaption(const QString& driveRoot) {
  return "Koridex - von Laufwerk " + driveRoot;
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

bool IsListedRecord(const TFileID& record) {
  if (record.FileKind == 2 || record.RecordNumber == 5 || record.RecordNumber == 11) return false;
  // "X:" + FullPath contains ":\$" (and so ":\$### ID") exactly when FullPath begins with
  // "\$" or holds ":\$" itself.
  return !record.FullPath.startsWith(QLatin1String("\\$")) &&
         !record.FullPath.contains(QLatin1String(":\\$"));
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
#if KORIDEX_HAVE_ICU
  UCollator* collator = nullptr;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(4096);
#endif
  // The C locale compares without regard to case by code point, not by a language's order:
  // its keys are the UTF-8 of the case-folded paths.
  bool plainOrder = QLocale::system().language() == QLocale::C;

  Keys() {
#if KORIDEX_HAVE_ICU
    if (!plainOrder) {
      // The settings the locale comparison of the platform uses (QCollator over ICU).
      UErrorCode status = U_ZERO_ERROR;
      collator = ucol_open(QLocale::system().bcp47Name().toLatin1().constData(), &status);
      if (U_FAILURE(status)) {
        collator = nullptr;
        plainOrder = true;
      } else {
        ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
        ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
      }
    }
#endif
  }
  // Without ICU at build time only the C locale has keys; other locales sort by comparing
  // the paths themselves.
  bool haveKeys() const {
#if KORIDEX_HAVE_ICU
    return true;
#else
    return plainOrder;
#endif
  }
  ~Keys() {
#if KORIDEX_HAVE_ICU
    if (collator) ucol_close(collator);
#endif
  }
  const char* store(const char* bytes, size_t length) {
    if (length > kBlock - used) {
      blocks.emplace_back(new char[std::max(kBlock, length)]);
      used = 0;
    }
    char* at = blocks.back().get() + used;
    std::memcpy(at, bytes, length);
    used += length;
    return at;
  }
  // The key of a path; its bytes compare as the paths do.
  const char* key(const QString& path, uint32_t& length) {
    if (plainOrder) {
      const QByteArray folded = path.toCaseFolded().toUtf8();
      length = uint32_t(folded.size());
      return store(folded.constData(), size_t(folded.size()));
    }
#if KORIDEX_HAVE_ICU
    const auto* units = reinterpret_cast<const UChar*>(path.utf16());
    int32_t size = ucol_getSortKey(collator, units, int32_t(path.size()), buffer.data(),
                                   int32_t(buffer.size()));
    if (size > int32_t(buffer.size())) {
      buffer.resize(size_t(size) * 2);
      size = ucol_getSortKey(collator, units, int32_t(path.size()), buffer.data(),
                             int32_t(buffer.size()));
    }
    // Without the terminating zero: the shorter of two keys that agree is the smaller.
    length = uint32_t(std::max(size - 1, 0));
    return store(reinterpret_cast<const char*>(buffer.data()), length);
#else
    length = 0;
    return nullptr;
#endif
  }
};

SortedPathList::SortedPathList(const TFileIDs& records)
    : records_(records), keys_(std::make_unique<Keys>()) {}

SortedPathList::~SortedPathList() = default;

bool SortedPathList::offer(QChar driveLetter, int index) {
  const TFileID& record = records_.Items[size_t(index)];
  if (!IsListedRecord(record)) return false;
  letter_ = driveLetter;
  Entry entry{nullptr, 0, index};
  if (keys_->haveKeys()) entry.key = keys_->key(record.FullPath, entry.keyLength);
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

void SortedPathList::forEachLine(const std::function<void(const QString& line)>& line) const {
  writeLines(1, [&line](QString& text) {
    if (!text.isEmpty()) line(text.chopped(2));
  });
}

}  // namespace filelist
