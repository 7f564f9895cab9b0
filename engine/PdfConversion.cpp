#include "engine/PdfConversion.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <vector>

#include "common/WriteToStream.h"
#include "engine/ReadTextFile.h"
#include "engine/Utf8ByteText.h"
#include "engine/Utf8Lenient.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/ControlLists.h"
#include "platform/classlib/MessagePump.h"
#include "platform/classlib/WideStringList.h"
#include "platform/files/FileLocks.h"
#include "platform/processes/ProcessWait.h"
#include "platform/processes/Shell.h"
#include "platform/text/CodePage.h"

using namespace pdfconversion;

namespace {

// The program folder's "X.exe" is its "X" on this system.
bool programExists(const QString& program) {
  const QString ansi = platform::throughAnsi(program);
  if (platform::FileExists(ansi)) return true;
  return ansi.endsWith(u".exe", Qt::CaseInsensitive) && platform::FileExists(ansi.chopped(4));
}

// The collected lines as the document file holds them: through the ANSI code page and the
// lenient decoder, so the pdftotext texts (Utf8ByteText) become their text again.
QString collectedText(const QStringList& lines) {
  return Utf8DecodeLenient(platform::wideToAnsi(platform::linesWithCrLf(lines)));
}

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
  platform::ProcessMessagesNowAndThen();
}

QString ConvertBytes(int64_t count) {
  constexpr int64_t kGB = 1073741824, kMB = 1048576, kKB = 1024;
  if (count > kGB) return QString::number(count / kGB) + QStringLiteral(" GB");
  if (count > kMB) return QString::number(count / kMB) + QStringLiteral(" MB");
  if (count > kKB) return QString::number(count / kKB) + QStringLiteral(" KB");
  return QString::number(count) + QStringLiteral(" Bytes");
}

platform::WinFile OpenFileWide(const QString& path, int mode) {
  platform::WinFile file;
  platform::Access access;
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
  const int64_t size = file.isOpen() ? file.size() : -1;
  if (size < 0) return 0;
  return uint32_t(uint64_t(size) & 0xFFFFFFFFu);
}

int32_t GetFileSize32(const QString& path) {
  return platform::GetFileSize32(path);
}

QStringList pdfconversion::pdftotextArguments(const QString& program, const QString& pdfPath,
                                              const QString& textPath) {
  return {
      program, QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath,
      textPath};
}

std::optional<PdftotextFailure> pdfconversion::pdftotextFailureOf(uint32_t exitCode) {
  switch (exitCode) {
    case 1:
      return PdftotextFailure::PdfNotOpened;
    case 2:
      return PdftotextFailure::OutputNotOpened;
    case 3:
      return PdftotextFailure::PdfPermissions;
    case 99:
      return PdftotextFailure::Other;
    default:
      return std::nullopt;
  }
}

namespace {

// What the walk does with a pdftotext result, the same whether the program ran just now or
// ahead of the walk.
uint32_t waitForResult(platform::ChildProcess& child, ConversionHost& host) {
  const platform::ChildWaitOutcome outcome = platform::waitForChildOrQuit(child);
  if (outcome.quitRequested) {
    host.endProgram(outcome.quitCode);
    return platform::STILL_ACTIVE;  // only reached where endProgram does not end (tests)
  }
  return outcome.exitCode;
}

// How far the conversions may run ahead of the walk: the texts finished and waiting for their
// document's turn stay below these, whatever the number of cores.
constexpr int kMostDocumentsAhead = 2000;
constexpr int64_t kMostTextBytesWaiting = int64_t(256) << 20;

// The walk's candidates converted ahead: `width` pdftotext runs at once (one per core) for the
// documents ahead that pass the tests that do not depend on the moment (exclusion, masks),
// topped up whenever one ends, also while the walk waits for a long document. The document at
// the walk's turn comes first, then the largest PDF known ahead: a long conversion started late
// would keep the build waiting after every other core is done. The walk still
// takes every decision in its order and when the Part of the walk says; it only finds the text
// already written, or waits for it. Every run still going when the walk ends, for whatever
// reason, is stopped and its output removed.
class ConversionsAhead {
 public:
  ConversionsAhead(const ConversionFiles& files, int width, ConversionHost& host)
      : files_(files), width_(width), host_(host) {}
  ~ConversionsAhead() { stop(); }

