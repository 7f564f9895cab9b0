// The build from the drive file list to the build log, without windows, timed:
//   pdf_build <program folder, Windows path with "\"> <drive letter> <folder> <database name>
// Reads "Datenbank\Haupt_Dateinamen_Liste_Laufwerk_<letter>.txt" of the program folder, selects,
// writes the information file, converts with the folder's pdftotext, joins the parts, writes
// the log; prints the wall time, the documents and the peak memory. AHEAD=<n> sets how many
// pdftotext runs go at once (default one per core).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

#include "bench/BenchSupport.h"
#include "engine/DatabaseFiles.h"
#include "engine/FileSelection.h"
#include "engine/PartJoin.h"
#include "engine/PdfConversion.h"
#include "main/BuildDriverLogic.h"
#include "main/BuildReplacement.h"
#include "main/ConversionReports.h"
#include "main/NewDatabaseDialogLogic.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/WideStringList.h"
#include "platform/files/FolderClaim.h"
#include "platform/files/WinFiles.h"

using namespace fileselection;
using namespace partjoin;
using namespace pdfconversion;

namespace {

struct QuietHost : conversionreports::ShownConversionReports {
  void showProgress(const QString&) override {}
  bool abortRequested() override { return false; }
  // AHEAD=<n> sets how many pdftotext runs go at once (default: one per core).
  int conversionsAhead() override {
    bool ok = false;
    const int ahead = qEnvironmentVariableIntValue("AHEAD", &ok);
    return ok ? ahead : ConversionHost::conversionsAhead();
  }
};

}  // namespace

int main(int argc, char** argv) {
  bench::useOffscreenUnlessNamed();
  QApplication app(argc, argv);
  if (argc < 5) {
    std::fprintf(stderr, "usage: pdf_build <program folder> <letter> <folder> <name>\n");
    return 2;
  }
  const QString base = QString::fromLocal8Bit(argv[1]);
  const QString letter = QString::fromLocal8Bit(argv[2]);
  const QString folder = QString::fromLocal8Bit(argv[3]);
  const QString name = QString::fromLocal8Bit(argv[4]);
  const QString database = databasefiles::databaseFolder(base);
  const QString temp = databasefiles::tempFolder(base);
  platform::ForceDirectories(temp);
  platform::DeleteFilesByMask((temp + QStringLiteral("*.*")).toLatin1());

  QElapsedTimer clock;
  clock.start();
  const QString listFile =
      databasefiles::driveFileListFile(base, newdatabasedialog::firstCharacter(letter));
  platform::TWideStringList lines;
  lines.LoadFromFile(listFile);
  const ExtensionMasks masks =
      finishExtensionMasks(extensionMasksFromText(QStringLiteral("*.pdf")));
  QStringList selected{databaseHeaderLine(folder, masks)};
  selected += selectListedFiles(lines.lines(), folder, masks);

  ConversionState state;
  // The build's passing files in a folder of its own, as the program's build keeps them.
  platform::ClaimedFolder buildFolder(temp, QString::fromLatin1(builddriver::kBuildFolderPrefix));
  const ConversionFiles files =
      builddriver::buildConversionFiles(base, name, buildFolder.windowsPath());
  writeDatabaseInfoFile(files.databaseInfoFile, selected);
  QuietHost host;
  ErstelleDiePDFtextDokumente(state, files, host);
  builddriver::joinBuildDocument(state, files, buildFolder.windowsPath(), {});
  builddriver::replaceDatabaseFiles(files, databasefiles::DatabaseFiles(base, name));
  WriteIndexLog(database + name + QStringLiteral(".log"),
                {int(selected.size() - 1), state.DocumentCount,
                 SecondsToTimeText(clock.elapsed() / 1000), state.TotalSize});
  std::printf("build: %d of %d documents in %.2f s, %d parts, peak memory %ld MB\n",
              state.DocumentCount, int(selected.size() - 1), clock.elapsed() / 1000.0,
              state.PartCounter, bench::peakMemoryKb() / 1024);
  return 0;
}
