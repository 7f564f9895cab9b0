// The viewer's file window over the handle every viewer shares, its positions and settings.
#include "viewer/BinHexModel.h"
#include "viewer/BinHexModelParts.h"

#include <time.h>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "app/SearchModuleState.h"
#include "engine/StreamSearch.h"
#include "platform/classlib/Dialogs.h"
#include "platform/files/DriveMap.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"

namespace binhexmodel {

uint64_t handleGeneration = 1;

ViewerFileStamp stampOf(const QByteArray& hostPath) {
  ViewerFileStamp stamp;
  const std::optional<platform::FileStamp> file =
      hostPath.isEmpty() ? std::nullopt : platform::hostFileStamp(hostPath);
  if (!file) return stamp;
  stamp.exists = true;
  stamp.device = file->volume;
  stamp.inode = file->fileNumber;
  stamp.size = file->size;
  stamp.modified = file->writeTime;
  stamp.changed = file->changeTime;
  return stamp;
}

namespace {

int64_t wallClockNs() {
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Some file systems keep change times as coarse as 2 s: a write within that span after the
// last one may leave the stamp as it was, so bytes read that soon after a change are not kept.
int64_t stampCoarsenessNs = 2000000000;

std::array<char16_t, 256> makeAnsiCharTable() {
  std::array<char16_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = platform::ansiCharToWide(static_cast<unsigned char>(b));
  return t;
}

}  // namespace

SharedHandleFile sharedFile;

void storeSharedHandle(std::unique_ptr<platform::WinFile> handle, const QString& windowsPath) {
  sharedFile = SharedHandleFile{};
  if (handle && !windowsPath.isEmpty()) {
    sharedFile.handle = handle.get();
    sharedFile.windowsPath = windowsPath;
    sharedFile.hostPath = QFile::encodeName(platform::DriveMap::toHostPath(windowsPath));
    sharedFile.opened = stampOf(sharedFile.hostPath);
  }
  searchModuleState().ViewerFileHandle = std::move(handle);
  ++handleGeneration;
}

SharedFile currentSharedFile(ViewerFileStamp& now) {
  now = ViewerFileStamp{};
  const platform::WinFile* handle = searchModuleState().ViewerFileHandle.get();
  if (!handle || handle != sharedFile.handle) return SharedFile::Unknown;
  now = stampOf(sharedFile.hostPath);
  if (!now.exists || now.sameFile(sharedFile.opened)) return SharedFile::Current;
  auto fresh = std::make_unique<platform::WinFile>();
  if (!fresh->open(sharedFile.windowsPath, platform::Access::Read,
                   platform::ShareRead | platform::ShareWrite,
                   platform::Disposition::OpenExisting)) {
    now = ViewerFileStamp{};
    return SharedFile::Unreadable;
  }
  const QString name = sharedFile.windowsPath;
  storeSharedHandle(std::move(fresh), name);
  now = sharedFile.opened;
  return SharedFile::Current;
}

void closeSharedHandle() {
  if (searchModuleState().ViewerFileHandle) storeSharedHandle(nullptr);
}

const std::array<char16_t, 256> kAnsiChars = makeAnsiCharTable();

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
      int width = tabSize - int(out.size() % tabSize);
      out.append(QString(width, u' '));
    } else {
      out.append(line[i]);
    }
    if (ends) (*ends)[i] = int(out.size());
  }
  return out;
}

}  // namespace binhexmodel

using namespace binhexmodel;

void BinHexModel::SetChangeTimeStep(int64_t nanoseconds) {
  stampCoarsenessNs = nanoseconds;
}

bool ViewerFileHandleValid() {
  return searchModuleState().ViewerFileHandle != nullptr;
}

void CloseViewerFileHandle() {
  closeSharedHandle();
}

void TStrPositions::Clear(int charSize) {
  for (int i = 0; i < Count_; ++i) Items_[i] = TStrPosition{};
  Count_ = 0;
  CharSize_ = charSize;
}

void TStrPositions::Add(const QString& text, QPoint point, int64_t position) {
  if (Count_ >= MaxCount) return;
  Items_[Count_++] = TStrPosition{text, point, position};
}

void BinHexPageHooks::OutputTextLine(QPainter* painter, int x, int y, const QString& line) {
  if (!painter) return;
  QFontMetrics metrics(painter->font());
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
      code = UnicodeOrder_ == 2 ? char16_t(b + 256 * a) : char16_t(a + 256 * b);
    } else {
      code = ansiCharTable()[BufferByte(i)];
    }
  }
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
  AllocBuffer();
  ReadBuffer();
  HexDigits_ = 8;
  if (FileSize_ > 0) {
    int digits = 0;
    for (uint64_t v = uint64_t(FileSize_); v != 0; v >>= 4) ++digits;
    HexDigits_ = std::max(digits, 8);
    if (HexDigits_ % 2 != 0) ++HexDigits_;
  }
  if (!newFile) {
    // GoToPosition shows the line holding the character before its offset: one character on,
    // the reopened file shows the page it showed (a reload must not move the view up a line).
    const int64_t showing = rememberedView + CharSize();
    GoToPosition(showing <= LastPos() ? showing : rememberedView, false);
    Redraw();
    HScrollPos_ = std::clamp(rememberedHScroll, 0, MaxHScroll());
  }
  return true;
}

void BinHexModel::AllocBuffer() {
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
  const bool ok = handle && handle->readAt(offset, destination, count, done);
  if (!ok) done = 0;
  std::memset(destination + done, 0, size_t(count - done));
  return ok;
}

// Loads the window at offset. While the same handle serves a file whose stamp (size, change
// times) is the one of the last read, and that read came well after the file's last change,
// the bytes the ring already holds for the new window stay and only the rest is read.
bool BinHexModel::ReadWindow(int64_t offset) {
  const int64_t readStart = wallClockNs();
  ViewerFileStamp now;
  const SharedFile state = currentSharedFile(now);
  platform::WinFile* handle = searchModuleState().ViewerFileHandle.get();
  const int64_t ringSize = int64_t(Buffer_.size());
  const int64_t delta = offset - BufferLoadedOffset_;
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
    BufferRotation_ = ((BufferRotation_ + delta) % ringSize + ringSize) % ringSize;
    ok = true;
    if (delta > 0)
      ok = readRange(ringSize - delta, ringSize);
    else if (delta < 0)
      ok = readRange(0, -delta);
  }
  if (ok) {
    if (!reuse)
      BufferTrusted_ = state == SharedFile::Current && now.exists &&
                       std::max(now.modified, now.changed) + stampCoarsenessNs < readStart;
    BufferStamp_ = now;
    BufferLoadedOffset_ = offset;
    BufferHandleGeneration_ = handleGeneration;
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
  ReadOK_ = ReadWindow(BufferOffset_);
  if (!ReadOK_) ShowViewerError(QStringLiteral("Cannot read file: \"%1\""));
}

void BinHexModel::DetectUnicodeOrder() {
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
  ViewPos_ = std::min(offset, LastPos()) / CharSize() * CharSize();
  if (ViewPos_ < BufferOffset_ || ViewPos_ >= BufferOffset_ + 2 * int64_t(BufferSize_)) {
    BufferOffset_ = std::max<int64_t>(ViewPos_ - BufferSize_, 0);
    ReadBuffer();
  }
  if (redraw) Redraw();
}

void BinHexModel::GoToPosition(int64_t offset, bool redraw) {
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
  Hooks_ = hooks ? hooks : &DefaultHooks_;
}

void BinHexModel::SetPaintPicture(bool on) {
  PaintPicture_ = on;
}
