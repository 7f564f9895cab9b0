// The viewer's selection: setting it, selecting a line or word, and reading the selected bytes
// and text.
#include "viewer/BinHexModel.h"
#include "viewer/BinHexModelParts.h"

#include <sys/stat.h>
#include <time.h>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cstring>

#include "engine/StreamSearch.h"
#include "platform/classlib/Dialogs.h"
#include "platform/files/DriveMap.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"
#include "platform/text/Utf16Bytes.h"
#include "viewer/ViewerSelection.h"

using namespace binhexmodel;

// A negative start or length, or a start past LastPos(), is ignored. The stored start and length
// go through AlignPos, and the length is cut to the end of the file: with LastPos() 98, CharSize()
// 2 and start 90, a length of 20 becomes min(20, 98 + 2 − 90) = 10.
void BinHexModel::SetSelection(int64_t start, int64_t length, bool scroll, bool report) {
  FollowFile();
  if (start < 0 || start > LastPos() || length < 0) return;
  const bool changed = start != SelStart_ || length != SelLength_;
  if (changed) {
    SelStart_ = AlignPos(start);
    SelLength_ = AlignPos(length);
    SelLength_ = std::min(SelLength_, LastPos() + CharSize() - SelStart_);
    if (PopupItemsChanged) PopupItemsChanged();
  }
  // Scrolling and Redraw run even when nothing changed, so a repeated call still brings the start
  // into view; SelectionChanged fires only for a change the caller asked to report.
  if (scroll) ScrollIntoView(start, TextSearchIndentVert_, TextSearchIndentHorz_);
  Redraw();
  if (changed && report && SelectionChanged) SelectionChanged();
}

void BinHexModel::SelectLineAt(bool word, int64_t offset) {
  FollowFile();
  // The callback gives -1 for an offset outside the loaded buffer and the character code there
  // otherwise, so the line or word search reads only loaded text.
  const viewerselection::Range range = viewerselection::LineOrWordAround(
      AlignPos(offset), word, CharSize(), MaxLength,
      [this](int64_t q) { return OutOfBuffer(q) ? -1 : int(CharAt(q)); });
  SetSelection(range.start, range.length, false, true);
}

void BinHexModel::SelectAll() {
  FollowFile();
  // The length may be the whole file; SetSelection cuts it to the last position.
  SetSelection(0, FileSize_, false, true);
}

void BinHexModel::SelectNone(bool report) {
  SetSelection(0, 0, false, report);
}

QByteArray BinHexModel::GetSelectionBytes(int64_t limit) {
  FollowFile();
  if (SelLength_ <= 0) return {};
  // A limit of 0 means the CopyLimitMiB cap in bytes (shifted by 20, so 16 gives 16,777,216); a
  // negative limit leaves n at or below 0 and returns nothing.
  const int64_t cap = limit == 0 ? int64_t(CopyLimitMiB) << 20 : limit;
  const int64_t n = std::min(SelLength_, cap);
  if (n <= 0) return {};
  QByteArray bytes(qsizetype(n), '\0');
  std::optional<platform::FileStamp> now;
  const SharedViewerFile::State state = File_.current(now);
  platform::WinFile* handle = File_.handle();
  // A selection inside a window whose file has not changed since it was read comes from it.
  if (state == SharedViewerFile::State::Current && now && BufferTrusted_ && now == BufferStamp_ &&
      BufferLoadedOffset_ >= 0 && BufferLoadedOffset_ == BufferOffset_ &&
      BufferHandleGeneration_ == File_.generation() && SelStart_ >= BufferOffset_ &&
      SelStart_ + n <= BufferOffset_ + int64_t(Buffer_.size()) &&
      SelStart_ + n <= BufferFileSize_) {
    for (int64_t k = 0; k < n; ++k)
      bytes[qsizetype(k)] = char(BufferByte(SelStart_ - BufferOffset_ + k));
    return bytes;
  }
  // Otherwise the bytes are read from the file at SelStart_; a short read returns only the done
  // bytes read, since truncate keeps just those.
  int64_t done = 0;
  // A deleted file's handle still reads its old bytes, which are no longer there.
  const bool ok = state != SharedViewerFile::State::Unreadable &&
                  state != SharedViewerFile::State::Gone && handle &&
                  handle->readAt(SelStart_, bytes.data(), n, done);
  if (!ok) {
    ShowViewerError(QStringLiteral("Cannot read file: \"%1\""));
    return {};
  }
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
  // The flag handed on is true only when UnicodeOrder_ is 2.
  return platform::utf16FromBytes(bytes, UnicodeOrder_ == 2);
}
