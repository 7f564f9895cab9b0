// Deep folders of a hostile drive: a path longer than Windows allows is left out and counted,
// and the sort keeps at most a key's first bytes per path, so files that share a long folder
// cost what short paths cost. The order stays that of the locale comparison of whole paths,
// and the compact records give the list of the reader's full entries byte for byte.
#include <gtest/gtest.h>

#include <QLocale>
#include <map>
#include <random>

#include "filelist/DriveFileList.h"
#include "filelist/DriveRecords.h"
#include "platform/classlib/ClassLib.h"
#include "tests/support/GermanLocaleChild.h"

using filelist::DriveRecords;
using filelist::SortedPathList;
using filelist::TFileID;
using filelist::TFileIDs;

namespace {

struct Node {
  uint64_t record;
  uint64_t parent;
  QString name;
  bool directory;
};

// A drive's records as the walk hands them over, root first.
class Tree {
 public:
  Tree() { nodes_.push_back({5, 5, ".", true}); }
  uint64_t add(uint64_t parent, const QString& name, bool directory) {
    nodes_.push_back({next_, parent, name, directory});
    return next_++;
  }
  // The compact records, appended from the highest record down as the walk does.
  void fill(DriveRecords& records) const {
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) records.append(entry(*it));
    records.finishWalk();
    records.BuildFullPaths({});
  }
  // The reader's full entries with their FullPath.
  TFileIDs fullEntries() const {
    TFileIDs list;
    std::map<uint64_t, QString> paths{{5, QString()}};
    for (const Node& node : nodes_) {
      TFileID e = entry(node);
      if (node.record == 5) {
        e.FullPath = "\\.";
      } else {
        e.FullPath = paths[node.parent] + "\\" + node.name;
        paths[node.record] = e.FullPath;
      }
      list.Items.push_back(e);
    }
    return list;
  }

 private:
  static TFileID entry(const Node& node) {
    TFileID e;
    e.RecordNumber = node.record;
    e.BaseRecordNumber = node.record;
    e.ParentRecordNumber = node.parent;
    e.Name = "\\" + node.name;
    e.FileKind = node.record < 16 ? 4 : node.directory ? 2 : 1;
    return e;
  }
  std::vector<Node> nodes_;
  uint64_t next_ = 16;
};

QByteArray listBytes(SortedPathList& list, int count) {
  for (int i = 0; i < count; ++i) list.offer('C', i);
  list.finish();
  QByteArray bytes;
  list.writeUtf8Lines(1 << 16,
                      [&](const char* data, size_t size) { bytes.append(data, qsizetype(size)); });
  return bytes;
}

// The full paths of the lines one by one, the folder of a same-folder line taken from the path
// before.
void forEachListedPath(const SortedPathList& list,
                       const std::function<void(const QString&)>& take) {
  QString previous;
  list.forEachLine([&](const QString& line) {
    previous = line.startsWith("\" ")
                   ? previous.left(filelist::FolderPartLength(previous)) + line.mid(2)
                   : line;
    take(previous);
  });
}

// Every listed path follows the one before in the locale order, and none is too long.
void expectAscendingPaths(const SortedPathList& list) {
  QString before;
  int64_t count = 0;
  forEachListedPath(list, [&](const QString& path) {
    EXPECT_LE(size_t(path.size()), filelist::kLongestPath);
    if (count++ > 0) {
      EXPECT_LT(platform::compareTextIgnoreCase(before, path), 0) << count;
    }
    before = path;
  });
}

struct HostileTree {
  const char* what;
  int depth;            // folders in a chain below the root
  int nameUnits;        // the length of each of their names
  bool filePerLevel;    // a file a.pdf in every folder of the chain
  int filesAtBottom;    // files f00000.pdf ... in the last folder
  int foldersAtBottom;  // folders in the last folder, each with a file x.pdf
  int64_t listed;
  int64_t tooLong;
  bool withFullEntries;  // small enough to compare with the reader's full entries
};

class HostileTrees : public ::testing::TestWithParam<HostileTree> {};

