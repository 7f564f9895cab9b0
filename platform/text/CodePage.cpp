#include "platform/text/CodePage.h"

#include <QChar>

#include <array>

namespace platform {

namespace {

// 80..9F of 1252; the five undefined bytes keep their own code so that every byte survives.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

constexpr unsigned char kDefaultChar = '?';

// Reverse of kHighControls: the UTF-16 units outside Latin-1 that 1252 holds.
int highByteFor(char16_t unit) {
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == unit) return 0x80 + i;
  return -1;
}

// -1 when 1252 lacks the unit.
int ansiByteFor(char16_t unit) {
  if (unit < 0x80) return unit;
  if (unit >= 0xA0 && unit <= 0xFF) return unit;
  return highByteFor(unit);
}

bool isCombiningMark(char16_t unit) {
  const QChar::Category category = QChar(unit).category();
  return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
         category == QChar::Mark_Enclosing;
}

}  // namespace

char16_t ansiCharToWide(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
  return byte;
}

QString ansiToWide(QByteArrayView bytes) {
  QString result(bytes.size(), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(result.data());
  for (qsizetype i = 0; i < bytes.size(); ++i)
    out[i] = ansiCharToWide(static_cast<unsigned char>(bytes[i]));
  return result;
}

unsigned char wideCharToAnsi(char16_t unit, bool* usedDefault) {
  const int byte = ansiByteFor(unit);
  if (byte >= 0) return static_cast<unsigned char>(byte);
  if (usedDefault) *usedDefault = true;
  return kDefaultChar;
}

QByteArray wideToAnsi(QStringView text, bool* usedDefault) {
  // Written through a pointer: the texts run to megabytes, and one append per unit cost more
  // than the conversion.
  QByteArray result(text.size(), Qt::Uninitialized);
  char* out = result.data();
  bool substituted = false;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t unit = text[i].unicode();
    // A base character followed by a combining mark is one character: composed when 1252
    // holds the composition, else one default character for both.
    if (i + 1 < n && text[i + 1].unicode() >= 0x0300 && isCombiningMark(text[i + 1].unicode()) &&
        !isCombiningMark(unit) && !QChar::isSurrogate(unit)) {
      const QString composed = text.mid(i, 2).toString().normalized(QString::NormalizationForm_C);
      int byte = composed.size() == 1 ? ansiByteFor(composed[0].unicode()) : -1;
      if (byte < 0) {
        byte = kDefaultChar;
        substituted = true;
      }
      *out++ = static_cast<char>(byte);
      ++i;
      continue;
    }
    // A surrogate pair is one character that 1252 lacks.
    if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
      *out++ = static_cast<char>(kDefaultChar);
      substituted = true;
      ++i;
      continue;
    }
    const int byte = ansiByteFor(unit);
    if (byte < 0) {
      *out++ = static_cast<char>(kDefaultChar);
      substituted = true;
    } else {
      *out++ = static_cast<char>(byte);
    }
  }
  result.truncate(out - result.constData());
  if (usedDefault) *usedDefault = substituted;
  return result;
}

namespace {

constexpr unsigned char lowerOf(unsigned char byte) {
  if (byte >= 'A' && byte <= 'Z') return byte + 0x20;
  if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) return byte + 0x20;
  switch (byte) {
    case 0x8A:
    case 0x8C:
    case 0x8E:
      return byte + 0x10;
    case 0x9F:
      return 0xFF;
    default:
      return byte;
  }
}

constexpr std::array<unsigned char, 256> makeLowerTable() {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b) table[size_t(b)] = lowerOf(static_cast<unsigned char>(b));
  return table;
}

}  // namespace

// Computed by the compiler: ready before any code runs, whatever the order of start-up.
constinit const std::array<unsigned char, 256> kAnsiLowerTable = makeLowerTable();

