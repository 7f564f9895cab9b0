/*
 * Checks how a build's new files take the place of a database's older ones. Each test makes a
 * fresh `Folders`: the older "Akte" files in the program's database folder and the build's files
 * in a folder under Temp. `joinBuildDocument` must first join the conversion's parts in the
 * build's folder. Only then does `replaceDatabaseFiles` move document and information file into
 * place. The returned `OlderDatabaseFiles` can undo that with `putBack`.
 */
#include "main/BuildReplacement.h"

#include <gtest/gtest.h>

#include <QDir>

#include "main/BuildDriverLogic.h"
#include "platform/classlib/ClassLib.h"
#include "platform/files/WinFiles.h"
#include "tests/support/HostFiles.h"
#include "tests/support/TempFolder.h"

using namespace builddriver;
using testing_support::readHostFile;
using testing_support::writeHostFile;

namespace {

// The older database's bytes; the tests compare against them to show the older files were not
// touched.
const QByteArray kOlderDocument = " \r\n \r\n \r\n#E:\\A.pdf\r\n====\r\nalt\r\n";
const QByteArray kOlderInfo = "PFAD_UND_ENDUNGEN= E:\\ *.pdf    \r\nE:\\A.pdf\r\n";

// A program folder with the older database "Akte" and a build's folder with its new files.
struct Folders {
  Folders() {
    QDir(base.hostPath()).mkpath("Datenbank/Temp/Indizierung_1");
    writeHostFile(base.hostPath("Datenbank/Akte_UTF8Dokument.txt"), kOlderDocument);
    writeHostFile(base.hostPath("Datenbank/Akte.dat"), kOlderInfo);
    files = buildConversionFiles(base.windowsPath(), "Akte", buildFolder());
    // Written after `buildConversionFiles` names the paths, so the build's information file
    // differs from `kOlderInfo` and a replacement can be seen.
    writeHostFile(host(files.databaseInfoFile), "PFAD_UND_ENDUNGEN= E:\\ *.pdf    \r\nneu\r\n");
  }
  QString buildFolder() const { return base.windowsPath("Datenbank\\Temp\\Indizierung_1\\"); }
  // Turns a Windows path into the host path by dropping the drive prefix, e.g. "C:\tmp\x\A.dat"
  // becomes "/tmp/x/A.dat"; it holds only while the temp folder's Windows path is its host path
  // behind a drive letter.
  static QString host(const QString& windowsPath) {
    return QString(windowsPath).mid(2).replace('\\', '/');
  }
  QByteArray database(const char* name) const {
    return readHostFile(base.hostPath(QString("Datenbank/") + name));
  }
  testing_support::TempFolder base;
  pdfconversion::ConversionFiles files;
};

}  // namespace

