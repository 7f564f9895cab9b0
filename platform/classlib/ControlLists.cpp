/*
 * Reads and writes the text files of list and memo controls. Loading reads the whole file and
 * picks UTF-16 LE, UTF-16 BE, UTF-8 or the ANSI code page by its byte-order mark. It then cuts the
 * text at the first NUL and either splits it into lines or turns every line break into CRLF.
 * Saving always writes UTF-16 LE behind an FF FE mark through a ReplacingFileWriter, and calls
 * commit() only after all bytes are written. Line lists are joined with a CRLF after every line.
 */
#include "platform/classlib/ControlLists.h"

#include <QtEndian>

#include "platform/text/CodePage.h"
#include "platform/text/Utf16Bytes.h"

namespace platform {

namespace {

QString untilFirstZero(QString text) {
  const qsizetype zero = text.indexOf(QChar(0));
  if (zero >= 0) text.truncate(zero);
  return text;
}

}  // namespace

// Every line, the last included, ends with CRLF; an empty list gives empty text. The sizes are
// summed first so the text is allocated once.
QString linesWithCrLf(const QStringList& lines) {
  qsizetype size = 0;
  for (const QString& line : lines) size += line.size() + 2;
  QString text;
  text.reserve(size);
  for (const QString& line : lines) {
    text += line;
    text += QLatin1String("\r\n");
  }
  return text;
}

void saveUtf16File(const QString& text, const QString& fileName) {
  ReplacingFileWriter writer(fileName);
  static const unsigned char mark[2] = {0xFF, 0xFE};
  writer.write(mark, 2);
  // QString holds UTF-16 in native byte order, so only big-endian hosts need the swap into a
  // temporary buffer.
  if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
    writer.write(text.utf16(), text.size() * 2);
  } else {
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), bytes.data());
    writer.write(bytes.constData(), bytes.size());
  }
  writer.commit();
}

// Text after the first NUL is ignored.
QStringList splitTextLines(QStringView text, bool extraBreaks) {
  const qsizetype zero = text.indexOf(QChar(0));
  if (zero >= 0) text = text.left(zero);
  QStringList lines;
  const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
  const qsizetype n = text.size();
  qsizetype lineStart = 0;
  qsizetype i = 0;
  while (i < n) {
    const char16_t c = p[i];
    const bool isBreak = c == u'\r' || c == u'\n' ||
                         (extraBreaks && (c == 0x0B || c == 0x0C || c == 0x2028 || c == 0x2029));
    if (!isBreak) {
      ++i;
      continue;
    }
    lines.append(text.mid(lineStart, i - lineStart).toString());
    // CR followed by LF counts as one break, and a lone CR or LF as one each, so "a\r\n\r\nb"
    // gives "a", "", "b".
    i += (c == u'\r' && i + 1 < n && p[i + 1] == u'\n') ? 2 : 1;
    lineStart = i;
  }
  // A final break adds no empty line: "a\n" gives just "a", and empty text gives no lines at all.
  if (lineStart < n) lines.append(text.mid(lineStart).toString());
  return lines;
}

// The byte-order mark decides the encoding and is dropped: FF FE is little-endian UTF-16, FE FF
// big-endian, EF BB BF UTF-8. Bytes without a mark go through the ANSI code page.
QString decodeControlBytes(QByteArrayView bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  QString text;
  if (bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE)
    text = utf16FromBytes(bytes.sliced(2), false);
  else if (bytes.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF)
    text = utf16FromBytes(bytes.sliced(2), true);
  else if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
    text = QString::fromUtf8(bytes.sliced(3));
  else
    text = ansiToWide(bytes);
  return untilFirstZero(std::move(text));
}

QString LoadControlText(const QString& fileName) {
  return decodeControlBytes(readWholeFile(fileName, ShareRead));
}

// Each lone CR, lone LF or CRLF becomes one CRLF, e.g. "a\rb\nc" gives "a\r\nb\r\nc"; the reserve
// leaves room for some added characters.
QString LoadMemoText(const QString& fileName) {
  const QString text = LoadControlText(fileName);
  QString result;
  result.reserve(text.size() + text.size() / 16);
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
      result += QLatin1String("\r\n");
      if (i + 1 < n && text[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      result += QLatin1String("\r\n");
    } else {
      result += c;
    }
  }
  return result;
}

QStringList LoadControlLines(const QString& fileName) {
  return splitTextLines(LoadControlText(fileName));
}

void SaveListBoxItems(const QStringList& items, const QString& fileName) {
  saveUtf16File(linesWithCrLf(items), fileName);
}

void SaveMemoText(const QString& text, const QString& fileName) {
  saveUtf16File(text, fileName);
}

void SaveMemoLines(const QStringList& lines, const QString& fileName) {
  saveUtf16File(linesWithCrLf(lines), fileName);
}

}  // namespace platform