unsigned char ansiUpper(unsigned char byte) {
  if (byte >= 'a' && byte <= 'z') return byte - 0x20;
  if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) return byte - 0x20;
  switch (byte) {
    case 0x9A:
    case 0x9C:
    case 0x9E:
      return byte - 0x10;
    case 0xFF:
      return 0x9F;
    default:
      return byte;
  }
}

void CharLowerBuffA(char* buffer, qsizetype length) {
  for (qsizetype i = 0; i < length; ++i)
    buffer[i] = static_cast<char>(ansiLower(static_cast<unsigned char>(buffer[i])));
}

void CharUpperBuffA(char* buffer, qsizetype length) {
  for (qsizetype i = 0; i < length; ++i)
    buffer[i] = static_cast<char>(ansiUpper(static_cast<unsigned char>(buffer[i])));
}

namespace {

// Qt leaves characters with a special (one-to-many) mapping alone; their simple mappings are
// these.
char32_t simpleLower(char32_t c) {
  // Most text is ASCII, whose mapping needs no table.
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
  if (c == 0x0130) return 0x0069;
  return QChar::toLower(c);
}

char32_t simpleUpper(char32_t c) {
  if ((c >= 0x1F80 && c <= 0x1F87) || (c >= 0x1F90 && c <= 0x1F97) || (c >= 0x1FA0 && c <= 0x1FA7))
    return c + 8;
  if (c == 0x1FB3 || c == 0x1FC3 || c == 0x1FF3) return c + 9;
  return QChar::toUpper(c);
}

}  // namespace

char16_t wideLower(char16_t unit) {
  if (QChar::isSurrogate(unit)) return unit;
  const char32_t lower = simpleLower(char32_t(unit));
  return lower <= 0xFFFF ? char16_t(lower) : unit;
}

char16_t wideUpper(char16_t unit) {
  if (QChar::isSurrogate(unit)) return unit;
  const char32_t upper = simpleUpper(char32_t(unit));
  return upper <= 0xFFFF ? char16_t(upper) : unit;
}

void CharLowerBuffW(char16_t* buffer, qsizetype length) {
  for (qsizetype i = 0; i < length; ++i) buffer[i] = wideLower(buffer[i]);
}

namespace {

// Simple (one-to-one) case mapping per code point; the full mappings of QString would change
// the length ("ß" -> "SS"), which the wide routines of the system never do.
template <typename Map>
QString mapCodePoints(QStringView text, Map map) {
  QString result(text.size(), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(result.data());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t unit = text[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
      const char32_t mapped = map(QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
      if (QChar::requiresSurrogates(mapped)) {
        out[i] = QChar::highSurrogate(mapped);
        out[i + 1] = QChar::lowSurrogate(mapped);
      } else {
        out[i] = unit;
        out[i + 1] = text[i + 1].unicode();
      }
      ++i;
      continue;
    }
    if (QChar::isSurrogate(unit)) {
      out[i] = unit;
      continue;
    }
    const char32_t mapped = map(char32_t(unit));
    out[i] = mapped <= 0xFFFF ? char16_t(mapped) : unit;
  }
  return result;
}

}  // namespace

QString wideLowerCase(QStringView text) {
  return mapCodePoints(text, simpleLower);
}

QString wideUpperCase(QStringView text) {
  return mapCodePoints(text, simpleUpper);
}

QString throughAnsi(QStringView text) {
  return ansiToWide(wideToAnsi(text));
}

QString wideTrim(QStringView text) {
  return wideTrimmedView(text).toString();
}

QStringView wideTrimmedView(QStringView text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin].unicode() <= 0x20) ++begin;
  while (end > begin && text[end - 1].unicode() <= 0x20) --end;
  return text.sliced(begin, end - begin);
}

QString wideTrimLeft(QStringView text) {
  qsizetype start = 0;
  while (start < text.size() && text[start].unicode() <= 0x20) ++start;
  return text.mid(start).toString();
}

QString wideTrimRight(QStringView text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].unicode() <= 0x20) --end;
  return text.left(end).toString();
}

}  // namespace platform