  void setCandidates(std::vector<std::pair<int, QString>> candidates) {
    candidates_ = std::move(candidates);
  }

  // The result of the run for this index, started now when it was not started ahead.
  uint32_t resultFor(int index, const QString& path) {
    auto found = jobs_.find(index);
    if (found == jobs_.end()) found = start(index, path);
    topUp(index);
    Job& job = found->second;
    if (job.started) {
      // Wait for this run; the others that end meanwhile make room for the next ones. An abort
      // does not wait for them: every run stops now and its output goes.
      do {
        const platform::ChildWaitOutcome outcome = platform::waitForAnyChildOrQuit(
            running(job), [this] { return host_.abortRequested(); });
        if (outcome.stopped) {
          stop();
          aborted_ = true;
          return platform::STILL_ACTIVE;
        }
        if (outcome.quitRequested) {
          stop();
          host_.endProgram(outcome.quitCode);
          return platform::STILL_ACTIVE;  // only reached where endProgram does not end (tests)
        }
        noteEnded();
        topUp(index);
      } while (!job.finished);
    }
    const uint32_t result = job.started ? job.child->exitCode() : job.startError;
    forget(found, false);  // the walk takes its output now
    topUp(index + 1);
    return result;
  }

  // A candidate the walk skipped at its turn: its run stops and its output goes.
  void discard(int index) {
    auto found = jobs_.find(index);
    if (found == jobs_.end()) return;
    stopRun(found->second);
    forget(found, true);
    topUp(index + 1);
  }

  // Whether an abort ended the wait for a result (the document at its turn has no text).
  bool aborted() const { return aborted_; }

  // Every run stopped and its output removed; nothing more is started.
  void stop() {
    stopped_ = true;
    for (auto& [index, job] : jobs_) stopRun(job);
    while (!jobs_.empty()) forget(jobs_.begin(), true);
  }

 private:
  struct Job {
    std::unique_ptr<platform::ChildProcess> child;
    bool started = false;
    bool finished = false;
    uint32_t startError = 0;
    int64_t textBytes = 0;  // of a finished run's output, counted against the budget
  };
  using Jobs = std::map<int, Job>;

  Jobs::iterator start(int index, const QString& path) {
    Job job;
    job.child = std::make_unique<platform::ChildProcess>();
    job.child->setEndsWithProgram(true);
    job.started = job.child->start(
        pdftotextArguments(files_.pdftotextProgram, path, files_.pdfTextFile(index)));
    job.startError = job.child->lastError();
    const auto placed = jobs_.emplace(index, std::move(job)).first;
    if (placed->second.started) running_.push_back(&*placed);
    return placed;
  }

  // The runs still going, the one waited for first.
  std::vector<platform::ChildProcess*> running(Job& waitedFor) {
    std::vector<platform::ChildProcess*> children{waitedFor.child.get()};
    for (const Jobs::value_type* entry : running_)
      if (&entry->second != &waitedFor) children.push_back(entry->second.child.get());
    return children;
  }

  void noteEnded() {
    std::erase_if(running_, [this](Jobs::value_type* entry) {
      Job& job = entry->second;
      if (job.child->running()) return false;
      job.finished = true;
      job.textBytes =
          std::max<int64_t>(0, platform::GetFileSize64(files_.pdfTextFile(entry->first)));
      waitingBytes_ += job.textBytes;
      return true;
    });
  }

  void stopRun(Job& job) {
    if (!job.started || job.finished) return;
    job.child->terminate();
    job.finished = true;
    std::erase_if(running_,
                  [&job](const Jobs::value_type* entry) { return &entry->second == &job; });
  }