// The document is made in the build's folder, and nothing of the database is touched before it
// stands whole; then document and information file are replaced.
struct JoinCase {
  const char* name;
  int parts;       // parts the conversion wrote
  bool holdPart1;  // part 1 held open without read sharing
  QByteArray expectedDocument;
};
class BuildDocument : public ::testing::TestWithParam<JoinCase> {};
TEST_P(BuildDocument, ReplacesTheDatabaseOnlyWhenWhole) {
  const JoinCase& row = GetParam();
  Folders folders;
  // The joined document must be made inside the build's folder, never in the database folder.
  EXPECT_TRUE(folders.files.documentFile.startsWith(folders.buildFolder()));
  ConversionState conversion;
  conversion.SplitHappened = row.parts > 0;
  // With `PartCounter` at 2 the join reads parts 1 and 2, then the document file itself as the
  // last piece.
  conversion.PartCounter = row.parts;
  for (int n = 1; n <= row.parts; ++n)
    writeHostFile(Folders::host(folders.files.documentPartFile(n)), "Teil" + QByteArray::number(n));
  writeHostFile(Folders::host(folders.files.documentFile), "Rest");
  platform::WinFile holder;
  // A handle without any sharing makes the join's read of part 1 fail.
  if (row.holdPart1) {
    ASSERT_TRUE(holder.open(folders.files.documentPartFile(1), platform::Access::Read,
                            platform::ShareNone, platform::Disposition::OpenExisting));
  }
  const databasefiles::DatabaseFiles database(folders.base.windowsPath(), "Akte");
  if (row.holdPart1) {
    // The failed join must leave both older database files byte for byte.
    EXPECT_THROW(joinBuildDocument(conversion, folders.files, folders.buildFolder(), {}),
                 platform::VclError);
    EXPECT_EQ(folders.database("Akte_UTF8Dokument.txt"), kOlderDocument);
    EXPECT_EQ(folders.database("Akte.dat"), kOlderInfo);
    return;
  }
  joinBuildDocument(conversion, folders.files, folders.buildFolder(), {});
  // After a successful join the database still holds the older document: the join alone replaces
  // nothing.
  EXPECT_EQ(folders.database("Akte_UTF8Dokument.txt"), kOlderDocument);
  replaceDatabaseFiles(folders.files, database);
  EXPECT_EQ(folders.database("Akte_UTF8Dokument.txt"), row.expectedDocument);
  EXPECT_EQ(folders.database("Akte.dat"),
            QByteArray("PFAD_UND_ENDUNGEN= E:\\ *.pdf    \r\nneu\r\n"));
  // The join moves the counter one past the parts read (2 becomes 3) when a split happened, and
  // leaves it at 0 otherwise.
  EXPECT_EQ(conversion.PartCounter, row.parts > 0 ? row.parts + 1 : 0);
}
INSTANTIATE_TEST_SUITE_P(Table, BuildDocument,
                         ::testing::Values(JoinCase{"NoParts", 0, false, "Rest"},
                                           JoinCase{"TwoParts", 2, false, "Teil1Teil2Rest"},
                                           JoinCase{"PartHeldOpen", 2, true, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A document that cannot take the database's place (a folder in the way) leaves the older
// information file too.
TEST(ReplaceDatabaseFiles, DocumentThatCannotBePutInPlaceKeepsTheInformationFile) {
  Folders folders;
  writeHostFile(Folders::host(folders.files.documentFile), "neu");
  QFile::remove(folders.base.hostPath("Datenbank/Akte_UTF8Dokument.txt"));
  // A folder under the document's name keeps the new document from being put in place.
  QDir(folders.base.hostPath()).mkpath("Datenbank/Akte_UTF8Dokument.txt/voll");
  try {
    replaceDatabaseFiles(folders.files,
                         databasefiles::DatabaseFiles(folders.base.windowsPath(), "Akte"));
    ADD_FAILURE() << "no error";
  } catch (const platform::VclError& error) {
    EXPECT_EQ(error.message(), "Datei " +
                                   folders.base.windowsPath("Datenbank\\Akte_UTF8Dokument.txt") +
                                   " kann nicht erstellt werden");
  }
  // The information file is replaced only after the document, so it stays older here.
  EXPECT_EQ(folders.database("Akte.dat"), kOlderInfo);
}

// A build that fails after the replacement puts the older files back, each by one rename; a
// place that held no file before (a new database) is empty again.
TEST(ReplaceDatabaseFiles, TheOlderFilesGoBackInPlaceOfTheBuilds) {
  // Runs once over an existing older database and once over a new one with no older files.
  for (const bool older : {true, false}) {
    Folders folders;
    if (!older) {
      QFile::remove(folders.base.hostPath("Datenbank/Akte_UTF8Dokument.txt"));
      QFile::remove(folders.base.hostPath("Datenbank/Akte.dat"));
    }
    writeHostFile(Folders::host(folders.files.documentFile), "neu");
    const OlderDatabaseFiles replaced = replaceDatabaseFiles(
        folders.files, databasefiles::DatabaseFiles(folders.base.windowsPath(), "Akte"));
    EXPECT_EQ(folders.database("Akte_UTF8Dokument.txt"), "neu");
    replaced.putBack();
    for (const char* name : {"Akte_UTF8Dokument.txt", "Akte.dat"})
      EXPECT_EQ(QFile::exists(folders.base.hostPath(QString("Datenbank/") + name)), older) << name;
    if (older) {
      EXPECT_EQ(folders.database("Akte_UTF8Dokument.txt"), kOlderDocument);
      EXPECT_EQ(folders.database("Akte.dat"), kOlderInfo);
    }
  }
}
