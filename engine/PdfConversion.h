#pragma once
// Turning the selected PDFs into the database's document file: one pdftotext run per document,
// the texts collected and written in parts of 2,000,000 characters, then the rest. No window:
// what the conversion needs of the main window comes through ConversionHost.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/files/WinFiles.h"

namespace pdfconversion {

// A part is written as soon as the collected pdftotext text reaches this many characters.
constexpr qsizetype kDocumentPartLength = 2000000;

// What went wrong in a pdftotext run, by its exit code (the walk still takes any text left).
enum class PdftotextFailure {
  PdfNotOpened,     // 1: the PDF file could not be opened
  OutputNotOpened,  // 2: the output file could not be opened
  PdfPermissions,   // 3: the PDF's permissions forbid it
  Other,            // 99: another error
};
// The failure an exit code tells of; none for success and for codes pdftotext does not name.
std::optional<PdftotextFailure> pdftotextFailureOf(uint32_t exitCode);

// What the conversion tells the main window and asks of it.
class ConversionHost {
 public:
  virtual ~ConversionHost() = default;
  // The progress of the conversion (the main window shows it as its caption).
  virtual void showProgress(const QString& text) = 0;
  // AbortRequested of the main window's module (the close button during a build).
  virtual bool abortRequested() = 0;
  // Pending window messages handled (by default at most every few milliseconds of work).
  virtual void processMessages();
  // A document's turn came and the program folder has no pdftotext: the document stays
  // without text.
  virtual void pdftotextMissing() = 0;
  // A pdftotext run of a document failed; the walk goes on with what it left.
  virtual void pdftotextFailed(PdftotextFailure failure) = 0;
  // A quit arrived while pdftotext ran: the runs are stopped, and the program that owns the
  // process ends at once with this code (a host that returns lets the walk go on).
  virtual void endProgram(int exitCode) = 0;
  // The title positions of the previous database are forgotten when a conversion starts.
  virtual void clearTitlePositions() {}
  // How many pdftotext runs may go at once ahead of the walk (1: one at its turn).
  virtual int conversionsAhead();
};

// The files of one conversion (the build driver takes them from the database file names).
struct ConversionFiles {
  QString pdftotextProgram;                      // "pdftotext.exe" of the program folder
  QString databaseInfoFile;                      // <name>.dat
  QString documentFile;                          // <name>_UTF8Dokument.txt
  std::function<QString(int)> documentPartFile;  // part n in the temp folder
  std::function<QString(int)> pdfTextFile;       // pdftotext's output for line index n
};

}  // namespace pdfconversion

// The conversion's state in the main window's module (the build driver reads the counters).
struct ConversionState {
  QStringList ExclusionPrefixes;  // freed when the walk ends
  QStringList IndexedPaths;       // the information file's lines after the first decoding
  // Collected since the last part: marker lines and pdftotext texts as Utf8ByteText.
  QStringList DocumentTexts;
  qsizetype RunningLength = 0;
  int PartCounter = 0;
  QString PartNumberText;
  bool SplitHappened = false;
  int DocumentCount = 0;
  // Bytes of the PDFs and of their texts; 64-bit so that large builds are counted right.
  int64_t TotalSize = 0;
  int64_t LastFileSize = 0;
  // Bytes of the pdftotext texts the walk has read and deleted: the room a full disk may have
  // got back since a run ended.
  int64_t TextBytesTaken = 0;
};

// The walk over the information file's paths (excluded, non-PDF, locked and vanished files
// left out; the file holds what the selection chose by its masks), each document's marker
// lines and text, parts and the final flush.
void ErstelleDiePDFtextDokumente(ConversionState& state,
                                 const pdfconversion::ConversionFiles& files,
                                 pdfconversion::ConversionHost& host);
// One document: pdftotext into the temp folder, its exit-code box, its text collected. A text
// that looks cut short while the temp folder's volume is low on room is made once more; when
// that one looks cut too while the volume has no room left, platform::DiskFullError is thrown
// (as by a part that cannot be written for want of room), and the walk ends with it.
void ExtractPDF(const QString& path, int index, ConversionState& state,
                const pdfconversion::ConversionFiles& files, pdfconversion::ConversionHost& host);
// Starts the command line (argument vector, no shell) and handles messages until the program
// ends; returns its exit code, or the Windows error when it cannot be started.
uint32_t RunAndWait(const QString& commandLine, int showCommand,
                    pdfconversion::ConversionHost& host);
// The same with the program and its arguments given one by one, each handed over whole.
uint32_t RunAndWait(const QStringList& arguments, int showCommand,
                    pdfconversion::ConversionHost& host);
// Writes the collected texts as the document file and empties them.
void FlushUtf8Document(ConversionState& state, const pdfconversion::ConversionFiles& files);

namespace pdfconversion {

// The program and arguments of one pdftotext run: the options "-layout -enc UTF-8", the PDF
// and the output file, each path one whole argument (blanks and double quotes included).
QStringList pdftotextArguments(const QString& program, const QString& pdfPath,
                               const QString& textPath);
}  // namespace pdfconversion

// CreateFileW on an existing file: access from the low two bits (0 read, 1 write, 2 both,
// 3 none), sharing from bits 4 to 7 (0/1 exclusive, 2 deny write, 3 deny read, 4 deny none).
// An exclusive open also fails while another process has the file open for writing or locked.
// A closed WinFile stands for the invalid handle.
platform::WinFile OpenFileWide(const QString& path, int mode);
// GetFileSize of an open file: the low 32 bits, 0 on failure.
uint32_t GetHandleFileSize(const platform::WinFile& file);
// Size by name as a signed 32-bit number (low 32 bits), -1 when missing.
int32_t GetFileSize32(const QString& path);
// "<n> GB" / "<n> MB" / "<n> KB" above 1 GiB / 1 MiB / 1 KiB, else "<n> Bytes".
QString ConvertBytes(int64_t count);
