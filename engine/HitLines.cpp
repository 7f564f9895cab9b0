/*
 * Finds the line around a byte offset of a document through a DocumentReader's window. attach
 * fixes the unit size and, for UTF-16, the byte order from a leading FE FF. lineBytes fills a
 * window of up to MaxLength characters each way, then walks out from the offset to the nearest CR
 * or LF.
 */
#include "engine/HitLines.h"

#include <algorithm>

#include "engine/DocumentReader.h"
#include "platform/text/Utf16Bytes.h"

namespace hitlines {

HitLineReader::HitLineReader() = default;
HitLineReader::~HitLineReader() = default;

void HitLineReader::attach(std::shared_ptr<DocumentReader> reader, int charSize) {
  close();
  // Any size other than 2 is read as 1.
  charSize_ = charSize == 2 ? 2 : 1;
  reader_ = std::move(reader);
  if (!reader_) return;
  size_ = std::max<int64_t>(reader_->size(), 0);
  // Without a two-byte head the order stays little-endian, as close() left it.
  if (charSize_ == 2 && reader_->fillWindow(0, 2, size_) && reader_->window().size() >= 2) {
    const QByteArray& head = reader_->window();
    bigEndian_ = uchar(head[0]) == 0xFE && uchar(head[1]) == 0xFF;
  }
}

bool HitLineReader::open(const QString& windowsPath, int charSize) {
  close();
  auto reader = std::make_shared<DocumentReader>();
  if (!reader->open(windowsPath)) return false;
  attach(std::move(reader), charSize);
  return true;
}

void HitLineReader::close() {
  reader_.reset();
  size_ = 0;
  bigEndian_ = false;
}

char16_t HitLineReader::charAt(const QByteArray& window, int64_t start, int64_t offset) const {
  const qsizetype i = qsizetype(offset - start);
  if (charSize_ == 1) return char16_t(uchar(window[i]));
  return platform::utf16Unit(uchar(window[i]), uchar(window[i + 1]), bigEndian_);
}

QByteArray HitLineReader::lineBytes(int64_t offset, int64_t* lineStart) {
  const int64_t s = charSize_;
  // Offset of the last whole character: size 7 with 2-byte units gives 7/2*2-2 = 4, so the odd
  // last byte is never read.
  const int64_t lastPos = std::max<int64_t>(size_ / s * s - s, 0);
  if (!reader_ || offset < 0 || size_ < s || offset > lastPos) return {};
  // An odd offset in UTF-16 is moved back to the start of its unit.
  const int64_t p = offset - (s == 2 ? (offset & 1) : 0);
  const int64_t from = std::max<int64_t>(p - MaxLength * s, 0);
  const int64_t to = std::min(p + (MaxLength + 1) * s, lastPos + s);
  reader_->fillWindow(from, to, size_);
  const QByteArray& window = reader_->window();
  const int64_t windowStart = reader_->windowStart();
  const int64_t available = windowStart + window.size();
  // A window that does not cover the character at p yields an empty line.
  if (p < windowStart || p + s > available) return {};
  auto delimiter = [](char16_t c) { return c == u'\r' || c == u'\n'; };
  int64_t start = p, end = p;
  for (int k = 1; k <= MaxLength; ++k) {
    const int64_t q = p - k * s;
    if (q < windowStart || delimiter(charAt(window, windowStart, q))) break;
    start = q;
  }
  for (int k = 1; k <= MaxLength; ++k) {
    const int64_t q = p + k * s;
    if (q > lastPos || q + s > available || delimiter(charAt(window, windowStart, q))) break;
    end = q;
  }
  if (lineStart) *lineStart = start;
  // Takes all s bytes of the last character; the CR or LF that ended the walk is left out.
  return window.mid(qsizetype(start - windowStart), qsizetype(end - start + s));
}
QString HitLineReader::lineWide(int64_t offset) {
  return platform::utf16FromBytes(lineBytes(offset), bigEndian_);
}

}  // namespace hitlines
