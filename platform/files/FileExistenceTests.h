#pragma once
// FileExists for many paths in a row, with fewer trips to a slow drive: where paths follow each
// other in one folder, the folder's listing answers for the files it names, read a little more
// at each test, so that reading it costs about one trip per test at worst and nearly nothing where
// a folder holds many of the paths. A name the listing does not hold and a link are tested as
// FileExists tests them, so the answers are FileExists's. A file deleted after its folder's listing
// was read still counts as there: an object lives for one pass over the paths, such as one search.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <deque>
#include <memory>

namespace platform {

class FileExistenceTests {
 public:
  FileExistenceTests();
  ~FileExistenceTests();
  FileExistenceTests(const FileExistenceTests&) = delete;
  FileExistenceTests& operator=(const FileExistenceTests&) = delete;

  bool fileExists(const QString& windowsPath);

 private:
  struct Folder;
  Folder& folderOf(const QString& windowsFolder);
  // The listing's answer for the name: 1 a file, 0 a folder, -1 not listed or not known there.
  static int listedAnswer(Folder& folder, const QByteArray& name);

  // The folders tested last, the latest first: paths of one folder seldom come apart by more.
  std::deque<std::unique_ptr<Folder>> folders_;
};

}  // namespace platform
