// The viewer's file window over the handle every viewer shares, its positions and settings.
#include "viewer/BinHexModel.h"
#include "viewer/BinHexModelParts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "engine/StreamSearch.h"
#include "platform/classlib/Dialogs.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"
#include "platform/text/Utf16Bytes.h"

namespace binhexmodel {

namespace {

std::array<char16_t, 256> makeAnsiCharTable() {
  std::array<char16_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = platform::ansiCharToWide(static_cast<unsigned char>(b));
  return t;
}

}  // namespace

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
void BinHexPageHooks::NothingShown() {}

BinHexModel::BinHexModel(SharedViewerFile& file)
    : Font(QStringLiteral("Courier New"), 10),
      FontOEM(QStringLiteral("Terminal"), 9),
      FontFooter(QStringLiteral("Arial"), 9),
      File_(file),
      StreamSearch_(std::make_unique<TKvStreamSearch>()) {
  // A new viewer starts without a file; the shared handle it finds is given up (closed, so a
  // file is never left open with nobody able to close it).
  File_.close();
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
      code = platform::utf16Unit(BufferByte(i), BufferByte(i + 1), UnicodeOrder_ == 2);
    } else {
      code = ansiCharTable()[BufferByte(i)];
    }
  }
  if (code < FirstChar_ && code != CR && code != LF && code != TAB) code = u'.';
  return code;
}

void BinHexModel::ResetFileState() {
  File_.close();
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
  BufferStamp_.reset();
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
  File_.close();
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
  File_.store(std::move(handle), FileName_);
  FileSize_ = size;
  SourceIsFile_ = true;
  AllocBuffer();
  ReadBuffer();
  HexDigits_ = HexDigitsFor(FileSize_);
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

int BinHexModel::HexDigitsFor(int64_t size) {
  if (size <= 0) return 8;
  int digits = 0;
  for (uint64_t v = uint64_t(size); v != 0; v >>= 4) ++digits;
  digits = std::max(digits, 8);
  return digits % 2 != 0 ? digits + 1 : digits;
}

bool BinHexModel::FollowFile() {
  if (!SourceIsOpen()) return false;
  if (File_.name() != FileName_) {
    // Another viewer's file behind the shared handle: this viewer reads its bytes at its own
    // size, so only a window it read through this very handle is read again.
    if (BufferLoadedOffset_ < 0 || BufferHandleGeneration_ != File_.generation() ||
        !File_.changedSince(BufferStamp_))
      return false;
    ReadBuffer();
    return true;
  }
  const uint64_t generation = File_.generation();
  std::optional<platform::FileStamp> now;
  const SharedViewerFile::State state = File_.current(now);
  if (state == SharedViewerFile::State::Gone) {
    if (FileSize_ == 0 && BufferLoadedOffset_ < 0) return false;
    TakeFileSize(0);
    return true;
  }
  if (state != SharedViewerFile::State::Current || !now) {
    // A name that leads to a file the handle cannot be opened on: one read tells (its box).
    if (state != SharedViewerFile::State::Unreadable || BufferLoadedOffset_ < 0) return false;
    ReadBuffer();
    return true;
  }
  if (now->size != FileSize_) {
    TakeFileSize(now->size);
    return true;
  }
  // The same size, new bytes: rewritten in place, or another file renamed over the name.
  if (BufferLoadedOffset_ < 0 || (File_.generation() == generation && now == BufferStamp_))
    return false;
  ReadBuffer();
  return true;
}

void BinHexModel::TakeFileSize(int64_t size) {
  FileSize_ = size;
  HexDigits_ = HexDigitsFor(size);
  ReadOK_ = true;
  AtEnd_ = false;
  ++ContentVersion_;
  if (SelStart_ > LastPos() || FileIsEmpty()) {
    SelStart_ = 0;
    SelLength_ = 0;
  }
  SelLength_ = std::min(SelLength_, LastPos() + CharSize() - SelStart_);
  if (FileIsEmpty()) {
    // Nothing to show: no byte of the file that was there stays in the window.
    ViewPos_ = 0;
    BufferOffset_ = 0;
    HScrollPos_ = 0;
    std::fill(Buffer_.begin(), Buffer_.end(), 0);
    BufferRotation_ = 0;
    BufferLoadedOffset_ = -1;
    BufferStamp_.reset();
    BufferTrusted_ = false;
  } else {
    if (BufferOffset_ > LastPos()) BufferOffset_ = std::max<int64_t>(LastPos() - BufferSize_, 0);
    ReadBuffer();
    // A view beyond the new end shows the file's last page, as a position beyond it does.
    if (ViewPos_ > LastPos()) {
      GoToEnd(false);
      AtEnd_ = true;
    }
  }
  if (PopupItemsChanged) PopupItemsChanged();
}

void BinHexModel::AllocBuffer() {
  BufferSize_ = CharSize() * MaxLength * 200;
  Buffer_.assign(size_t(3) * BufferSize_, 0);
  ++ContentVersion_;
  BufferRotation_ = 0;
  BufferLoadedOffset_ = -1;
}

bool BinHexModel::SourceIsOpen() const {
  return SourceIsFile_ && !FileName_.isEmpty() && File_.isValid();
}

bool BinHexModel::ReadSource(char* destination, int64_t count, int64_t offset) {
  // Whatever is not read (the end of the file, a failure) is left zero.
  platform::WinFile* handle = File_.handle();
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
  const int64_t readStart = platform::wallClockNs();
  std::optional<platform::FileStamp> now;
  const SharedViewerFile::State state = File_.current(now);
  platform::WinFile* handle = File_.handle();
  const int64_t ringSize = int64_t(Buffer_.size());
  const int64_t delta = offset - BufferLoadedOffset_;
  const bool reuse = state == SharedViewerFile::State::Current && now && BufferTrusted_ &&
                     now == BufferStamp_ && BufferLoadedOffset_ >= 0 &&
                     BufferHandleGeneration_ == File_.generation() && delta > -ringSize &&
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
  if (state == SharedViewerFile::State::Unreadable) {
    ok = false;
  } else if (state == SharedViewerFile::State::Gone) {
    // The handle would read the deleted file's bytes; its name holds nothing now.
    std::fill(Buffer_.begin(), Buffer_.end(), 0);
    BufferRotation_ = 0;
    BufferLoadedOffset_ = -1;
    BufferStamp_.reset();
    BufferTrusted_ = false;
    return true;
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
      BufferTrusted_ = state == SharedViewerFile::State::Current && now &&
                       platform::stampSettled(*now, readStart);
    BufferStamp_ = now;
    BufferLoadedOffset_ = offset;
    BufferHandleGeneration_ = File_.generation();
    BufferFileSize_ = now ? now->size : handle ? handle->size() : -1;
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
  const bool followed = FollowFile();
  if (offset == ViewPos_ || offset < 0) {
    if (followed && redraw) Redraw();
    return;
  }
  ViewPos_ = std::min(offset, LastPos()) / CharSize() * CharSize();
  if (ViewPos_ < BufferOffset_ || ViewPos_ >= BufferOffset_ + 2 * int64_t(BufferSize_)) {
    BufferOffset_ = std::max<int64_t>(ViewPos_ - BufferSize_, 0);
    ReadBuffer();
  }
  if (redraw) Redraw();
}

void BinHexModel::GoToPosition(int64_t offset, bool redraw) {
  FollowFile();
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
