#include "engine/HitLines.h"

#include <algorithm>

#include "platform/WinFiles.h"

namespace hitlines {

HitLineReader::HitLineReader() = default;
HitLineReader::~HitLineReader() = default;

bool HitLineReader::open(const QString& windowsPath, int charSize) {
  close();
  charSize_ = charSize == 2 ? 2 : 1;
  file_ = std::make_unique<platform::WinFile>();
  if (!file_->open(windowsPath, platform::Access::Read,
                   platform::ShareRead | platform::ShareWrite | platform::ShareDelete,
                   platform::Disposition::OpenExisting)) {
    file_.reset();
    return false;
  }
  size_ = std::max<int64_t>(file_->size(), 0);
  if (charSize_ == 2 && fill(0, 2) && window_.size() >= 2)
    bigEndian_ = uchar(window_[0]) == 0xFE && uchar(window_[1]) == 0xFF;
  return true;
}

void HitLineReader::close() {
  file_.reset();
  window_.clear();
  windowStart_ = 0;
  size_ = 0;
  bigEndian_ = false;
}

// Makes [from, to) available in the window (as far as the file reaches), reading a little
// ahead, since the next lines asked for follow close behind.
bool HitLineReader::fill(int64_t from, int64_t to) {
  from = std::max<int64_t>(from, 0);
  to = std::min(to, size_);
  if (from >= to) return false;
  if (from >= windowStart_ && to <= windowStart_ + window_.size()) return true;
  if (!file_) return false;
  const int64_t length = std::min<int64_t>(size_ - from, std::max<int64_t>(to - from, 16384));
  window_.resize(qsizetype(length));
  int64_t done = 0;
  if (file_->seek(from)) {
    while (done < length) {
      const int64_t got = file_->read(window_.data() + done, length - done);
      if (got <= 0) break;
      done += got;
    }
  }
  window_.truncate(qsizetype(done));  // a file that shrank meanwhile gives what is left
  windowStart_ = from;
  return to <= from + done;
}

char16_t HitLineReader::charAt(int64_t offset) const {
  const qsizetype i = qsizetype(offset - windowStart_);
  if (charSize_ == 1) return char16_t(uchar(window_[i]));
  const unsigned a = uchar(window_[i]), b = uchar(window_[i + 1]);
  return bigEndian_ ? char16_t(b + 256 * a) : char16_t(a + 256 * b);
}

QByteArray HitLineReader::lineBytes(int64_t offset, int64_t* lineStart) {
  const int64_t s = charSize_;
  const int64_t lastPos = std::max<int64_t>(size_ / s * s - s, 0);
  if (offset < 0 || size_ < s || offset > lastPos) return {};
  const int64_t p = offset - (s == 2 ? (offset & 1) : 0);
  const int64_t from = std::max<int64_t>(p - MaxLength * s, 0);
  const int64_t to = std::min(p + (MaxLength + 1) * s, lastPos + s);
  fill(from, to);
  const int64_t available = windowStart_ + window_.size();
  if (p < windowStart_ || p + s > available) return {};
  auto delimiter = [](char16_t c) { return c == u'\r' || c == u'\n'; };
  int64_t start = p, end = p;
  for (int k = 1; k <= MaxLength; ++k) {
    const int64_t q = p - k * s;
    if (q < windowStart_ || delimiter(charAt(q))) break;
    start = q;
  }
  for (int k = 1; k <= MaxLength; ++k) {
    const int64_t q = p + k * s;
    if (q > lastPos || q + s > available || delimiter(charAt(q))) break;
    end = q;
  }
  if (lineStart) *lineStart = start;
  return window_.mid(qsizetype(start - windowStart_), qsizetype(end - start + s));
}

QString HitLineReader::lineWide(int64_t offset) {
  const QByteArray bytes = lineBytes(offset);
  QString text(bytes.size() / 2, Qt::Uninitialized);
  for (qsizetype k = 0; k < text.size(); ++k) {
    const unsigned a = uchar(bytes[2 * k]), b = uchar(bytes[2 * k + 1]);
    text[k] = QChar(bigEndian_ ? char16_t(b + 256 * a) : char16_t(a + 256 * b));
  }
  return text;
}

}  // namespace hitlines