  // The run's entry goes; an output the walk does not take is removed.
  void forget(Jobs::iterator found, bool removeOutput) {
    waitingBytes_ -= found->second.textBytes;
    if (removeOutput && found->second.started)
      platform::DeleteFileW(files_.pdfTextFile(found->first));
    jobs_.erase(found);
  }

  // Learns the sizes of a few more candidates ahead of the walk (a handful at a time, so that the
  // first runs start at once even on a drive of many documents).
  void learnSizesAhead() {
    constexpr size_t kSizesAtATime = 64;
    const size_t end = std::min(candidates_.size(), walkPosition_ + size_t(kMostDocumentsAhead));
    for (size_t added = 0; known_ < end && added < kSizesAtATime; ++known_, ++added)
      byLargest_.push({platform::GetFileSize64(candidates_[known_].second), -int64_t(known_)});
  }

  // Keeps `width` runs going for the candidates from `current` on, within the budget, the
  // largest known first.
  void topUp(int current) {
    if (stopped_ || width_ <= 1) return;
    noteEnded();
    while (walkPosition_ < candidates_.size() && candidates_[walkPosition_].first < current)
      ++walkPosition_;
    learnSizesAhead();
    while (int(running_.size()) < width_ && !byLargest_.empty() &&
           int(jobs_.size()) < kMostDocumentsAhead && waitingBytes_ < kMostTextBytesWaiting) {
      const size_t position = size_t(-byLargest_.top().second);
      byLargest_.pop();
      if (position < walkPosition_) continue;  // the walk has passed it
      const auto& [index, path] = candidates_[position];
      if (!jobs_.count(index)) start(index, path);
      if (byLargest_.empty()) learnSizesAhead();
    }
  }

