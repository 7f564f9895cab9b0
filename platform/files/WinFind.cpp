/*
 * Emulates Windows wildcard listing and deletion on the host file system. splitMask divides a
 * Windows mask into folder and name pattern, hostOf maps the folder to a host path, and readdir
 * entries are filtered by matchesWildcard. DeleteFilesByMask removes each match with
 * removeHostTree. FileFinder collects, filters and sorts every entry in its constructor, and next
 * then hands them out one at a time.
 */
#include "platform/files/WinFind.h"

#include <algorithm>
#include <vector>

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QList>

#include "platform/files/FolderClaim.h"
#include "platform/files/HostTree.h"
#include "platform/files/WinErrors.h"
#include "platform/files/WinFilesParts.h"
#include "platform/text/CodePage.h"

namespace platform {

namespace {

bool hasWildcard(const QString& text) {
  return text.contains(u'*') || text.contains(u'?');
}

// Folder part and name part of a Windows mask ("C:\x\*.pdf" -> "C:\x\", "*.pdf").
void splitMask(const QString& mask, QString& folder, QString& pattern) {
  // The later of either separator; -1 when the mask has neither.
  const qsizetype cut = std::max(mask.lastIndexOf(u'\\'), mask.lastIndexOf(u'/'));
  if (cut < 0) {
    // "C:*.pdf" gives colon 1, so folder "C:\" and pattern "*.pdf"; without a colon the folder is
    // "\" and the whole mask is the pattern.
    const qsizetype colon = mask.indexOf(u':');
    folder = mask.left(colon + 1) + u'\\';
    pattern = mask.mid(colon + 1);
    return;
  }
  folder = mask.left(cut + 1);
  pattern = mask.mid(cut + 1);
}

// Compares case-folded UTF-16 units. On a mismatch it returns to the last "*" and lets it absorb
// one more name unit. "ab" against "*b": the star first takes nothing, "b" fails against "a", the
// star takes "a", then "b" matches.
bool globMatch(QStringView name, QStringView mask) {
  // Iterative match with one back-tracking point for the last "*".
  qsizetype n = 0, m = 0, starMask = -1, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == u'?' || QChar::toCaseFolded(mask[m].unicode()) ==
                                                   QChar::toCaseFolded(name[n].unicode()))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == u'*') {
      starMask = m++;
      starName = n;
    } else if (starMask >= 0) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size();
}

// Folders never get READONLY. The access check uses the process's real ids.
uint32_t attributesOf(const QByteArray& hostPath, const QString& name, const struct stat& st) {
  uint32_t attributes = 0;
  if (S_ISDIR(st.st_mode))
    attributes |= FILE_ATTRIBUTE_DIRECTORY;
  else
    attributes |= FILE_ATTRIBUTE_ARCHIVE;
  if (name.startsWith(u'.')) attributes |= FILE_ATTRIBUTE_HIDDEN;
  if (!S_ISDIR(st.st_mode) && ::access(hostPath.constData(), W_OK) != 0)
    attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

}  // namespace

bool matchesWildcard(const QString& name, const QString& mask) {
  // An empty mask matches nothing, so "C:\x\" finds nothing.
  if (mask.isEmpty()) return false;
  if (mask == u"*" || mask == u"*.*") return true;
  // "name." asks for names without extension; "x.*" also takes "x" itself.
  if (mask.endsWith(u'.') && !mask.endsWith(u"..")) {
    // "abc." matches "abc" but not "abc.txt". A mask ending in ".." skips this and is globbed as
    // it stands.
    return !name.contains(u'.') && globMatch(name, QStringView(mask).chopped(1));
  }
  // "x.*" matches "x" through its chopped form, and "x.txt" through the full glob below.
  if (mask.endsWith(u".*") && globMatch(name, QStringView(mask).chopped(2))) return true;
  return globMatch(name, mask);
}

