/*
 * Holds the state of a viewer over one file and draws its pages. The file is read through one
 * handle kept in the search module's shared state, into a ring of three window lengths, and lines
 * are found by walking characters in the ring forwards or backwards. Opening goes OpenFile,
 * OpenSource, storeSharedHandle, ReadBuffer; moves place BufferOffset_ around their target and
 * reread. Redraw first rereads a window whose file changed, then DrawPage lays out lines from
 * ViewPos_, caches them under a LayoutKey and records each one in StrPositions_ for hit tests,
 * selection and scroll bars. File stamps and handle generations decide when ring bytes may be
 * reused.
 */
#include "search/BinHexModel.h"

#include <sys/stat.h>
#include <time.h>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "platform/DriveMap.h"
#include "platform/WinFiles.h"
#include "search/SearchModuleState.h"
#include "search/StreamSearch.h"
#include "search/ViewerHitTest.h"
#include "search/ViewerSelection.h"

namespace {

constexpr char16_t CR = 13, LF = 10, TAB = 9;

// Counts every change of the shared handle, so a viewer knows when the bytes it holds came
// through a handle that is no longer the one in use.
uint64_t handleGeneration = 1;

// Times are in nanoseconds; a missing name or a failed stat leaves exists false and every other
// field at its default.
ViewerFileStamp stampOf(const QByteArray& hostPath) {
  ViewerFileStamp stamp;
  struct stat st;
  if (hostPath.isEmpty() || ::stat(hostPath.constData(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = uint64_t(st.st_dev);
  stamp.inode = uint64_t(st.st_ino);
  stamp.size = int64_t(st.st_size);
  stamp.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.changed = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return stamp;
}

int64_t wallClockNs() {
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Some file systems keep change times as coarse as 2 s: a write within that span after the
// last one may leave the stamp as it was, so bytes read that soon after a change are not kept.
int64_t stampCoarsenessNs = 2000000000;

// The file behind the shared handle, as its opener named it, and what the name led to then.
struct SharedHandleFile {
  // Used only to recognise the handle; the one that owns it is
  // searchModuleState().ViewerFileHandle.
  const platform::WinFile* handle = nullptr;
  QString windowsPath;
  QByteArray hostPath;
  // The stamp taken when the handle was stored, against which later stamps tell whether the name
  // still leads to the same file.
  ViewerFileStamp opened;
};
SharedHandleFile sharedFile;

void storeSharedHandle(std::unique_ptr<platform::WinFile> handle, const QString& windowsPath = {}) {
  // A handle stored without a name gets no record, so currentSharedFile reports Unknown for it.
  sharedFile = SharedHandleFile{};
  if (handle && !windowsPath.isEmpty()) {
    sharedFile.handle = handle.get();
    sharedFile.windowsPath = windowsPath;
    sharedFile.hostPath = QFile::encodeName(platform::DriveMap::toHostPath(windowsPath));
    sharedFile.opened = stampOf(sharedFile.hostPath);
  }
  // Moving the handle in destroys the previous one; the generation bump makes every window read
  // through it untrustworthy.
  searchModuleState().ViewerFileHandle = std::move(handle);
  ++handleGeneration;
}

enum class SharedFile { Unknown, Current, Unreadable };

// The stamp of the file behind the shared handle. When its name now leads to another file (one
// written anew and renamed over it), the handle would go on reading the old bytes: it is opened
// anew on the name first (Unreadable when that fails). Unknown: a handle set from outside.
SharedFile currentSharedFile(ViewerFileStamp& now) {
  now = ViewerFileStamp{};
  const platform::WinFile* handle = searchModuleState().ViewerFileHandle.get();
  if (!handle || handle != sharedFile.handle) return SharedFile::Unknown;
  now = stampOf(sharedFile.hostPath);
  // A name that now leads nowhere still counts as Current, since the open handle keeps reading.
  if (!now.exists || now.sameFile(sharedFile.opened)) return SharedFile::Current;
  auto fresh = std::make_unique<platform::WinFile>();
  if (!fresh->open(sharedFile.windowsPath, platform::Access::Read,
                   platform::ShareRead | platform::ShareWrite,
                   platform::Disposition::OpenExisting)) {
    now = ViewerFileStamp{};
    return SharedFile::Unreadable;
  }
  // storeSharedHandle clears sharedFile before using its name argument, so the name must be copied
  // out first.
  const QString name = sharedFile.windowsPath;
  storeSharedHandle(std::move(fresh), name);
  // The stamp of the file just reopened is the one reported.
  now = sharedFile.opened;
  return SharedFile::Current;
}

void closeSharedHandle() {
  // Only an existing handle is dropped, so the generation does not change needlessly.
  if (searchModuleState().ViewerFileHandle) storeSharedHandle(nullptr);
}

// The ANSI code page's character of every byte.
std::array<char16_t, 256> makeAnsiCharTable() {
  std::array<char16_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = platform::ansiCharToWide(static_cast<unsigned char>(b));
  return t;
}
// The table is built once, at static initialisation.
const std::array<char16_t, 256> kAnsiChars = makeAnsiCharTable();
inline const std::array<char16_t, 256>& ansiCharTable() {
  return kAnsiChars;
}

bool isLineDelimiter(char16_t c) {
  return c == CR || c == LF;
}

bool isBreakChar(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\\';
}

// A line with its tabs widened to blanks up to the next multiple of the tab size; ends[i] is
// the widened column after character i.
QString expandTabs(const QString& line, int tabSize, std::vector<int>* ends) {
  if (ends) ends->resize(line.size());
  if (!line.contains(u'\t')) {
    if (ends)
      for (qsizetype i = 0; i < line.size(); ++i) (*ends)[i] = int(i + 1);
    return line;
  }
  QString out;
  out.reserve(line.size() + 16);
  for (qsizetype i = 0; i < line.size(); ++i) {
    if (line[i] == u'\t') {
      // Tabs are measured in columns of the widened line. Example: "a\tb" with tab size 4 gives "a
      // b" and ends {1, 4, 5}.
      int width = tabSize - int(out.size() % tabSize);
      out.append(QString(width, u' '));
    } else {
      out.append(line[i]);
    }
    if (ends) (*ends)[i] = int(out.size());
  }
  return out;
}

}  // namespace

void BinHexModel::SetChangeTimeStep(int64_t nanoseconds) {
  // The step is global: it applies to every viewer.
  stampCoarsenessNs = nanoseconds;
}

bool ViewerFileHandleValid() {
  return searchModuleState().ViewerFileHandle != nullptr;
}

void CloseViewerFileHandle() {
  closeSharedHandle();
}

void TStrPositions::Clear(int charSize) {
  // Only used items are reset, releasing their texts.
  for (int i = 0; i < Count_; ++i) Items_[i] = TStrPosition{};
  Count_ = 0;
  CharSize_ = charSize;
}

void TStrPositions::Add(const QString& text, QPoint point, int64_t position) {
  // Lines past MaxCount are not recorded.
  if (Count_ >= MaxCount) return;
  Items_[Count_++] = TStrPosition{text, point, position};
}

void BinHexPageHooks::OutputTextLine(QPainter* painter, int x, int y, const QString& line) {
  if (!painter) return;
  QFontMetrics metrics(painter->font());
  // y is the top of the line, so the baseline is ascent below it; without a painter nothing is
  // drawn.
  painter->drawText(QPoint(x, y + metrics.ascent()), expandTabs(line, TabSize, nullptr));
}
void BinHexPageHooks::PageStarted(int64_t) {}
void BinHexPageHooks::PageFinished() {}
void BinHexPageHooks::VerticalBarUpdated(bool) {}

BinHexModel::BinHexModel()
    : Font(QStringLiteral("Courier New"), 10),
      FontOEM(QStringLiteral("Terminal"), 9),
      FontFooter(QStringLiteral("Arial"), 9),
      StreamSearch_(std::make_unique<TKvStreamSearch>()) {
  // A new viewer starts without a file; the shared handle it finds is given up (closed, so a
  // file is never left open with nobody able to close it).
  closeSharedHandle();
  ResetFileState();
}

BinHexModel::~BinHexModel() {
  CloseSource();
}

char16_t BinHexModel::CharAt(int64_t offset) const {
  char16_t code = 0;
  if (offset >= 0 && offset <= LastPos()) {
    const int64_t i = offset - BufferOffset_;
    if (IsUnicodeMode()) {
      const unsigned a = BufferByte(i), b = BufferByte(i + 1);
      // UnicodeOrder_ 2 is big-endian: bytes 00 41 give U+0041; any other order is read as
      // little-endian.
      code = UnicodeOrder_ == 2 ? char16_t(b + 256 * a) : char16_t(a + 256 * b);
    } else {
      code = ansiCharTable()[BufferByte(i)];
    }
  }
  // Control characters below FirstChar_, except the line ends and the tab, are shown as dots.
  if (code < FirstChar_ && code != CR && code != LF && code != TAB) code = u'.';
  return code;
}

void BinHexModel::ResetFileState() {
  closeSharedHandle();
  FileSize_ = 0;
  ReadOK_ = true;
  UnicodeOrder_ = 0;
  SourceIsFile_ = false;
  Buffer_.clear();  // the memory stays for the next file
  // Bumping ContentVersion_ invalidates the page layout cached under the LayoutKey.
  ++ContentVersion_;
  BufferSize_ = 0;
  BufferRotation_ = 0;
  BufferLoadedOffset_ = -1;
  BufferFileSize_ = -1;
  BufferStamp_ = ViewerFileStamp{};
  BufferTrusted_ = false;
  BufferOffset_ = 0;
  ViewPos_ = 0;
  PageBytes_ = 0;
  AtEnd_ = false;
  HScrollPos_ = 0;
  WidestScrollWidth_ = 0;
  SelStart_ = 0;
  SelLength_ = 0;
  LastClientHeight_ = 0;
}

void BinHexModel::ShowViewerError(const QString& format) {
  platform::MessageBoxW(nullptr, format.arg(FileName_), QStringLiteral("Viewer"),
                        platform::MB_OK | platform::MB_ICONERROR);
}

bool BinHexModel::OpenFile(const QString& name, bool redraw) {
  // A name equal to the current one counts as open already and nothing is reread.
  if (name == FileName_) return true;
  FileName_ = name;
  const bool result = OpenSource(true);
  if (PopupItemsChanged) PopupItemsChanged();
  if (redraw) Redraw();
  return result;
}

void BinHexModel::CloseSource() {
  if (SourceIsFile_) StreamSearch_->SetFileName(QString());
  closeSharedHandle();
  ResetFileState();
  if (StopTimers) StopTimers();
}

bool BinHexModel::OpenSource(bool newFile) {
  // Position and scroll are taken before CloseSource resets them, so a reopen with newFile false
  // returns to them.
  const int64_t rememberedView = ViewPos_;
  const int rememberedHScroll = HScrollPos_;
  CloseSource();
  if (FileName_.isEmpty()) return true;
  auto handle = std::make_unique<platform::WinFile>();
  if (!handle->open(FileName_, platform::Access::Read, platform::ShareRead | platform::ShareWrite,
                    platform::Disposition::OpenExisting)) {
    ShowViewerError(QStringLiteral("Cannot open file: \"%1\""));
    return false;
  }
  const int64_t size = handle->size();
  if (size < 0) return false;  // the handle closes with it, no message
  storeSharedHandle(std::move(handle), FileName_);
  FileSize_ = size;
  SourceIsFile_ = true;
  // The ring is sized by the current mode's CharSize() before the first read goes into it.
  AllocBuffer();
  ReadBuffer();
  HexDigits_ = 8;
  if (FileSize_ > 0) {
    int digits = 0;
    // Hex digits of the file size, at least 8 and rounded up to an even count. Example: size
    // 0x123456789 has 9 digits and gives 10.
    for (uint64_t v = uint64_t(FileSize_); v != 0; v >>= 4) ++digits;
    HexDigits_ = std::max(digits, 8);
    if (HexDigits_ % 2 != 0) ++HexDigits_;
  }
  if (!newFile) {
    GoToPosition(rememberedView, false);
    Redraw();
    HScrollPos_ = std::clamp(rememberedHScroll, 0, MaxHScroll());
  }
  return true;
}

void BinHexModel::AllocBuffer() {
  // One window length; the ring holds three of them.
  BufferSize_ = CharSize() * MaxLength * 200;
  Buffer_.assign(size_t(3) * BufferSize_, 0);
  ++ContentVersion_;
  BufferRotation_ = 0;
  BufferLoadedOffset_ = -1;
}

bool BinHexModel::SourceIsOpen() const {
  return SourceIsFile_ && !FileName_.isEmpty() && searchModuleState().ViewerFileHandle != nullptr;
}

bool BinHexModel::ReadSource(char* destination, int64_t count, int64_t offset) {
  // Whatever is not read (the end of the file, a failure) is left zero.
  platform::WinFile* handle = searchModuleState().ViewerFileHandle.get();
  int64_t done = 0;
  bool ok = handle && handle->seek(offset);
  while (ok && done < count) {
    const int64_t got = handle->read(destination + done, count - done);
    if (got < 0) ok = false;
    if (got <= 0) break;
    done += got;
  }
  // A failure anywhere discards the bytes read so far as well; a short read at the end of the file
  // is still a success.
  if (!ok) done = 0;
  std::memset(destination + done, 0, size_t(count - done));
  return ok;
}

// Loads the window at offset. While the same handle serves a file whose stamp (size, change
// times) is the one of the last read, and that read came well after the file's last change,
// the bytes the ring already holds for the new window stay and only the rest is read.
bool BinHexModel::ReadWindow(int64_t offset) {
  // The clock is read before the stamp, so a change during the read counts as recent.
  const int64_t readStart = wallClockNs();
  ViewerFileStamp now;
  const SharedFile state = currentSharedFile(now);
  // Fetched after currentSharedFile, which may have replaced the handle.
  platform::WinFile* handle = searchModuleState().ViewerFileHandle.get();
  const int64_t ringSize = int64_t(Buffer_.size());
  const int64_t delta = offset - BufferLoadedOffset_;
  // Reuse also needs the move to be shorter than the ring in either direction and the handle to be
  // the one the ring was read through.
  const bool reuse = state == SharedFile::Current && now.exists && BufferTrusted_ &&
                     now == BufferStamp_ && BufferLoadedOffset_ >= 0 &&
                     BufferHandleGeneration_ == handleGeneration && delta > -ringSize &&
                     delta < ringSize;
  auto readRange = [&](int64_t from, int64_t to) {  // window indexes [from, to)
    // At most two pieces of the ring: up to its end, then from its start.
    int64_t at = from + BufferRotation_;
    if (at >= ringSize) at -= ringSize;
    const int64_t first = std::min(to - from, ringSize - at);
    bool ok = ReadSource(Buffer_.data() + at, first, offset + from);
    if (ok && first < to - from)
      ok = ReadSource(Buffer_.data(), to - from - first, offset + from + first);
    return ok;
  };
  ++ContentVersion_;
  bool ok;
  if (state == SharedFile::Unreadable) {
    ok = false;
  } else if (!reuse) {
    BufferRotation_ = 0;
    ok = ReadSource(Buffer_.data(), ringSize, offset);
  } else {
    if (delta == 0) --ContentVersion_;  // the window holds these very bytes already
    // The double modulo keeps a backward move in range. Example: ring 300, rotation 0 and delta
    // -100 give rotation 200; the old indexes 0-199 become 100-299, and only 0-99 are read.
    BufferRotation_ = ((BufferRotation_ + delta) % ringSize + ringSize) % ringSize;
    ok = true;
    // Moving forward leaves the last delta indexes new; moving back, the first -delta.
    if (delta > 0)
      ok = readRange(ringSize - delta, ringSize);
    else if (delta < 0)
      ok = readRange(0, -delta);
  }
  if (ok) {
    // Trust is judged only on a full read: the file's last change must precede the read by more
    // than the coarseness. A partial read keeps the earlier verdict.
    if (!reuse)
      BufferTrusted_ = state == SharedFile::Current && now.exists &&
                       std::max(now.modified, now.changed) + stampCoarsenessNs < readStart;
    BufferStamp_ = now;
    BufferLoadedOffset_ = offset;
    BufferHandleGeneration_ = handleGeneration;
    // The size comes from the stamp, else from the handle; -1 when neither is known.
    BufferFileSize_ = now.exists ? now.size : handle ? handle->size() : -1;
  } else {
    BufferTrusted_ = false;
    // A failed read leaves the window zero-filled, as a whole read would.
    std::fill(Buffer_.begin(), Buffer_.end(), 0);
    BufferRotation_ = 0;
    BufferLoadedOffset_ = -1;
  }
  return ok;
}

void BinHexModel::ReadBuffer() {
  if (!SourceIsOpen()) return;
  // ReadOK_ decides whether DrawPage shows a page or the error line.
  ReadOK_ = ReadWindow(BufferOffset_);
  if (!ReadOK_) ShowViewerError(QStringLiteral("Cannot read file: \"%1\""));
}

void BinHexModel::DetectUnicodeOrder() {
  // Decided once per file; ResetFileState sets 0 again. 1 is little-endian, 2 a file starting FE
  // FF.
  if (UnicodeOrder_ != 0) return;
  UnicodeOrder_ = 1;
  if (SourceIsOpen() && FileSize_ >= 2) {
    char mark[2];
    if (ReadSource(mark, 2, 0) && static_cast<unsigned char>(mark[0]) == 0xFE &&
        static_cast<unsigned char>(mark[1]) == 0xFF)
      UnicodeOrder_ = 2;
  }
}

void BinHexModel::SetViewPos(int64_t offset, bool redraw) {
  if (offset == ViewPos_ || offset < 0) return;
  // Aligned down to whole characters: with CharSize 2, offset 7 becomes 6.
  ViewPos_ = std::min(offset, LastPos()) / CharSize() * CharSize();
  // The ring is reloaded only when the view leaves its first two window lengths. The new offset
  // puts the view one window into the ring, keeping one window behind it and two ahead.
  if (ViewPos_ < BufferOffset_ || ViewPos_ >= BufferOffset_ + 2 * int64_t(BufferSize_)) {
    BufferOffset_ = std::max<int64_t>(ViewPos_ - BufferSize_, 0);
    ReadBuffer();
  }
  if (redraw) Redraw();
}

void BinHexModel::GoToPosition(int64_t offset, bool redraw) {
  // In text mode a position inside the file is reached by one backward line step from it.
  if (offset <= 0)
    GoToStart(redraw);
  else if (offset > LastPos())
    GoToEnd(redraw);
  else if (IsTextMode())
    SetPosTextLines(1, false, redraw, offset);
}

void BinHexModel::ScrollLinesUp(int n) {
  if (IsTextMode()) ScrollTextLines(n, false);
}

void BinHexModel::ScrollLinesDown(int n) {
  if (IsTextMode()) ScrollTextLines(n, true);
}

void BinHexModel::SetMode(TKvBinHexMode mode) {
  if (StopTimers) StopTimers();
  Mode_ = mode;
  // Reopening resizes the ring for the new character size and keeps the view (newFile false).
  if (SourceIsFile_) OpenSource(false);
  if (PopupItemsChanged) PopupItemsChanged();
  if (SourceIsOpen()) Redraw();
}

void BinHexModel::SetTextWrap(bool on) {
  if (on == TextWrap_) return;
  if (on) HScrollPos_ = 0;
  TextWrap_ = on;
  Redraw();
}

void BinHexModel::SetTextSearchIndentVert(int lines) {
  TextSearchIndentVert_ = std::clamp(lines, 0, 80);
}
void BinHexModel::SetTextSearchIndentHorz(int chars) {
  TextSearchIndentHorz_ = std::clamp(chars, 0, 80);
}
void BinHexModel::SetTextTabSize(int columns) {
  TextTabSize_ = std::clamp(columns, 1, 16);
}

void BinHexModel::SetClientSize(int width, int height) {
  ClientWidth_ = std::max(width, 0);
  ClientHeight_ = std::max(height, 0);
}

void BinHexModel::SetPageHooks(BinHexPageHooks* hooks) {
  // A null pointer falls back to the viewer's own hooks.
  Hooks_ = hooks ? hooks : &DefaultHooks_;
}

void BinHexModel::SetPaintPicture(bool on) {
  PaintPicture_ = on;
}

// --- lines -------------------------------------------------------------------------------

int BinHexModel::ReadLineChars(bool forward, QString& text, int64_t offset) {
  if (offset < 0) return 0;
  int64_t p = AlignPos(offset);
  if (!forward) {
    // A backward read starts no later than the last character.
    p = std::min(p, LastPos());
    if (OutOfBuffer(p)) return 0;
  }
  text.clear();
  int count = 0;
  char16_t chars[MaxLength];
  if (!IsUnicodeMode()) {
    // One byte per character: the same steps as CharAt with the window's bounds taken once.
    const int64_t low = std::max<int64_t>(BufferOffset_, 0);
    // The last byte the ring holds, or the last of the file when it ends sooner.
    const int64_t high = std::min<int64_t>(LastPos(), BufferOffset_ + 3 * int64_t(BufferSize_) - 1);
    const std::array<char16_t, 256>& table = ansiCharTable();
    const int64_t ringSize = int64_t(Buffer_.size());
    const unsigned char* ring = reinterpret_cast<const unsigned char*>(Buffer_.data());
    // Characters inside the window; none when the line starts outside it on either side.
    int64_t limit = p < low || p > high ? 0 : forward ? high - p + 1 : p - low + 1;
    if (limit > MaxLength) limit = MaxLength;
    if (limit > 0) {
      int64_t at = p - BufferOffset_ + BufferRotation_;
      if (at >= ringSize) at -= ringSize;
      for (int64_t k = 0; k < limit; ++k) {
        const unsigned char b = ring[at];
        // The line end stops the line and is not part of it.
        if (b == 13 || b == 10) break;
        char16_t c = table[b];
        if (c < FirstChar_ && c != TAB) c = u'.';
        chars[count++] = c;
        if (forward) {
          if (++at == ringSize) at = 0;
        } else if (--at < 0) {
          at = ringSize - 1;
        }
      }
    }
  } else {
    // Two-byte characters go through CharAt one at a time until the window's edge.
    for (int k = 0; k < MaxLength; ++k) {
      if (OutOfBuffer(p)) break;
      const char16_t c = CharAt(p);
      if (c == CR || c == LF) break;
      chars[count++] = c;
      p = NextPos(p, forward, 1);
    }
  }
  if (forward) {
    text = QString(reinterpret_cast<const QChar*>(chars), count);
  } else {
    // Backward characters were collected from p downward and are turned back into reading order.
    text.resize(count);
    for (int k = 0; k < count; ++k) text[k] = QChar(chars[count - 1 - k]);
  }
  if (!TextWrap_ || count == 0) return count;
  const int avail = BitmapWidth_ - LeftMargin();
  if (DisplayWidth(text) <= avail) return count;
  std::vector<int> extents;
  if (!GetCharExtents(text, extents)) return count;
  // extents[i] is the x after i characters. count 1 makes a line take at least one character even
  // when none fits. Example: "ab cd" with four fitting gives wrap 3.
  count = 1;
  for (int i = int(text.size()); i >= 1; --i) {
    if (extents[i] <= avail) {
      // WrapPos: the line ends after its last break character among those that fit and the
      // one after them; a line without one is cut hard.
      int wrap = i;
      for (int k = std::min(i + 1, int(text.size())); k >= 1; --k) {
        if (isBreakChar(text[k - 1])) {
          wrap = k;
          break;
        }
      }
      count = wrap;
      break;
    }
  }
  text.truncate(count);
  // The trailing blank is dropped from the text, but count still includes it, so the next line
  // starts after it.
  if (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t')) text.chop(1);
  return count;
}

// Returns the next line's start, or going back a line start before offset; -1 when the step leaves
// the window.
int64_t BinHexModel::NextLinePos(bool forward, QString& text, int64_t offset) {
  if (offset < 0) return -1;
  int64_t p = offset;
  const int n = ReadLineChars(forward, text, offset);
  const int64_t c = CharSize();
  if (forward) {
    p = NextPos(p, true, n);
    if (OutOfBuffer(p)) return -1;
  } else if (n > 1) {
    p = NextPos(p, false, n - 1);
    if (OutOfBuffer(p)) return -1;
  } else {
    // An empty or one-character line steps to the character before it.
    if (OutOfBuffer(p - c)) return -1;
    p -= c;
  }
  bool eol = false;
  const char16_t first = CharAt(p);
  if (first == LF || first == CR) {
    // CR LF and LF CR each count as one line end. Example: forward over "x\r\ny" skips both and
    // lands on y.
    const char16_t second = first == LF ? CR : LF;
    eol = true;
    p = NextPos(p, forward, 1);
    if (OutOfBuffer(p)) return -1;
    if (CharAt(p) == second) {
      p = NextPos(p, forward, 1);
      if (OutOfBuffer(p)) return -1;
    }
  }
  if (forward || !eol) return p;
  // After crossing a line end backward, the previous line's characters are read back to find its
  // start.
  const int m = ReadLineChars(false, text, p);
  if (m == 0) {
    // The character before the line end is another line end, so the empty line starts just after
    // it.
    p += c;
    return OutOfBuffer(p) ? -1 : p;
  }
  for (int k = 0; k < m - 1; ++k) {
    if (OutOfBuffer(p - c)) return -1;
    // Walks back at most m - 1 characters, stopping at a line end.
    if (isLineDelimiter(CharAt(p - c))) break;
    p -= c;
  }
  return p;
}

void BinHexModel::SetPosTextLines(int n, bool forward, bool redraw, int64_t offset) {
  // The window holds every target of a move by up to 200 lines around its start, so a longer
  // move goes in steps of 200 lines, each with the window loaded around its own target.
  QString text;
  int64_t p = AlignPos(offset);
  int left = n;
  do {
    const int step = std::min(left, MaxLinesPerPage);
    // step lines of at most MaxLength characters each bound the target; the window is loaded one
    // window length before it.
    const int64_t target =
        std::clamp<int64_t>(NextPos(p, forward, int64_t(step) * MaxLength), 0, LastPos());
    BufferOffset_ = std::max<int64_t>(target - BufferSize_, 0);
    ReadBuffer();
    for (int k = 0; k < step && p >= 0; ++k) p = NextLinePos(forward, text, p);
    left -= step;
  } while (left > 0 && p >= 0);
  // A step that left the window lands on the last line's start (forward) or on the file's start
  // (backward).
  if (p < 0) p = forward ? std::max<int64_t>(NextLinePos(false, text, FileSize_), 0) : 0;
  ViewPos_ = p;
  if (redraw) Redraw();
}

void BinHexModel::ScrollTextLines(int n, bool forward) {
  // AtEnd_ stops forward scrolling once the last page is shown.
  if (AtEnd_ && forward) return;
  SetPosTextLines(n, forward, true, ViewPos_);
}

void BinHexModel::GoToStart(bool redraw) {
  SetHScroll(0, false);
  SetViewPos(0, redraw);
}

void BinHexModel::GoToEnd(bool redraw) {
  SetHScroll(0, false);
  // Steps back a page of lines from the end, so the last page fills the view.
  SetPosTextLines(LinesNum(), false, redraw, FileSize_);
}

int BinHexModel::LinesNum() const {
  if (LineHeight_ <= 0) return 0;
  // Whole lines in the height minus 2 pixels. Example: 302 pixels with 15-pixel lines give 20.
  return std::clamp((ClientHeight_ - 2) / LineHeight_, 0, MaxLinesPerPage);
}

// The page's recorded lines for the point and offset mapping (ViewerHitTest.h).
std::vector<ViewerHitTest::Line> BinHexModel::HitTestLines() const {
  std::vector<ViewerHitTest::Line> lines;
  lines.reserve(size_t(StrPositions_.Count()));
  for (int i = 0; i < StrPositions_.Count(); ++i) {
    const TStrPosition& item = StrPositions_.Item(i);
    lines.push_back(
        ViewerHitTest::Line{item.Position, int(item.Text.size()), item.Point.x(), item.Point.y()});
  }
  return lines;
}

bool BinHexModel::CoordFromPos(int64_t offset, QPoint& point) const {
  int x = 0, y = 0;
  const bool found = ViewerHitTest::CoordFromPos(
      HitTestLines(), StrPositions_.CharSize(), offset,
      [this](int i, std::vector<int>& e) { return GetCharExtents(StrPositions_.Item(i).Text, e); },
      x, y);
  if (found) point = QPoint(x, y);
  return found;
}

int64_t BinHexModel::PosFromCoord(int x, int y) const {
  return ViewerHitTest::PosFromCoord(
      HitTestLines(), LineHeight_, StrPositions_.CharSize(), x, y,
      [this](int i, std::vector<int>& e) { return GetCharExtents(StrPositions_.Item(i).Text, e); });
}

void BinHexModel::ScrollIntoView(int64_t offset, int linesAbove, int charsLeft) {
  // Text mode puts offset linesAbove lines below the top.
  if (IsTextMode()) SetPosTextLines(linesAbove + 1, false, true, offset);
  QPoint point;
  if (CoordFromPos(offset, point)) {
    // A point already inside the view, short of 4 pixels before the right edge, needs no
    // horizontal scroll.
    if (point.x() >= 0 && point.x() < ClientWidth_ - 4) return;
    // Adding HScrollPos_ turns the screen x into a position in the line; charsLeft character
    // widths stay visible left of it.
    SetHScroll(point.x() + HScrollPos_ - charsLeft * CharWidth_, false);
  }
}

// --- selection ---------------------------------------------------------------------------

void BinHexModel::SetSelection(int64_t start, int64_t length, bool scroll, bool report) {
  if (start < 0 || start > LastPos() || length < 0) return;
  const bool changed = start != SelStart_ || length != SelLength_;
  if (changed) {
    SelStart_ = AlignPos(start);
    SelLength_ = AlignPos(length);
    // The length is cut at the end of the file. Example: start 90 and length 50 in a 100-byte file
    // give 10.
    SelLength_ = std::min(SelLength_, LastPos() + CharSize() - SelStart_);
    if (PopupItemsChanged) PopupItemsChanged();
  }
  if (scroll) ScrollIntoView(start, TextSearchIndentVert_, TextSearchIndentHorz_);
  Redraw();
  // Listeners hear only of real changes, and only when report is set.
  if (changed && report && SelectionChanged) SelectionChanged();
}

void BinHexModel::SelectLineAt(bool word, int64_t offset) {
  const ViewerSelection::Range range = ViewerSelection::LineOrWordAround(
      AlignPos(offset), word, CharSize(), MaxLength,
      [this](int64_t q) { return OutOfBuffer(q) ? -1 : int(CharAt(q)); });
  SetSelection(range.start, range.length, false, true);
}

void BinHexModel::SelectAll() {
  SetSelection(0, FileSize_, false, true);
}

void BinHexModel::SelectNone(bool report) {
  SetSelection(0, 0, false, report);
}

QByteArray BinHexModel::GetSelectionBytes(int64_t limit) {
  if (SelLength_ <= 0) return {};
  // limit 0 means CopyLimitMiB mebibytes.
  const int64_t cap = limit == 0 ? int64_t(CopyLimitMiB) << 20 : limit;
  const int64_t n = std::min(SelLength_, cap);
  if (n <= 0) return {};
  QByteArray bytes(qsizetype(n), '\0');
  ViewerFileStamp now;
  const SharedFile state = currentSharedFile(now);
  platform::WinFile* handle = searchModuleState().ViewerFileHandle.get();
  // A selection inside a window whose file has not changed since it was read comes from it.
  if (state == SharedFile::Current && now.exists && BufferTrusted_ && now == BufferStamp_ &&
      BufferLoadedOffset_ >= 0 && BufferLoadedOffset_ == BufferOffset_ &&
      BufferHandleGeneration_ == handleGeneration && SelStart_ >= BufferOffset_ &&
      SelStart_ + n <= BufferOffset_ + int64_t(Buffer_.size()) &&
      SelStart_ + n <= BufferFileSize_) {
    for (int64_t k = 0; k < n; ++k)
      bytes[qsizetype(k)] = char(BufferByte(SelStart_ - BufferOffset_ + k));
    return bytes;
  }
  int64_t done = 0;
  // Unreadable means reopening the renamed-over file failed.
  bool ok = state != SharedFile::Unreadable && handle && handle->seek(SelStart_);
  while (ok && done < n) {
    const int64_t got = handle->read(bytes.data() + done, n - done);
    if (got < 0) ok = false;
    if (got <= 0) break;
    done += got;
  }
  if (!ok) {
    ShowViewerError(QStringLiteral("Cannot read file: \"%1\""));
    return {};
  }
  // A read that ends early at the end of the file keeps what came.
  bytes.truncate(qsizetype(done));
  return bytes;
}

QByteArray BinHexModel::GetSelectedText() {
  // Through the ANSI code page and back: every byte survives under 1252.
  return GetSelectionBytes(0);
}

QString BinHexModel::GetSelectedTextWide() {
  const QByteArray bytes = GetSelectionBytes(0);
  if (bytes.isEmpty()) return {};
  // Bytes pair up in UnicodeOrder_; an odd last byte is dropped.
  QString text(bytes.size() / 2, Qt::Uninitialized);
  for (qsizetype k = 0; k < text.size(); ++k) {
    const unsigned a = static_cast<unsigned char>(bytes[2 * k]);
    const unsigned b = static_cast<unsigned char>(bytes[2 * k + 1]);
    text[k] = QChar(UnicodeOrder_ == 2 ? char16_t(b + 256 * a) : char16_t(a + 256 * b));
  }
  return text;
}

// --- drawing -----------------------------------------------------------------------------

QFont BinHexModel::DrawingFont() const {
  if (!IsUnicodeMode() && TextEncoding == vEncOEM && TextOemSpecial) return FontOEM;
  return Font;
}

QColor BinHexModel::TextColor() const {
  return platform::toQColor(Enabled ? FontColor : platform::clGrayText);
}

QColor BinHexModel::BackgroundColor() const {
  return platform::toQColor(Color);
}

void BinHexModel::FillBackground(int width, int height) {
  BitmapWidth_ = std::max(width, 0);
  BitmapHeight_ = std::max(height, 0);
  // The size is recorded even when nothing is painted; PictureStale_ marks the picture as out of
  // date.
  if (!PaintPicture_) {
    PictureStale_ = true;
    return;
  }
  if (Bitmap_.width() != BitmapWidth_ || Bitmap_.height() != BitmapHeight_) {
    // The picture's memory only grows, so a bar that comes and goes costs no new pages.
    // Copies of an earlier picture keep their memory alive through the cleanup function.
    const size_t bytes = size_t(BitmapWidth_) * 4 * size_t(BitmapHeight_);
    if (!BitmapMemory_ || BitmapMemory_->size() < bytes)
      BitmapMemory_ = std::make_shared<std::vector<uchar>>(std::max<size_t>(bytes, 1));
    // Each QImage holds its own shared_ptr copy, which the cleanup function deletes when that
    // image's data is released.
    auto* keeper = new std::shared_ptr<std::vector<uchar>>(BitmapMemory_);
    Bitmap_ = QImage(
        BitmapMemory_->data(), BitmapWidth_, BitmapHeight_, BitmapWidth_ * 4, QImage::Format_RGB32,
        [](void* info) { delete static_cast<std::shared_ptr<std::vector<uchar>>*>(info); }, keeper);
  }
  Bitmap_.fill(BackgroundColor());
  if (TextGutter && BitmapWidth_ > 0) {
    QPainter painter(&Bitmap_);
    painter.fillRect(QRect(0, 0, TextGutterWidth, BitmapHeight_),
                     platform::toQColor(TextColorGutter));
  }
  PictureStale_ = false;
}

void BinHexModel::FontMetrics(QPainter&) {
  const QFont font = DrawingFont();
  // Metrics are measured again only when the drawing font changes.
  if (MetricsValid_ && font == MetricsFont_) return;  // measured for this font already
  MetricsFont_ = font;
  MetricsValid_ = true;
  const QFontMetrics metrics(font);
  // A font reporting no height falls back to its pixel size.
  LineHeight_ = metrics.height() > 0 ? metrics.height() : std::abs(DrawingFont().pixelSize());
  FirstChar_ = u' ';
  CharWidth_ = metrics.horizontalAdvance(QChar(u'0'));
  // Equal advances for 'W' and '.' are taken as a monospaced font.
  Monospaced_ = metrics.horizontalAdvance(QChar(u'W')) == metrics.horizontalAdvance(QChar(u'.'));
}

QString BinHexModel::DisplayString(const QString& line, bool endsWithEol) const {
  if (!TextNonPrintable) return line;
  const bool oem = DrawingFont() == FontOEM && TextOemSpecial;
  QString out = line;
  // Blanks are replaced one for one, so character indexes stay aligned with the source line; the
  // end-of-line mark is added only for drawing.
  out.replace(u' ', QChar(oem ? 250 : 183));
  if (endsWithEol) out.append(QChar(oem ? 254 : 182));
  return out;
}

int BinHexModel::DisplayWidth(const QString& line) const {
  const QFontMetrics metrics(DrawingFont());
  return metrics.horizontalAdvance(expandTabs(DisplayString(line, false), TextTabSize_, nullptr));
}

bool BinHexModel::GetCharExtents(const QString& line, std::vector<int>& extents) const {
  const int n = std::min<int>(int(line.size()), MaxLength);
  extents.assign(size_t(n) + 1, 0);
  std::vector<int> ends;
  // ends maps each character to its widened column, so tabs and marks count in the extents.
  const QString shown = expandTabs(DisplayString(line, false), TextTabSize_, &ends);
  QTextLayout layout(shown, DrawingFont());
  layout.beginLayout();
  QTextLine textLine = layout.createLine();
  if (!textLine.isValid()) {
    layout.endLayout();
    return n == 0;
  }
  // A very wide line keeps the layout from wrapping.
  textLine.setLineWidth(1e9);
  layout.endLayout();
  for (int i = 1; i <= n; ++i) extents[i] = qRound(textLine.cursorToX(ends[i - 1]));
  return true;
}

void BinHexModel::DrawTextLine(QPainter& painter, int x, int y, const QString& line) const {
  const QFontMetrics metrics(painter.font());
  painter.drawText(QPoint(x, y + metrics.ascent()), expandTabs(line, TextTabSize_, nullptr));
}

bool BinHexModel::LineEndsWithEol(const QString& text, int64_t p) const {
  const int64_t q = p + int64_t(text.size()) * CharSize();
  // A line cut by wrapping has no line end right after it.
  if (OutOfBuffer(q)) return false;
  return isLineDelimiter(CharAt(q));
}

bool BinHexModel::LineStartsAfterEol(int64_t p) const {
  // A line at the window's start counts as following a line end.
  if (OutOfBuffer(p - CharSize())) return true;
  return isLineDelimiter(CharAt(p - CharSize()));
}

void BinHexModel::DrawSelection(QPainter& painter, const QString& text, int x, int64_t p, int y) {
  const int64_t n = text.size();
  const int64_t s = CharSize();
  // Lines whose characters do not overlap the selection are skipped.
  if (p + (n - 1) * s < SelStart_ || SelStart_ + SelLength_ - s < p) return;
  if (x >= BitmapWidth_ || y >= BitmapHeight_) return;
  std::vector<int> extents;
  if (!GetCharExtents(text, extents)) return;
  // Selection bounds in characters, clipped to the line. Example: a line at 100 of 10 bytes and a
  // selection 105 of length 20 give a 5, b 10.
  const int64_t a = std::max<int64_t>((SelStart_ - p) / s, 0);
  const int64_t b =
      std::min<int64_t>((SelStart_ + SelLength_ - p) / s, std::min<int64_t>(n, MaxLength));
  if (b < a) return;
  painter.save();
  // XOR inverts the colours under the selection.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.fillRect(
      QRect(QPoint(x + extents[a], y), QPoint(x + extents[b] - 1, y + LineHeight_ - 1)), Qt::white);
  painter.restore();
}

void BinHexModel::DrawReadErrorLine(QPainter* painter) {
  const QString text =
      QStringLiteral("Read error at offset %1")
          .arg(QString::number(ViewPos_, 16).toUpper().rightJustified(HexDigits_, u'0'));
  const QFontMetrics metrics(DrawingFont());
  // Centred, but never left of the margin.
  const int x = std::max((BitmapWidth_ - metrics.horizontalAdvance(text)) / 2, LeftMargin());
  const int y = std::max((BitmapHeight_ - LineHeight_) / 2, 0);
  if (painter) painter->setPen(platform::toQColor(Enabled ? TextColorError : platform::clGrayText));
  Hooks_->OutputTextLine(painter, x, y, text);
}

void BinHexModel::DrawPage(int width, int height, TStrPositions& positions) {
  PageBytes_ = 0;
  AtEnd_ = false;
  FillBackground(width, height);
  positions.Clear(CharSize());
  std::unique_ptr<QPainter> painter;
  // Without a picture the canvas is null; hooks still run, so positions and page bytes are
  // computed.
  if (PaintPicture_ && !Bitmap_.isNull()) {
    painter = std::make_unique<QPainter>(&Bitmap_);
    painter->setFont(DrawingFont());
    painter->setPen(TextColor());
  }
  QPainter* canvas = painter.get();
  // FontMetrics never uses the painter, so an inactive one serves when there is no canvas.
  QPainter dummy;
  FontMetrics(canvas ? *canvas : dummy);
  if (TextWidthFit && CharWidth_ > 0)
    TextWidth = std::clamp((BitmapWidth_ - LeftMargin()) / CharWidth_, 2, MaxLength);
  const int lines = LinesNum();
  PageBytes_ = int64_t(lines) * CharSize();
  Hooks_->TabSize = TextTabSize_;
  if (!ReadOK_) {
    DrawReadErrorLine(canvas);
    return;
  }
  if (IsUnicodeMode()) DetectUnicodeOrder();
  Hooks_->PageStarted(ViewPos_);
  // One more line than fits is drawn, partly visible at the bottom.
  const int drawn = std::min(lines + 1, MaxLinesPerPage);
  LayoutKey key;
  key.viewPos = ViewPos_;
  key.bufferOffset = BufferOffset_;
  key.fileSize = FileSize_;
  key.contentVersion = ContentVersion_;
  key.bitmapWidth = BitmapWidth_;
  key.lines = drawn;
  key.lineHeight = LineHeight_;
  key.mode = Mode_;
  key.unicodeOrder = UnicodeOrder_;
  key.tabSize = TextTabSize_;
  key.gutterWidth = TextGutterWidth;
  key.wrap = TextWrap_;
  key.nonPrintable = TextNonPrintable;
  key.gutter = TextGutter;
  key.font = DrawingFont();
  // Lines are laid out again only when a key field differs: position, content version, size, font
  // or a text option.
  if (!LayoutValid_ || !(key == LayoutKey_)) {
    PageLines_.clear();
    int64_t p = ViewPos_;
    QString text;
    for (int i = 1; i <= drawn; ++i) {
      PageLine line;
      line.next = NextLinePos(true, text, p);
      line.endsWithEol = LineEndsWithEol(text, p);
      line.startsAfterEol = LineStartsAfterEol(p);
      line.text = text;
      line.position = p;
      PageLines_.push_back(std::move(line));
      p = PageLines_.back().next;
      if (p == -1) break;
    }
    LayoutKey_ = key;
    LayoutValid_ = true;
  }
  for (int i = 1; i <= int(PageLines_.size()); ++i) {
    const PageLine& line = PageLines_[size_t(i - 1)];
    const QString& text = line.text;
    const int64_t p = line.position, next = line.next;
    const bool ends = line.endsWithEol, starts = line.startsAfterEol;
    const int x = LeftMargin() - HScrollPos_;
    const int y = (i - 1) * LineHeight_;
    Hooks_->OutputTextLine(canvas, x, y, DisplayString(text, ends));
    if (canvas) DrawSelection(*canvas, text, x, p, y);
    positions.Add(text, QPoint(x, y), p);
    if (TextGutter && canvas) {
      canvas->fillRect(QRect(0, y, TextGutterWidth, LineHeight_),
                       platform::toQColor(TextColorGutter));
      if (starts) {
        const int g = TextGutterWidth / 2, h = y + LineHeight_ / 2;
        canvas->save();
        canvas->setPen(QPen(TextColor(), 1));
        canvas->setBrush(BackgroundColor());
        canvas->drawEllipse(QRect(QPoint(g - 3, h - 3), QPoint(g + 3, h + 3)));
        canvas->restore();
      }
    }
    // Page bytes and AtEnd_ come only from fully visible lines, not from the extra partial one.
    if (i <= lines) {
      PageBytes_ = next == -1 ? FileSize_ - ViewPos_ : next - ViewPos_;
      AtEnd_ = next == -1;
    }
    if (next == -1) break;
  }
  Hooks_->PageFinished();
}

// A window whose file changed since it was read, or whose name now leads to another file, is
// read again before its page is drawn.
void BinHexModel::RefreshChangedWindow() {
  if (BufferLoadedOffset_ < 0 || BufferHandleGeneration_ != handleGeneration || !SourceIsOpen())
    return;
  if (searchModuleState().ViewerFileHandle.get() != sharedFile.handle) return;
  const ViewerFileStamp now = stampOf(sharedFile.hostPath);
  // Nothing is reread while the stamp matches the last read and the name still leads to the opened
  // file.
  if (now == BufferStamp_ && (!now.exists || now.sameFile(sharedFile.opened))) return;
  ReadBuffer();
}

void BinHexModel::Redraw() {
  // The window must be fresh before the page is drawn from it.
  RefreshChangedWindow();
  if (FileIsEmpty()) {
    VerticalBar_ = BinHexScrollBar{};
    HorizontalBar_ = BinHexScrollBar{};
    FillBackground(ClientWidth_, ClientHeight_);
  } else {
    DrawPage(ClientWidth_, ClientHeight_, StrPositions_);
    UpdateScrollBars();
  }
  if (AfterRedraw) AfterRedraw();
}

void BinHexModel::UpdateScrollBars() {
  const bool emptyOrError = !ReadOK_ || FileIsEmpty();
  const bool vertHidden =
      emptyOrError || (IsTextMode() && ViewPos_ == 0 && FileSize_ <= PageBytes_);
  VerticalBar_ = BinHexScrollBar{};
  if (!vertHidden) {
    // The bar's range is the character count, clamped to 4-32767.
    const int64_t k = std::clamp<int64_t>(FileSize_ / CharSize(), 4, 32767);
    // The 128-bit product avoids overflow. Example: 1,000,000 bytes, k 32767 and ViewPos_ 500,000
    // give 16383.
    const int64_t position = std::min<int64_t>(int64_t(__int128(k) * ViewPos_ / FileSize_), k);
    VerticalBar_ = BinHexScrollBar{true, 0, int(k), 0, int(position)};
  }
  Hooks_->VerticalBarUpdated(VerticalBar_.visible);
  // A hidden viewer's bar waits for the page drawn when it is shown again.
  if (!PaintPicture_) return;
  HorizontalBar_ = BinHexScrollBar{};
  if (!(emptyOrError || (IsTextMode() && TextWrap_))) {
    // The widest width only grows while the file stays open, so the bar does not shrink under the
    // view.
    WidestScrollWidth_ = std::max({WidestScrollWidth_, MaxLineWidth(), ClientWidth_ + HScrollPos_});
    HorizontalBar_ = BinHexScrollBar{true, 0, WidestScrollWidth_, ClientWidth_ + 1, HScrollPos_};
  }
}

int BinHexModel::MaxLineWidth() const {
  int widest = 0;
  for (int i = 0; i < StrPositions_.Count(); ++i) {
    const TStrPosition& item = StrPositions_.Item(i);
    widest = std::max(widest, DisplayWidth(item.Text) + item.Point.x());
  }
  // Item x includes -HScrollPos_, so adding it back gives the widths in line coordinates.
  return widest + HScrollPos_;
}

int BinHexModel::MaxHScroll() const {
  return std::max(MaxLineWidth() - ClientWidth_, 0);
}

void BinHexModel::SetHScroll(int pixels, bool redraw) {
  const int value = std::clamp(pixels, 0, MaxHScroll());
  if (value == HScrollPos_) return;
  HScrollPos_ = value;
  if (redraw) Redraw();
}

void BinHexModel::Resize(int clientWidth, int clientHeight) {
  const int before = ClientHeight_;
  SetClientSize(clientWidth, clientHeight);
  // A taller view at the end is filled by going to the end again.
  if (ClientHeight_ > before && AtEnd_) GoToEnd(false);
  LastClientHeight_ = ClientHeight_;
  Redraw();
}
