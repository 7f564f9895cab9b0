#pragma once
// TKvStreamSearch: finds a text in a file far larger than memory, block by block (64 KiB
// blocks that overlap by the text's length plus one character), with the case and whole-word
// rules of FindTextAnsi / FindTextWide.
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/KvEncoding.h"
#include "platform/files/WinFiles.h"

// What the owner of a stream search says about its options and the shared search text:
// FindNext asks this instead of the search window's check boxes and module state.
struct StreamSearchContext {
  virtual bool caseSensitive() const = 0;            // GrossKleinBeachten
  virtual bool wholeWords() const = 0;               // NurGanzeWoerterCheckBox
  virtual bool searchModeActive() const = 0;         // SearchModeActive
  virtual QString streamSearchText() const = 0;      // StreamSearchText
  virtual QString documentMarkerPrefix() const = 0;  // DocumentMarkerPrefix
  virtual ~StreamSearchContext() = default;
};

class DocumentReader;

// The stream the search reads; SetFileName attaches a file of its own.
class TKvSearchStream {
 public:
  virtual ~TKvSearchStream() = default;
  virtual int64_t size() = 0;                             // -1 on error
  virtual bool seek(int64_t offset) = 0;                  // false on error
  virtual int64_t read(char* buffer, int64_t count) = 0;  // bytes read, -1 on error
  // What the stream holds now: equal stamps mean unchanged bytes. Without one (the default)
  // nothing read is kept from one search step to the next.
  virtual std::optional<platform::FileStamp> stamp() { return std::nullopt; }
};

enum TKvStreamSearchOption : uint8_t { ssoCaseSensitive = 1, ssoWholeWords = 2 };
using TKvStreamSearchOptions = uint8_t;  // set of TKvStreamSearchOption bits

inline TKvStreamSearchOptions streamSearchOptions(bool caseSensitive, bool wholeWords) {
  return (caseSensitive ? ssoCaseSensitive : 0) | (wholeWords ? ssoWholeWords : 0);
}
// A search for a document start (a text beginning with the marker prefix) never asks for whole
// words.
TKvStreamSearchOptions stepOptions(const QString& text, const QString& documentMarkerPrefix,
                                   TKvStreamSearchOptions options);

// OnProgress(ACurrentPos, AMaximalPos, AContinueSearching): clearing the flag stops the search.
using TKvStreamSearchProgress = std::function<void(int64_t, int64_t, bool&)>;

// Raised by SetFileName ("Cannot open file ...") and by a failing block read
// ("Read error at offset %d"); derived from platform::VclError in the source.
class TKvStreamSearch : public QObject {
  Q_OBJECT
 public:
  static constexpr int BlockSize = 65536;
  // How long one stamp of the open file vouches for a kept window, in ticks of the step clock
  // (the processor's time-stamp counter, 100,000 ticks being 20-100 microseconds on today's
  // processors; elsewhere nanoseconds): the steps of that while search it without asking the
  // file again.
  static constexpr int64_t StampServesFor = 100'000;

  explicit TKvStreamSearch(QObject* AOwner = nullptr);
  ~TKvStreamSearch() override;

  // Opens Name for reading, shared with every other reader and writer; throws
  // platform::VclError when it cannot be opened (FileName then already holds Name).
  void SetFileName(const QString& Name);
  // The document reader SetFileName opened (null for a stream the caller owns): others may read
  // the file through the same handle while the search holds it.
  std::shared_ptr<DocumentReader> Reader() const { return reader_; }
  // Attaches a stream the caller owns (nullptr detaches).
  void SetStream(TKvSearchStream* AStream);
  void FreeStream();

  bool FindFirst(const QString& AText, TKvEncoding AEncoding, TKvStreamSearchOptions AOptions,
                 int64_t AStartPos);
  // Continues one character after the last hit (from 0 after a miss) with the context's
  // options, and with its shared text while its search mode is active; without a context with
  // the text and options of the last FindFirst.
  bool FindNext();
  // Continues one character after the last hit (from 0 after a miss) for this text with these
  // options, as they are: the step of a run that alternates between two texts.
  bool FindNext(const QString& text, TKvStreamSearchOptions options);

