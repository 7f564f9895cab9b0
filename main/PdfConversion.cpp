/*
 * Turns the PDF files of a database's information file into UTF-8 text documents by running
 * pdftotext on each one. ErstelleDiePDFtextDokumente walks the indexed paths and skips excluded
 * prefixes, non-PDF paths, paths whose extension key matches no finished mask, and files that
 * cannot be opened exclusively. It writes a "#path" heading for each file and calls ExtractPDF.
 * ExtractPDF runs the external program into a temporary text file, appends that text to
 * ConversionState.DocumentTexts and deletes the file. When the running length reaches
 * kDocumentPartLength, the collected text goes to a numbered part file; whatever remains at the
 * end or on abort goes to the document file. Windows, messages and program exit are reached only
 * through ConversionHost.
 */
#include "main/PdfConversion.h"

#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

#include "common/WriteToStream.h"
#include "main/ReadTextFile.h"
#include "main/Utf8Lenient.h"
#include "platform/ClassLib.h"
#include "platform/CodePage.h"
#include "platform/ControlLists.h"
#include "platform/Dialogs.h"
#include "platform/FileLocks.h"
#include "platform/ProcessWait.h"
#include "platform/Shell.h"
#include "platform/WideStringList.h"

namespace {

// A text as it comes through the ANSI code page (captions, ANSI file names).
QString throughAnsi(const QString& text) {
  // Characters that the ANSI code page cannot hold come back changed, so the result is the text as
  // ANSI captions and file names see it.
  return platform::ansiToWide(platform::wideToAnsi(text));
}

// The program folder's "X.exe" is its "X" on this system.
bool programExists(const QString& program) {
  // For "pdftotext.exe" the test also accepts an existing "pdftotext". The ".exe" comparison
  // ignores case, and chopped(4) removes exactly those four characters.
  const QString ansi = throughAnsi(program);
  if (platform::FileExists(ansi)) return true;
  return ansi.endsWith(u".exe", Qt::CaseInsensitive) && platform::FileExists(ansi.chopped(4));
}

// The collected lines as the document file holds them: through the ANSI code page and the
// lenient decoder, so the pdftotext texts (Utf8ByteText) become their text again.
QString collectedText(const QStringList& lines) {
  // The lines are joined with CR LF, turned into ANSI bytes and decoded as lenient UTF-8. Texts
  // held as one character per UTF-8 byte thus become their characters again, while bytes that are
  // not valid UTF-8 still come through as single units.
  return Utf8DecodeLenient(platform::wideToAnsi(platform::linesWithCrLf(lines)));
}

// PartCounter is reset to 0 at the start of each run, so the first part written is number 1.
// Clearing the texts and the running length starts the next part empty. Code page 65001 writes
// UTF-8.
void writeDocumentPart(ConversionState& state, const ConversionFiles& files) {
  state.SplitHappened = true;
  ++state.PartCounter;
  state.PartNumberText = QString::number(state.PartCounter);
  WriteToStream(collectedText(state.DocumentTexts), files.documentPartFile(state.PartCounter),
                65001);
  state.DocumentTexts.clear();
  state.RunningLength = 0;
}

}  // namespace

void ConversionHost::processMessages() {
  // The static timer is shared by all hosts: messages are let through at most once every 10 ms,
  // and calls in between return at once. The first call always goes through because the timer is
  // not yet valid.
  static QElapsedTimer sinceLast;
  if (sinceLast.isValid() && sinceLast.elapsed() < 10) return;
  platform::ProcessMessages();
  sinceLast.start();
}

void ConversionHost::showMessage(const QString& text) {
  platform::ShowMessage(text);
}

void ConversionHost::showBox(const QString& text, const QString& caption) {
  platform::MessageBoxW(nullptr, text, caption, platform::MB_OK);
}

