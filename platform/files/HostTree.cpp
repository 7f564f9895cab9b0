/*
 * Removes a host entry, a folder together with its contents, using lstat so that links are
 * unlinked, never followed. It returns true only when everything went, and an entry already gone
 * counts as removed.
 */
#include "platform/files/HostTree.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Removes a host entry; folders with their contents. Symbolic links are removed, never followed.
bool removeTree(const QByteArray& path) {
  struct stat st;
  if (::lstat(path.constData(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.constData()) == 0 || errno == ENOENT;
  bool ok = true;
  if (DIR* dir = ::opendir(path.constData())) {
    while (dirent* entry = ::readdir(dir)) {
      const QByteArray name(entry->d_name);
      if (name == "." || name == "..") continue;
      // The recursive call comes before `ok`, so every entry is still tried after one fails.
      ok = removeTree(path + "/" + name) && ok;
    }
    ::closedir(dir);
  } else {
    ok = false;
  }
  // rmdir is tried even when the folder could not be listed.
  return (::rmdir(path.constData()) == 0 || errno == ENOENT) && ok;
}

}  // namespace

bool removeHostTree(const QByteArray& hostPath) {
  return removeTree(hostPath);
}

}  // namespace platform