  // The owner's check boxes and shared text, asked at every FindNext().
  // Returns the context it replaces.
  std::unique_ptr<StreamSearchContext> SetContext(std::unique_ptr<StreamSearchContext> context);

  TKvStreamSearchProgress OnProgress;

  // The clock that times StampServesFor; tests set their own (empty: the processor's counter).
  void SetStepClock(std::function<int64_t()> ticks) { stepClock_ = std::move(ticks); }

  TKvSearchStream* Stream() const { return Stream_; }
  bool OwnsStream() const { return OwnsStream_; }
  QString FileName() const { return FileName_; }
  int64_t StartPosition() const { return StartPosition_; }
  int64_t StreamSize() const { return StreamSize_; }
  int64_t FoundStart() const { return FoundStart_; }
  int64_t FoundLength() const { return FoundLength_; }
  int CharSize() const { return CharSize_; }
  QString SearchString() const { return SearchString_; }
  TKvEncoding Encoding() const { return Encoding_; }
  TKvStreamSearchOptions Options() const { return Options_; }

 private:
  int64_t FindInBlocks(const QString& text, TKvEncoding encoding, TKvStreamSearchOptions options,
                       int64_t startPos);
  void DoFindFirst();
  void DoFindNext();

  TKvSearchStream* Stream_ = nullptr;
  bool OwnsStream_ = false;
  std::shared_ptr<DocumentReader> reader_;  // the stream when the search opened the file
  QString FileName_;
  int64_t StartPosition_ = -1;
  int64_t StreamSize_ = 0;
  int64_t FoundStart_ = -1;
  int64_t FoundLength_ = 0;
  int CharSize_ = 1;
  QString SearchString_;
  TKvEncoding Encoding_ = vEncANSI;
  TKvStreamSearchOptions Options_ = 0;
  std::unique_ptr<StreamSearchContext> context_;
  // The blocks of a FindFirst/FindNext chain are views into one larger window of the file,
  // read once, so consecutive searches neither copy nor read a block again. A later step
  // uses the window only while the stream's stamp is unchanged.
  const char* ReadBlock(int64_t pos, int64_t& read, bool firstOfStep);
  const char* ReadWindow(int64_t pos, int64_t& read, bool firstOfStep);
  void DropWindow();
  void TakeStamp(int64_t now);
  int64_t StepClock() const;
  std::function<int64_t()> stepClock_;
  std::vector<char> window_;
  int64_t windowPos_ = -1;
  int64_t windowLength_ = 0;
  bool windowReachesEnd_ = false;
  TKvSearchStream* windowStream_ = nullptr;
  std::optional<platform::FileStamp> stamp_;  // the stream's stamp when last asked
  bool stampSettled_ = false;     // the stamp is older than the clock's tick (see TakeStamp)
  int64_t stampTakenAt_ = 0;      // step clock ticks
  bool stampBeforeRead_ = false;  // no read since the stamp was taken
  std::optional<platform::FileStamp> windowStamp_;  // set when a later step may use the window
  bool windowVouched_ = false;  // windowStamp_ is set and equals stamp_ (asked at every step)
  std::unique_ptr<char[]> block_;
  struct Pattern;
  const Pattern& PatternFor(const QString& text, int charSize, bool caseSensitive);
  std::unique_ptr<Pattern> patterns_[2];  // the most recent first
};

// 1-based position of the first acceptable occurrence of SubText in Text, 0 when none (also
// when either is empty). LastBlock: Text ends at the end of the file, so a hit at the very
// end may stand as a whole word.
int FindTextAnsi(QByteArrayView SubText, QByteArrayView Text, bool LastBlock, bool CaseSensitive,
                 bool WholeWords);
int FindTextWide(QStringView SubText, QStringView Text, bool LastBlock, bool CaseSensitive,
                 bool WholeWords);

// The 65 characters that end a word for the whole-word rule (codes 0-47, 58-64, 91-94, 96,
// 123-127).
bool IsSearchWordDelimiter(char16_t c);
