#include "common/WriteToStream.h"

#include <QtEndian>
#include <algorithm>
#include <memory>

#include "platform/classlib/ControlLists.h"
#include "platform/text/CodePage.h"
#include "platform/text/UnicodeUnit.h"

namespace {

constexpr uint16_t CP_UTF8 = 65001;
constexpr uint16_t CP_UTF16LE = 1200;
// Units encoded per round: large enough that each write is big, small enough to stay in cache.
constexpr qsizetype ChunkUnits = 256 * 1024;

// Calls sink(data, size) for the encoded text, chunk by chunk.
template <typename Sink>
void encodeChunks(QStringView text, uint16_t codePage, Sink&& sink) {
  const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
  const qsizetype count = text.size();
  if (codePage == CP_UTF8) {
    if (count == 0) return;
    const qsizetype chunk = std::min(count, ChunkUnits);
    std::unique_ptr<char[]> buffer(new char[chunk * 3]);
    for (qsizetype done = 0; done < count;) {
      const qsizetype n = std::min(chunk, count - done);
      const qsizetype bytes = platform::encodeUtf8Units(units + done, n, buffer.get(), true);
      sink(buffer.get(), bytes);
      done += n;
    }
  } else if (codePage == CP_UTF16LE) {
    static const unsigned char mark[2] = {0xFF, 0xFE};
    sink(mark, 2);
    if (count == 0) return;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
      sink(units, count * 2);
    } else {
      const qsizetype chunk = std::min(count, ChunkUnits);
      std::unique_ptr<char[]> buffer(new char[chunk * 2]);
      for (qsizetype done = 0; done < count;) {
        const qsizetype n = std::min(chunk, count - done);
        qToLittleEndian<char16_t>(units + done, n, buffer.get());
        sink(buffer.get(), n * 2);
        done += n;
      }
    }
  } else {
    // One call over the whole text, so no combining sequence is split between two chunks.
    if (count == 0) return;
    const QByteArray bytes = platform::wideToAnsi(text);
    sink(bytes.constData(), bytes.size());
  }
}

}  // namespace

void WriteToStream(const QString& text, const QString& fileName, uint16_t codePage) {
  platform::ReplacingFileWriter writer(fileName);
  encodeChunks(text, codePage,
               [&writer](const void* data, qsizetype size) { writer.write(data, size); });
  writer.commit();
}

QByteArray encodeForCodePage(QStringView text, uint16_t codePage) {
  QByteArray result;
  result.reserve(text.size() + 2);
  encodeChunks(text, codePage, [&result](const void* data, qsizetype size) {
    result.append(static_cast<const char*>(data), size);
  });
  return result;
}

QByteArray encodeStandardUtf8(QStringView text) {
  // Qt's own encoder joins each pair into one sequence but writes "?" for a lone half: such a
  // half becomes U+FFFD first, as a browser would show it.
  // Pages run to hundreds of kilobytes: the text is copied only when it holds such a half.
  QString whole;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;
    } else if (text[i].isSurrogate()) {
      if (whole.isNull()) whole = text.toString();
      whole[i] = QChar::ReplacementCharacter;
    }
  }
  return whole.isNull() ? text.toUtf8() : whole.toUtf8();
}

void WriteStandardUtf8(const QString& text, const QString& fileName) {
  const QByteArray bytes = encodeStandardUtf8(text);
  platform::ReplacingFileWriter writer(fileName);
  if (!bytes.isEmpty()) writer.write(bytes.constData(), bytes.size());
  writer.commit();
}
