#include "common/WriteToStream.h"

#include <QtEndian>
#include <algorithm>
#include <memory>

#include "platform/CodePage.h"
#include "platform/ControlLists.h"
#include "platform/UnicodeUnit.h"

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
  QByteArray bytes;
  bytes.reserve(text.size() + text.size() / 2);
  auto put = [&bytes](char32_t value) {
    if (value < 0x80) {
      bytes.append(char(value));
    } else if (value < 0x800) {
      bytes.append(char(0xC0 | (value >> 6)));
      bytes.append(char(0x80 | (value & 0x3F)));
    } else if (value < 0x10000) {
      bytes.append(char(0xE0 | (value >> 12)));
      bytes.append(char(0x80 | ((value >> 6) & 0x3F)));
      bytes.append(char(0x80 | (value & 0x3F)));
    } else {
      bytes.append(char(0xF0 | (value >> 18)));
      bytes.append(char(0x80 | ((value >> 12) & 0x3F)));
      bytes.append(char(0x80 | ((value >> 6) & 0x3F)));
      bytes.append(char(0x80 | (value & 0x3F)));
    }
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      put(QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
      ++i;
    } else if (QChar::isSurrogate(unit)) {
      put(0xFFFD);
    } else {
      put(unit);
    }
  }
  return bytes;
}

void WriteStandardUtf8(const QString& text, const QString& fileName) {
  const QByteArray bytes = encodeStandardUtf8(text);
  platform::ReplacingFileWriter writer(fileName);
  if (!bytes.isEmpty()) writer.write(bytes.constData(), bytes.size());
  writer.commit();
}