  const ConversionFiles& files_;
  int width_;
  ConversionHost& host_;
  std::vector<std::pair<int, QString>> candidates_;
  size_t walkPosition_ = 0;  // the first candidate the walk has not passed
  size_t known_ = 0;         // the candidates before this one have their size in byLargest_
  // (size, -position): the largest first, of equal sizes the earlier.
  std::priority_queue<std::pair<int64_t, int64_t>> byLargest_;
  Jobs jobs_;
  // The entries of the runs still going (at most `width` of them, the one at the walk's turn
  // besides): the walk looks at these for every document, never at every run ahead.
  std::vector<Jobs::value_type*> running_;
  int64_t waitingBytes_ = 0;
  bool stopped_ = false;
  bool aborted_ = false;
};

// Less room than this counts as none: file systems keep blocks back for their own records, so
// a write may fail while a few are still free.
constexpr int64_t kNoRoomBelow = int64_t(1) << 20;

// Whether the text file's volume has less room than `givenBack` and a little more. Asked of the
// text file's folder, which stands also when pdftotext made no file.
bool roomBelow(const QString& textFile, int64_t givenBack) {
  const int64_t free = platform::GetDiskFreeBytes(textFile.left(textFile.lastIndexOf(u'\\') + 1));
  return free >= 0 && free < kNoRoomBelow + givenBack;
}

// pdftotext ends every page of its text with a form feed, also a page without text, and still
// ends with 0 when its writes fail: an output that is empty or stops inside a page may have
// been cut, and one it could not open (2) was not made.
bool outputLooksCut(uint32_t exitCode, const QString& textFile) {
  if (exitCode == 2) return true;
  if (exitCode != 0) return false;
  platform::WinFile file;
  if (!file.open(textFile, platform::Access::Read, platform::ShareRead | platform::ShareWrite,
                 platform::Disposition::OpenExisting))
    return false;  // gone: the walk takes the document back
  const int64_t size = file.size();
  char last = 0;
  int64_t done = 0;
  return size <= 0 || !file.readAt(size - 1, &last, 1, done) || done != 1 || last != '\f';
}

// The run's exit code, once its output is whole or the document truly has none. A run may have
// ended long before the walk's turn, and the walk gives room back as it takes texts
// (`TextBytesTaken`), so an output that looks cut while the volume has less room than that is
// made once more now; when that one looks cut too while the volume has no room, the build stops
// rather than index the document without its text.
uint32_t wholeRunResult(const QString& textFile, const ConversionState& state,
                        const std::function<uint32_t()>& run) {
  const uint32_t first = run();
  if (!outputLooksCut(first, textFile) || !roomBelow(textFile, state.TextBytesTaken)) return first;
  const uint32_t again = run();
  if (outputLooksCut(again, textFile) && roomBelow(textFile, 0))
    throw platform::DiskFullError(
        QStringLiteral("Datei %1 kann nicht erstellt werden").arg(textFile));
  return again;
}

// The per-document steps of ExtractPDF with the run's result at hand. textFileGone tells
// the walk that no text file was there after the run.
void extractWith(const QString& path, int index, ConversionState& state,
                 const ConversionFiles& files, ConversionHost& host,
                 const std::function<uint32_t()>& run, bool* textFileGone = nullptr) {
  if (!programExists(files.pdftotextProgram)) {
    host.pdftotextMissing();
    return;
  }
  const QString textFile = files.pdfTextFile(index);
  if (const auto failure = pdftotextFailureOf(wholeRunResult(textFile, state, run)))
    host.pdftotextFailed(*failure);
  if (!platform::FileExists(textFile)) {
    if (textFileGone) *textFileGone = true;
    return;
  }
  const QString text = platform::LoadMemoText(textFile);
  state.LastFileSize = GetFileSize32(textFile);
  host.showProgress(QString::number(state.DocumentCount) + QStringLiteral("   UTF8-Datei:  ") +
                    platform::throughAnsi(path));
  if (!text.isEmpty()) {
    state.DocumentTexts.append(text);
    state.RunningLength += text.size();
  }
  host.processMessages();
  if (state.RunningLength >= kDocumentPartLength) writeDocumentPart(state, files);
  const int64_t textBytes = platform::GetFileSize64(textFile);
  if (platform::DeleteFileW(platform::throughAnsi(textFile))) state.TextBytesTaken += textBytes;
  state.TotalSize += state.LastFileSize;
}

// pdftotext ended well but its text file is gone (removed by someone else): the document
// was not indexed, so its marker lines go again rather than stand without text.
void forgetLastDocument(ConversionState& state) {
  if (state.DocumentTexts.size() < 5) return;
  state.DocumentTexts.remove(state.DocumentTexts.size() - 5, 5);
  --state.DocumentCount;
}

// The path of an information-file line, or "-" when an exclusion prefix takes it.
QString documentPath(const QString& line, const QStringList& lowerPrefixes) {
  const QString path = decodeUtf8ByteTextLenient(line);
  const QString lower = platform::wideLowerCase(path);
  for (const QString& prefix : lowerPrefixes)
    if (lower.startsWith(prefix)) return QStringLiteral("-");
  return path;
}

// The conversion takes PDFs only. Every line of the information file was chosen by the
// selection's extension masks already, so the masks are not tested a second time here.
bool isPdfPath(const QString& path) {
  return platform::wideLowerCase(path).contains(u".pdf");
}

// The lines to convert, each decoded once: (line index, path), in the order of the file.
std::vector<std::pair<int, QString>> conversionCandidates(const QStringList& indexedPaths,
                                                          const QStringList& exclusionPrefixes) {
  QStringList lowerPrefixes;
  for (const QString& prefix : exclusionPrefixes)
    lowerPrefixes.append(platform::wideLowerCase(prefix));
  std::vector<std::pair<int, QString>> candidates;
  for (int i = 1; i < indexedPaths.size(); ++i) {
    QString path = documentPath(indexedPaths[i], lowerPrefixes);
    if (isPdfPath(path)) candidates.emplace_back(i, std::move(path));
  }
  return candidates;
}

}  // namespace

int ConversionHost::conversionsAhead() {
  return std::max(1, QThread::idealThreadCount());
}

