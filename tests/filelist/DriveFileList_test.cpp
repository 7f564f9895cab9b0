// The drive file list built from records: filter rules, order without regard to case with
// the first offered path kept, same-folder lines, the status line and its counts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QProcess>
#include <random>

#include "common/WriteToStream.h"
#include "filelist/DriveFileList.h"
#include "platform/classlib/ClassLib.h"
#include "tests/support/GermanLocaleChild.h"

using filelist::SortedPathList;
using filelist::TFileID;
using filelist::TFileIDs;

namespace {

struct Rec {
  uint64_t record;
  const char* path;  // FullPath as the reader builds it (UTF-8 here)
  uint8_t kind = 1;
};

QStringList linesOf(const std::vector<Rec>& recs, QChar letter = 'C') {
  TFileIDs records;
  for (const Rec& r : recs) {
    TFileID e;
    e.RecordNumber = r.record;
    e.FullPath = QString::fromUtf8(r.path);
    e.FileKind = r.kind;
    records.Items.push_back(e);
  }
  SortedPathList list(records);
  for (int i = 0; i < records.Count(); ++i) list.offer(letter, i);
  list.finish();
  QStringList lines;
  list.forEachLine([&](const QString& line) { lines << line; });
  return lines;
}

struct ListCase {
  const char* what;
  std::vector<Rec> records;
  QStringList lines;
};

class DriveFileLines : public ::testing::TestWithParam<ListCase> {};

TEST_P(DriveFileLines, AreAsExpected) {
  EXPECT_EQ(linesOf(GetParam().records), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriveFileLines,
    ::testing::Values(
        ListCase{"root files", {{40, "\\b.pdf"}, {41, "\\a.pdf"}}, {"C:\\a.pdf", "\" b.pdf"}},
        ListCase{
            "folder changes",
            {{40, "\\x\\a.txt"}, {41, "\\x\\y\\b.txt"}, {42, "\\x\\c.txt"}, {43, "\\x\\y\\d.txt"}},
            {"C:\\x\\a.txt", "\" c.txt", "C:\\x\\y\\b.txt", "\" d.txt"}},
        ListCase{"equal but for case: the lower record stays",
                 {{40, "\\daten\\a.pdf"}, {90, "\\Daten\\A.pdf"}},
                 {"C:\\daten\\a.pdf"}},
        ListCase{"the first offered stays also when it sorts later by case",
                 {{40, "\\Daten\\A.pdf"}, {90, "\\daten\\a.pdf"}},
                 {"C:\\Daten\\A.pdf"}},
        ListCase{"same-folder test is case-sensitive",
                 {{40, "\\daten\\a.pdf"}, {41, "\\Daten\\b.pdf"}},
                 {"C:\\daten\\a.pdf", "C:\\Daten\\b.pdf"}},
        ListCase{"metafiles, nameless records and $-folders at the root are left out",
                 {{0, "\\$MFT", 4},
                  {33, "\\$### ID=33 ###"},
                  {50, "\\$Recycle.Bin\\x.pdf"},
                  {51, "\\$### ID=999 ###\\verwaist.pdf"},
                  {52, "\\Ordner\\$x.pdf"}},
                 {"C:\\Ordner\\$x.pdf"}},
        ListCase{"directories, the root and $Extend are left out",
                 {{5, "\\.", 4}, {11, "\\$Extend", 1}, {40, "\\Ordner", 2}, {41, "\\Ordner\\a", 1}},
                 {"C:\\Ordner\\a"}},
        ListCase{"names holding CR or LF are left out, the rest of their folder stays",
                 {{40, "\\Akten\\a.pdf"},
                  {41, "\\Akten\\b\nc.pdf"},
                  {42, "\\Akten\\d\re.pdf"},
                  {43, "\\Akten\\f.pdf"},
                  {44, "\\Zeilen\nOrdner\\g.pdf"},
                  {45, "\\Akten\\h.pdf"}},
                 {"C:\\Akten\\a.pdf", "\" f.pdf", "\" h.pdf"}},
        ListCase{"no files", {{5, "\\.", 4}}, {}}),
    [](const auto& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        if (isalnum(uchar(*p))) name += *p;
      return name;
    });

// A language's order puts umlauts with their base letter; the C locale orders by code.
TEST(DriveFileList, UmlautsSortByTheLocale) {
  const QStringList lines =
      linesOf({{40, "\\Zebra.pdf"}, {41, "\\Äpfel.pdf"}, {42, "\\Birnen.pdf"}});
  if (QLocale::system().language() == QLocale::C)
    EXPECT_EQ(lines,
              (QStringList{"C:\\Birnen.pdf", "\" Zebra.pdf", QString::fromUtf8("\" Äpfel.pdf")}));
  else
    EXPECT_EQ(lines,
              (QStringList{QString::fromUtf8("C:\\Äpfel.pdf"), "\" Birnen.pdf", "\" Zebra.pdf"}));
}

TEST(DriveFileList, LetterAsPassedAndFileName) {
  EXPECT_EQ(linesOf({{40, "\\a.pdf"}}, 'c'), QStringList{"c:\\a.pdf"});
  // The paths keep the letter as passed; the file's name has one form for either case.
  EXPECT_EQ(filelist::DriveFileListFileName("c"), "Haupt_Dateinamen_Liste_Laufwerk_C.txt");
  EXPECT_EQ(filelist::DriveFileListFileName("E:"), "Haupt_Dateinamen_Liste_Laufwerk_E.txt");
  EXPECT_EQ(filelist::BuilderCaption("C:\\"), "Koridex - von Laufwerk C:\\");
}

TEST(DriveFileList, StatusLine) {
  EXPECT_EQ(filelist::BuilderStatusLine(3723000, 1234567, false),
            " Zeit: 01:02:03  -  1.234.567 Dateien mit Ordnerangabe eingelesen...");
  EXPECT_EQ(filelist::BuilderStatusLine(25 * 3600 * 1000u + 5000, 999, true),
            " Zeit: 01:00:05  -  999 Dateien mit Ordnerangabe eingelesen.");
  EXPECT_EQ(filelist::InsertThousandSeparators(0), "0");
  EXPECT_EQ(filelist::InsertThousandSeparators(1000), "1.000");
  EXPECT_EQ(filelist::InsertThousandSeparators(100000), "100.000");
}

// Random paths from pieces that differ in case, accents, punctuation and script: the list
// must come out in the order of the locale comparison, and every path left out must equal
// one that stayed.
void expectLocaleOrder(const std::vector<const char*>& pieces) {
  std::mt19937 random(4711);
  TFileIDs records;
  for (int i = 0; i < 3000; ++i) {
    QString path = "\\";
    const int n = 1 + int(random() % 6);
    for (int k = 0; k < n; ++k) path += QString::fromUtf8(pieces[random() % pieces.size()]);
    TFileID e;
    e.RecordNumber = uint64_t(100 + i);
    e.FullPath = path;
    e.FileKind = 1;
    records.Items.push_back(e);
  }
  SortedPathList list(records);
  QStringList offered;
  for (int i = 0; i < records.Count(); ++i)
    if (list.offer('C', i)) offered << "C:" + records.Items[size_t(i)].FullPath;
  const int64_t kept = list.finish();
  QStringList paths;
  QString previous;
  list.forEachLine([&](const QString& line) {
    if (line.startsWith("\" "))
      paths << previous.left(filelist::FolderPartLength(previous)) + line.mid(2);
    else
      paths << line;
    previous = paths.last();
  });
  ASSERT_EQ(paths.size(), kept);
  for (qsizetype i = 1; i < paths.size(); ++i)
    ASSERT_LT(platform::compareTextIgnoreCase(paths[i - 1], paths[i]), 0)
        << paths[i - 1].toStdString() << " | " << paths[i].toStdString();
  // The path kept of each group of equal ones is the first offered.
  for (const QString& path : paths) {
    const auto first = std::find_if(offered.begin(), offered.end(), [&](const QString& o) {
      return platform::compareTextIgnoreCase(o, path) == 0;
    });
    ASSERT_NE(first, offered.end());
    EXPECT_EQ(*first, path);
  }
  EXPECT_LT(kept, offered.size()) << "the pieces make some paths equal without regard to case";
}

const std::vector<const char*> kPieces = {"a", "A",  "ä",  "Ä", "b",  "B", "z",  "ß", "ss", "SS",
                                          "-", " ",  "_",  "1", "10", "2", "é",  "e", "E",  "ω",
                                          "Ω", "日", "\\", ".", "$",  "ﬁ", "fi", "K", "k",  "ς",
                                          "σ", "Σ",  "İ",  "ı", "I",  "ǅ", "ǆ"};

TEST(DriveFileList, OrderAndDuplicatesFollowTheLocaleComparison) {
  expectLocaleOrder(kPieces);
}

// Characters outside the basic plane: the C locale compares their UTF-16 units, which sort
// before the units from U+E000 on.
TEST(DriveFileList, OrderWithSurrogatePairsFollowsTheLocaleComparison) {
  std::vector<const char*> pieces = kPieces;
  pieces.insert(pieces.end(), {"😀", "𐐀", "𐐨", "\uFB01", "\uFFFD"});
  expectLocaleOrder(pieces);
}

// The same in a German locale, where the order is the locale's and not the C locale's.
TEST(DriveFileList, OrderInAGermanLocale) {
  if (QLocale::system().language() == QLocale::German) GTEST_SKIP() << "runs in the child";
  const auto child = testing_support::runInGermanLocale(
      "DriveFileList.OrderAndDuplicatesFollowTheLocaleComparison:"
      "DriveFileList.OrderWithSurrogatePairsFollowsTheLocaleComparison:"
      "Cases/"
      "DriveFileLines.*:DriveFileList.ReportsTheLocale:DriveFileList."
      "Utf8LinesAreTheWritersBytes:DriveFileList.UmlautsSortByTheLocale",
      60000);
  ASSERT_TRUE(child.finished);
  const QString& output = child.output;
  EXPECT_EQ(child.exitCode, 0) << output.toStdString();
  EXPECT_TRUE(output.contains("locale de")) << output.toStdString();
}

// The bytes written straight from the paths are those of the text-file writer's encoder over
// the text of the lines: umlauts, three-byte units, surrogate pairs, a lone surrogate.
TEST(DriveFileList, Utf8LinesAreTheWritersBytes) {
  TFileIDs records;
  const QString paths[] = {"\\Ä\\ö.pdf",
                           "\\Ä\\b.pdf",
                           "\\日本\\x",
                           "\\日本\\y😀",
                           QString("\\a") + QChar(0xD800) + "\\z",
                           "\\ascii\\name",
                           "\\ascii\\name2"};
  for (const QString& path : paths) {
    TFileID e;
    e.RecordNumber = uint64_t(100 + records.Count());
    e.FullPath = path;
    e.FileKind = 1;
    records.Items.push_back(e);
  }
  SortedPathList list(records);
  for (int i = 0; i < records.Count(); ++i) list.offer('E', i);
  list.finish();
  QString text;
  list.writeLines(1 << 16, [&](QString& slice) { text += slice; });
  for (const size_t flushBytes : {size_t(1), size_t(7), size_t(1) << 20}) {
    QByteArray bytes;
    list.writeUtf8Lines(flushBytes, [&](const char* data, size_t size) {
      EXPECT_GT(size, 0u);
      bytes.append(data, qsizetype(size));
    });
    EXPECT_EQ(bytes, encodeForCodePage(text, 65001)) << flushBytes;
  }
}

TEST(DriveFileList, ReportsTheLocale) {
  std::printf("locale %s\n", qPrintable(QLocale::system().name().left(2)));
}

}  // namespace