bool DeleteFilesByMask(const QByteArray& ansiMask) {
  QString folder, pattern;
  splitMask(ansiToWide(ansiMask), folder, pattern);
  const QString hostFolder = hostOf(folder);
  // An unmapped folder (hostOf has set the error) or a mask ending in a separator deletes nothing
  // and fails.
  if (hostFolder.isEmpty() || pattern.isEmpty()) return false;
  const QByteArray folderBytes = hostBytes(hostFolder);
  DIR* dir = ::opendir(folderBytes.constData());
  // Any other opendir error fails.
  if (!dir) return errno == ENOENT;  // nothing there, nothing failed
  // Names are gathered first, so nothing is removed while the folder is still being read.
  QList<QByteArray> matches;
  while (dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (name == "." || name == "..") continue;
    if (matchesWildcard(QFile::decodeName(name), pattern)) matches.append(name);
  }
  ::closedir(dir);
  const QByteArray prefix = folderBytes.endsWith('/') ? folderBytes : folderBytes + "/";
  bool ok = true;
  for (const QByteArray& name : matches) {
    // A folder another build is working in is in use, as its files would be on Windows.
    if (isClaimedByLiveProcess(prefix + name)) continue;
    // Evaluating the removal first means every match is tried even after one has failed.
    ok = removeHostTree(prefix + name) && ok;
  }
  return ok;
}

// ---------------------------------------------------------------------------------------------

struct FileFinder::State {
  QList<FindData> found;
  qsizetype nextIndex = 0;
};

// With attributeMask 0x20, excluded covers hidden, system and directory, so only plain files that
// are not dot-named are kept.
FileFinder::FileFinder(const QString& windowsMask, uint32_t attributeMask)
    : state_(std::make_unique<State>()) {
  // Entries carrying an attribute the caller did not ask for are left out, as FindFirst does.
  const uint32_t excluded =
      ~attributeMask & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY);
  QString folder, pattern;
  splitMask(windowsMask, folder, pattern);
  const QString hostFolder = hostOf(folder);
  if (hostFolder.isEmpty() || pattern.isEmpty()) return;
  const QByteArray folderBytes = hostBytes(hostFolder);
  const QByteArray prefix = folderBytes.endsWith('/') ? folderBytes : folderBytes + "/";
  auto consider = [&](const QByteArray& name) {
    const QByteArray path = prefix + name;
    struct stat st;
    // stat follows links; lstat keeps a link whose target is gone.
    if (::stat(path.constData(), &st) != 0 && ::lstat(path.constData(), &st) != 0) return;
    FindData data;
    data.name = QFile::decodeName(name);
    data.attributes = attributesOf(path, data.name, st);
    if (data.attributes & excluded) return;
    data.size = S_ISDIR(st.st_mode) ? 0 : st.st_size;
    data.lastWrite = toDateTime(st.st_mtim);
    state_->found.append(data);
  };
  // Without a wildcard the one name is stat-ed directly, with no listing and no sort.
  if (!hasWildcard(pattern)) {
    if (pattern != u"." && pattern != u"..") consider(hostBytes(pattern));
  } else if (DIR* dir = ::opendir(folderBytes.constData())) {
    while (dirent* entry = ::readdir(dir)) {
      const QByteArray name(entry->d_name);
      if (name == "." || name == "..") continue;
      if (matchesWildcard(QFile::decodeName(name), pattern)) consider(name);
    }
    ::closedir(dir);
    // NTFS hands out a folder's entries in the order of their upper-cased names (each UTF-16
    // unit by its simple mapping, so "ß" stays one unit); Linux in no fixed order. Sorting keeps
    // lists built from a folder (and indexes stored into them) stable.
    std::vector<std::pair<QString, FindData>> keyed;
    keyed.reserve(size_t(state_->found.size()));
    for (FindData& data : state_->found) {
      QString key = data.name;
      for (QChar& unit : key) unit = QChar(wideUpper(unit.unicode()));
      keyed.emplace_back(std::move(key), std::move(data));
    }
    // stable_sort keeps readdir order for equal keys. QString's operator< compares UTF-16 units by
    // value.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    state_->found.clear();
    for (auto& entry : keyed) state_->found.append(std::move(entry.second));
  } else {
    // Sets the error from errno and skips the not-found error below.
    failFor(hostFolder, errno);
    return;
  }
  // Also covers a wildcard-free name that does not exist.
  if (state_->found.isEmpty()) SetLastError(ERROR_FILE_NOT_FOUND);
}

FileFinder::~FileFinder() = default;

bool FileFinder::next(FindData& out) {
  if (state_->nextIndex >= state_->found.size()) {
    SetLastError(18);  // ERROR_NO_MORE_FILES
    return false;
  }
  // Copies the entry, so later calls cannot change what the caller got.
  out = state_->found[state_->nextIndex++];
  return true;
}

}  // namespace platform