uint32_t RunAndWait(const QString& commandLine, int showCommand, ConversionHost& host) {
  return RunAndWait(platform::splitCommandLine(commandLine), showCommand, host);
}

uint32_t RunAndWait(const QStringList& arguments, int showCommand, ConversionHost& host) {
  Q_UNUSED(showCommand);  // programs started here have no window to show or hide
  platform::ChildProcess child;
  child.setEndsWithProgram(true);
  if (!child.start(arguments)) return child.lastError();
  return waitForResult(child, host);
}

void FlushUtf8Document(ConversionState& state, const ConversionFiles& files) {
  WriteToStream(collectedText(state.DocumentTexts), files.documentFile, 65001);
  state.DocumentTexts.clear();
}

void ExtractPDF(const QString& path, int index, ConversionState& state,
                const ConversionFiles& files, ConversionHost& host) {
  extractWith(path, index, state, files, host, [&] {
    return RunAndWait(pdftotextArguments(files.pdftotextProgram, path, files.pdfTextFile(index)),
                      platform::SW_HIDE, host);
  });
}

void ErstelleDiePDFtextDokumente(ConversionState& state, const ConversionFiles& files,
                                 ConversionHost& host) {
  state.DocumentCount = 0;
  state.TotalSize = 0;
  state.PartCounter = 0;
  state.RunningLength = 0;
  state.TextBytesTaken = 0;
  host.clearTitlePositions();
  if (platform::FileExists(files.databaseInfoFile)) {
    platform::TWideStringList lines;
    lines.setText(ReadTextFile(files.databaseInfoFile));
    state.IndexedPaths = lines.lines();
    state.DocumentTexts.clear();
    const std::vector<std::pair<int, QString>> candidates =
        conversionCandidates(state.IndexedPaths, state.ExclusionPrefixes);
    ConversionsAhead ahead(
        files, programExists(files.pdftotextProgram) ? host.conversionsAhead() : 1, host);
    ahead.setCandidates(candidates);

    // Every line of the file is a step of the walk (messages are handled at each); only the
    // candidates are converted.
    auto next = candidates.begin();
    for (int i = 1; i < state.IndexedPaths.size(); ++i) {
      host.processMessages();
      if (next == candidates.end() || next->first != i) continue;
      const QString& path = (next++)->second;
      {
        platform::WinFile file = OpenFileWide(path, 16);
        if (!file.isOpen()) {  // missing, or held by another program
          ahead.discard(i);
          continue;
        }
        host.processMessages();
        state.LastFileSize = GetHandleFileSize(file);
        state.TotalSize += state.LastFileSize;
      }
      if (host.abortRequested()) break;
      if (!platform::FileExists(path)) {
        ahead.discard(i);
        continue;
      }
      host.processMessages();
      state.DocumentTexts << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ");
      ++state.DocumentCount;
      // The marker goes in as Utf8ByteText like the texts, so the ANSI step of the flush gives
      // back every character of the path (Greek, an emoji, the euro sign), not a "?".
      state.DocumentTexts << makeUtf8ByteText(u'#' + path) << QString(path.size() / 2, u'=');
      host.showProgress(QString::number(state.DocumentCount) + QStringLiteral(" Größe: ") +
                        ConvertBytes(state.LastFileSize) + QStringLiteral("  Datei:  ") +
                        platform::throughAnsi(path));
      std::optional<uint32_t> exitCode;
      bool textFileGone = false;
      extractWith(
          path, i, state, files, host, [&] { return *(exitCode = ahead.resultFor(i, path)); },
          &textFileGone);
      if (textFileGone && exitCode == 0u) forgetLastDocument(state);
      // Aborted while its text was being made: the document goes again, as one not reached.
      if (ahead.aborted()) {
        forgetLastDocument(state);
        break;
      }
    }
    ahead.stop();
  }
  FlushUtf8Document(state, files);
  state.ExclusionPrefixes.clear();
}
