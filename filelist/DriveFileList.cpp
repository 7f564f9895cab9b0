#include "filelist/DriveFileList.h"

#include <QLocale>
#include <algorithm>
#include <cstring>
#include <numeric>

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

QString ListedPath(QChar driveLetter, const TFileID& record) {
  if (record.FileKind == 2 || record.RecordNumber == 5 || record.RecordNumber == 11) return {};
  QString path = QString(driveLetter) + ":" + record.FullPath;
  if (path.contains(":\\$### ID") || path.contains(":\\$")) return {};
  return path;
}

qsizetype FolderPartLength(const QString& path) {
  for (qsizetype i = path.size() - 1; i >= 0; --i)
    if (path.at(i) == '\\' || path.at(i) == ':') return i + 1;
  return 0;
}

SortedPathList::SortedPathList(const TFileIDs& records)
    : records_(records), collator_(QLocale::system()) {
  collator_.setCaseSensitivity(Qt::CaseInsensitive);
  plainOrder_ = QLocale::system().language() == QLocale::C;
}

int SortedPathList::compareKeys(uint32_t a, uint32_t b) const {
  if (!plainOrder_) return keys_[a].compare(keys_[b]);
  const QByteArray& x = plainKeys_[a];
  const QByteArray& y = plainKeys_[b];
  const int c = std::memcmp(x.constData(), y.constData(), size_t(std::min(x.size(), y.size())));
  return c != 0 ? c : (x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0);
}

QString SortedPathList::pathOf(const Entry& entry) const {
  return QString(entry.letter) + ":" + records_.Items[size_t(entry.index)].FullPath;
}

bool SortedPathList::offer(QChar driveLetter, int index) {
  const QString path = ListedPath(driveLetter, records_.Items[size_t(index)]);
  if (path.isEmpty()) return false;
  // The sort key stands for the locale comparison, so sorting costs one key per path
  // instead of a locale comparison per pair.
  // UTF-8 of the folded path orders by code point, as the C locale's comparison does.
  if (plainOrder_)
    plainKeys_.push_back(path.toCaseFolded().toUtf8());
  else
    keys_.push_back(collator_.sortKey(path));
  entries_.push_back({index, driveLetter});
  return true;
}

int64_t SortedPathList::finish() {
  order_.resize(entries_.size());
  std::iota(order_.begin(), order_.end(), 0u);
  // Equal paths keep the order they were offered in, so the first offered stays.
  std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
    const int c = compareKeys(a, b);
    return c != 0 ? c < 0 : a < b;
  });
  const auto last = std::unique(order_.begin(), order_.end(),
                                [this](uint32_t a, uint32_t b) { return compareKeys(a, b) == 0; });
  order_.erase(last, order_.end());
  std::vector<QCollatorSortKey>().swap(keys_);
  std::vector<QByteArray>().swap(plainKeys_);
  return int64_t(order_.size());
}

void SortedPathList::forEachLine(const std::function<void(const QString& line)>& line) const {
  QString previous;  // the path before, whether its line was written in full or not
  qsizetype previousFolderLength = -1;
  QString text;
  for (const uint32_t i : order_) {
    QString path = pathOf(entries_[i]);
    const qsizetype folderLength = FolderPartLength(path);
    if (folderLength == previousFolderLength &&
        QStringView(path).left(folderLength) == QStringView(previous).left(previousFolderLength)) {
      text = "\" ";
      text += QStringView(path).mid(folderLength);
      line(text);
    } else {
      line(path);
    }
    previous = std::move(path);
    previousFolderLength = folderLength;
  }
}

}  // namespace filelist