TEST_P(HostileTrees, AreListedWithinTheLongestPathAndBoundedKeys) {
  const HostileTree& c = GetParam();
  Tree tree;
  uint64_t folder = 5;
  const QString name(c.nameUnits, 'o');
  for (int level = 0; level < c.depth; ++level) {
    folder = tree.add(folder, name, true);
    if (c.filePerLevel) tree.add(folder, "a.pdf", false);
  }
  for (int i = 0; i < c.filesAtBottom; ++i)
    tree.add(folder, QString("f%1.pdf").arg(i, 5, 10, QChar('0')), false);
  for (int i = 0; i < c.foldersAtBottom; ++i)
    tree.add(tree.add(folder, QString("l%1").arg(i, 4, 10, QChar('0')), true), "x.pdf", false);

  DriveRecords records;
  tree.fill(records);
  SortedPathList list(records);
  for (int i = 0; i < records.Count(); ++i) list.offer('C', i);
  EXPECT_EQ(list.tooLongCount(), c.tooLong);
  // No full-path key per file: at most a key's first bytes each.
  EXPECT_LE(list.keyBytes(), size_t(c.listed) * SortedPathList::kKeyPrefixBytes);
  EXPECT_EQ(list.finish(), c.listed);
  int64_t lines = 0;
  list.forEachLine([&](const QString&) { ++lines; });
  EXPECT_EQ(lines, c.listed);
  expectAscendingPaths(list);

  if (c.withFullEntries) {
    const TFileIDs entries = tree.fullEntries();
    SortedPathList full(entries);
    DriveRecords again;
    tree.fill(again);
    SortedPathList compact(again);
    EXPECT_EQ(listBytes(compact, again.Count()), listBytes(full, entries.Count()));
    EXPECT_EQ(full.tooLongCount(), c.tooLong);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileTrees,
    ::testing::Values(
        // 200 folders of 201 units each: 40,200 units before the file's name.
        HostileTree{"chain deeper than Windows allows with files at the bottom", 200, 200, false,
                    2000, 0, 0, 2000, false},
        // The file of level k has 201 k + 6 units: listed up to level 162.
        HostileTree{"chain with a file on every level", 200, 200, true, 0, 0, 162, 38, true},
        // 30,150 units of folders and 10 of the name.
        HostileTree{"files sharing a long folder", 150, 200, false, 3000, 0, 3000, 0, false},
        HostileTree{"one file in each of many folders below a long chain", 150, 200, false, 0, 400,
                    400, 0, true},
        HostileTree{"an ordinary tree", 3, 12, true, 50, 20, 73, 0, true}),
    [](const auto& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        if (isalnum(uchar(*p))) name += *p;
      return name;
    });

// "C:" and 32,765 units are listed, one unit more is not.
TEST(LongPaths, PathsUpToTheLongestWindowsAllowsAreListed) {
  Tree tree;
  uint64_t folder = 5;
  for (int level = 0; level < 163; ++level) folder = tree.add(folder, QString(200, 'o'), true);
  tree.add(folder, "a", false);   // 163 * 201 + 2 = 32,765 units
  tree.add(folder, "bc", false);  // one more
  DriveRecords records;
  tree.fill(records);
  SortedPathList compact(records);
  const QByteArray bytes = listBytes(compact, records.Count());
  EXPECT_EQ(compact.tooLongCount(), 1);
  EXPECT_EQ(bytes.size(), 2 + 163 * 201 + 2 + 2) << "one line: the path and CR LF";
  EXPECT_TRUE(bytes.endsWith("\\a\r\n"));
  const TFileIDs entries = tree.fullEntries();
  SortedPathList full(entries);
  EXPECT_EQ(listBytes(full, entries.Count()), bytes);
  EXPECT_EQ(full.tooLongCount(), 1);
}

// Random folders and files below a folder whose path is longer than a key's kept bytes, so
// that every comparison is made below the folders two paths share: the order and the
// duplicates are those of the locale comparison of whole paths, the first offered stays, and
// the compact records give the same bytes as the full entries.
// Characters outside the basic plane leave the C locale without keys, so there every
// comparison is one of the paths below their shared folder.
class LongFolder : public ::testing::TestWithParam<bool> {};

TEST_P(LongFolder, OrderBelowItFollowsTheLocaleComparison) {
  std::vector<const char*> pieces = {"a",  "A",  "ä", "Ä", "b", "ß", "ss", "-", " ",  ".",
                                     "1",  "10", "é", "e", "ω", "Ω", "日", "$", "\\", "ﬁ",
                                     "fi", "K",  "k", "σ", "Σ", "ς", "İ",  "ı", "I"};
  if (GetParam()) pieces.insert(pieces.end(), {"😀", "𐐀", "𐐨"});
  std::mt19937 random(1207);
  const auto randomName = [&] {
    QString name;
    const int n = 1 + int(random() % 4);
    for (int k = 0; k < n; ++k) name += QString::fromUtf8(pieces[random() % pieces.size()]);
    return name;
  };
  Tree tree;
  uint64_t top = 5;
  for (int level = 0; level < 3; ++level) top = tree.add(top, QString(200, 'x'), true);
  std::vector<uint64_t> folders{top};
  for (int i = 0; i < 400; ++i) {
    const uint64_t parent = folders[random() % folders.size()];
    if (random() % 6 == 0)
      folders.push_back(tree.add(parent, randomName(), true));
    else
      tree.add(parent, randomName(), false);
  }
  const TFileIDs entries = tree.fullEntries();
  SortedPathList full(entries);
  QStringList offered;
  for (int i = 0; i < entries.Count(); ++i)
    if (full.offer('C', i)) offered << "C:" + entries.Items[size_t(i)].FullPath;
  full.finish();
  QStringList kept;
  forEachListedPath(full, [&](const QString& path) { kept << path; });
  for (qsizetype i = 1; i < kept.size(); ++i)
    ASSERT_LT(platform::compareTextIgnoreCase(kept[i - 1], kept[i]), 0)
        << kept[i - 1].right(40).toStdString() << " | " << kept[i].right(40).toStdString();
  for (const QString& path : kept) {
    const auto first = std::find_if(offered.begin(), offered.end(), [&](const QString& o) {
      return platform::compareTextIgnoreCase(o, path) == 0;
    });
    ASSERT_NE(first, offered.end());
    EXPECT_EQ(*first, path);
  }
  EXPECT_LT(kept.size(), offered.size())
      << "the pieces make some paths equal without regard to case";

  SortedPathList again(entries);
  DriveRecords records;
  tree.fill(records);
  SortedPathList compact(records);
  EXPECT_EQ(listBytes(compact, records.Count()), listBytes(again, entries.Count()));
}

INSTANTIATE_TEST_SUITE_P(Characters, LongFolder, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "BeyondTheBasicPlane" : "BasicPlane");
                         });

// The same in a German locale, whose keys are the locale's and not the units'.
TEST(LongPaths, InAGermanLocale) {
  if (QLocale::system().language() == QLocale::German) GTEST_SKIP() << "runs in the child";
  const auto child = testing_support::runInGermanLocale(
      "Cases/HostileTrees.*:LongPaths.Paths*:Characters/LongFolder.*", 60000);
  ASSERT_TRUE(child.finished);
  EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
  EXPECT_TRUE(child.output.contains("[  PASSED  ]")) << child.output.toStdString();
}

}  // namespace