void ConversionHost::endProgram(int exitCode) {
  // std::_Exit runs no destructors and no atexit handlers, so C streams are flushed first to keep
  // buffered output from being lost.
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

QString ConvertBytes(int64_t count) {
  // The comparisons are strict, so exactly 1024 bytes gives "1024 Bytes". 2048 gives "2 KB", and
  // 1610612736 gives "1 GB" because the division truncates.
  constexpr int64_t kGB = 1073741824, kMB = 1048576, kKB = 1024;
  if (count > kGB) return QString::number(count / kGB) + QStringLiteral(" GB");
  if (count > kMB) return QString::number(count / kMB) + QStringLiteral(" MB");
  if (count > kKB) return QString::number(count / kKB) + QStringLiteral(" KB");
  return QString::number(count) + QStringLiteral(" Bytes");
}

platform::WinFile OpenFileWide(const QString& path, int mode) {
  platform::WinFile file;
  platform::Access access;
  // The low two bits choose the access; the value 3 opens nothing and returns a closed file.
  switch (mode & 3) {
    case 0:
      access = platform::Access::Read;
      break;
    case 1:
      access = platform::Access::Write;
      break;
    case 2:
      access = platform::Access::ReadWrite;
      break;
    default:
      return file;
  }
  unsigned share = platform::ShareNone;
  // Bits 4 to 7 choose the sharing; any other value, 1 included, shares nothing. The 16 used by
  // ErstelleDiePDFtextDokumente thus means read access with no sharing.
  switch ((mode >> 4) & 0xF) {
    case 2:
      share = platform::ShareRead;
      break;
    case 3:
      share = platform::ShareWrite;
      break;
    case 4:
      share = platform::ShareRead | platform::ShareWrite;
      break;
    default:
      break;
  }
  // Other programs take none of our share locks; an exclusive open must still not take a
  // file that one of them is writing or has locked.
  if (share == platform::ShareNone && platform::isFileHeldByOthers(path)) {
    platform::SetLastError(platform::ERROR_SHARING_VIOLATION);
    return file;
  }
  file.open(path, access, share, platform::Disposition::OpenExisting);
  return file;
}

uint32_t GetHandleFileSize(const platform::WinFile& file) {
  // A closed file and a negative size both give 0. Larger sizes keep only their low 32 bits, so a
  // 5368709120-byte file reports 1073741824.
  const int64_t size = file.isOpen() ? file.size() : -1;
  if (size < 0) return 0;
  return uint32_t(uint64_t(size) & 0xFFFFFFFFu);
}

int32_t GetFileSize32(const QString& path) {
  return platform::GetFileSize32(path);
}

QString pdftotextCommandLine(const QString& program, const QString& pdfPath,
                             const QString& textPath) {
  // The result quotes each of the three paths. With program "p.exe", PDF "a.pdf" and text "b.txt"
  // it is: "p.exe" -layout -enc UTF-8 "a.pdf" "b.txt".
  return u'"' + program + QStringLiteral("\" -layout -enc UTF-8 \"") + pdfPath +
         QStringLiteral("\" \"") + textPath + u'"';
}

ExitCodeBox exitCodeBox(uint32_t exitCode) {
  // Only exit codes 1, 2, 3 and 99 give a box; every other code, 0 included, gives an empty text,
  // so the caller shows nothing.
  switch (exitCode) {
    case 1:
      return {QStringLiteral(" Error opening a PDF file."),
              QStringLiteral(" Error opening a PDF file.")};
    case 2:
      return {QStringLiteral("Error opening an output file."),
              QStringLiteral(" Error opening an output file.")};
    case 3:
      return {QStringLiteral("Error related to PDF permissions."),
              QStringLiteral(" Error related to PDF permissions.")};
    case 99:
      return {QStringLiteral(" Other error."), QStringLiteral("Other error.")};
    default:
      return {};
  }
}

uint32_t RunAndWait(const QString& commandLine, int showCommand, ConversionHost& host) {
  Q_UNUSED(showCommand);  // programs started here have no window to show or hide
  platform::ChildProcess child;
  // A start that fails returns the platform's last error code in place of an exit code.
  if (!child.start(commandLine)) return child.lastError();
  const platform::ChildWaitOutcome outcome = platform::waitForChildOrQuit(child);
  if (outcome.quitRequested) {
    host.endProgram(outcome.quitCode);
    return platform::STILL_ACTIVE;  // only reached where endProgram does not end (tests)
  }
  return outcome.exitCode;
}

void FlushUtf8Document(ConversionState& state, const ConversionFiles& files) {
  // Code page 65001 writes UTF-8; the collected texts are cleared afterwards, so a second flush
  // writes only what came in since.
  WriteToStream(collectedText(state.DocumentTexts), files.documentFile, 65001);
  state.DocumentTexts.clear();
}

void ExtractPDF(const QString& path, int index, ConversionState& state,
                const ConversionFiles& files, ConversionHost& host) {
  if (!programExists(files.pdftotextProgram)) {
    host.showMessage(QStringLiteral("PDFtoText.exe ist nicht vorhanden!"));
    return;
  }
  // The index makes the temporary text file name differ between the indexed paths of one run.
  const QString textFile = files.pdfTextFile(index);
  // A double quote would end the quoted path early on the command line; Windows names never
  // hold one, so such a file is left without text instead of handing pdftotext other arguments.
  if (path.contains(u'"')) return;
  const uint32_t result = RunAndWait(pdftotextCommandLine(files.pdftotextProgram, path, textFile),
                                     platform::SW_HIDE, host);
  const ExitCodeBox box = exitCodeBox(result);
  if (!box.text.isEmpty()) host.showBox(box.text, box.caption);
  // Without the output file (pdftotext failed) neither the text nor the size is counted.
  if (!platform::FileExists(textFile)) return;
  const QString text = platform::LoadMemoText(textFile);
  // LastFileSize now holds the text file's size, not the PDF's, and it is that size that is added
  // to TotalSize at the end.
  state.LastFileSize = GetFileSize32(textFile);
  host.setCaption(QString::number(state.DocumentCount) + QStringLiteral("   UTF8-Datei:  ") +
                  throughAnsi(path));
  if (!text.isEmpty()) {
    state.DocumentTexts.append(text);
    state.RunningLength += text.size();
  }
  host.processMessages();
  // The part is written after the new text is appended, so a part can run past kDocumentPartLength
  // by up to one document's text.
  if (state.RunningLength >= kDocumentPartLength) writeDocumentPart(state, files);
  platform::DeleteFileW(throughAnsi(textFile));
  state.TotalSize += state.LastFileSize;
}

void ErstelleDiePDFtextDokumente(ConversionState& state, const ConversionFiles& files,
                                 ConversionHost& host) {
  // The counters start from zero on every run; ExclusionPrefixes and FinishedMasks are taken as
  // the caller left them.
  state.DocumentCount = 0;
  state.TotalSize = 0;
  state.PartCounter = 0;
  state.RunningLength = 0;
  host.clearTitlePositions();
  if (platform::FileExists(files.databaseInfoFile)) {
    platform::TWideStringList lines;
    lines.setText(ReadTextFile(files.databaseInfoFile));
    state.IndexedPaths = lines.lines();
    state.DocumentTexts.clear();
    QStringList lowerPrefixes;
    // The prefixes are lowered once, and each path is lowered too, so the prefix test ignores
    // case.
    for (const QString& prefix : state.ExclusionPrefixes)
      lowerPrefixes.append(platform::wideLowerCase(prefix));
    // Index 0, the information file's first line, is skipped.
    for (int i = 1; i < state.IndexedPaths.size(); ++i) {
      host.processMessages();
      QString path = decodeUtf8ByteTextLenient(state.IndexedPaths[i]);
      QString lower = platform::wideLowerCase(path);
      for (const QString& prefix : lowerPrefixes) {
        // An excluded path becomes "-", which holds no ".pdf" and is skipped at the next test.
        if (lower.startsWith(prefix)) {
          path = lower = QStringLiteral("-");
          break;
        }
      }
      if (!lower.contains(u".pdf") || lower.size() < 2) continue;
      const QString key = extensionKey(lower);
      bool maskMatches = false;
      for (const QString& mask : state.FinishedMasks)
        maskMatches = maskMatches || (!mask.isEmpty() && key.contains(mask));
      if (!maskMatches) continue;
      {
        // Mode 16 is read access with no sharing, so a file another program holds is skipped. The
        // block closes the handle before pdftotext has to open the file.
        platform::WinFile file = OpenFileWide(path, 16);
        if (!file.isOpen()) continue;  // missing, or held by another program
        host.processMessages();
        state.LastFileSize = GetHandleFileSize(file);
        state.TotalSize += state.LastFileSize;
      }
      if (host.abortRequested()) {
        // On abort the texts gathered so far still reach the document file, and the exclusions are
        // cleared as at a normal end.
        FlushUtf8Document(state, files);
        state.ExclusionPrefixes.clear();
        return;
      }
      if (!platform::FileExists(path)) continue;
      host.processMessages();
      // Each document begins with three blank lines, "#" and its path, and a line of '=' half the
      // path's length; a path of 20 characters gets 10.
      state.DocumentTexts << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ");
      ++state.DocumentCount;
      state.DocumentTexts << u'#' + path << QString(path.size() / 2, u'=');
      host.setCaption(QString::number(state.DocumentCount) + QStringLiteral(" Größe: ") +
                      ConvertBytes(state.LastFileSize) + QStringLiteral("  Datei:  ") +
                      throughAnsi(path));
      ExtractPDF(path, i, state, files, host);
    }
  }
  FlushUtf8Document(state, files);
  // Clearing the prefixes makes the exclusions apply to this one run only.
  state.ExclusionPrefixes.clear();
}
