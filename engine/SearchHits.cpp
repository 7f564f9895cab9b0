#include "engine/SearchHits.h"

#include <utility>

#include "engine/Utf8ByteText.h"
#include "platform/text/CodePage.h"
#include "platform/text/UnicodeUnit.h"

namespace searchhits {

namespace {

QByteArray ansiLowered(QByteArray bytes) {
  platform::CharLowerBuffA(bytes.data(), bytes.size());
  return bytes;
}

template <typename Text, typename LineAt>
Text growBy(Text snippet, int64_t foundStart, const LineAt& lineAt) {
  // Each following line is sought two units past the snippet's length from the hit; the offset
  // counts bytes, so a UTF-16 unit steps two of them (one byte per unit in the 8-bit kinds).
  constexpr int64_t unitBytes = sizeof(typename Text::value_type);
  for (qsizetype below : {150, 250}) {
    if (snippet.size() >= below) continue;
    const Text next = lineAt(foundStart + (int64_t(snippet.size()) + 2) * unitBytes);
    snippet += ' ';
    snippet += next;
  }
  // An offset on a line break selects the break itself; in a snippet, which is one line of
  // the page, it stands as a blank.
  for (auto& unit : snippet)
    if (unit == '\r' || unit == '\n') unit = ' ';
  return snippet;
}

template <typename Text>
Text cutAround(Text snippet, const Text& term, bool caseSensitive) {
  qsizetype p = snippetTermPosition(snippet, term, caseSensitive);
  if (p > 100) snippet.remove(0, p - 40);
  if (snippet.size() > 350) {
    p = snippetTermPosition(snippet, term, caseSensitive);
    if (p < 350 - term.size()) snippet.truncate(349);
  }
  return snippet;
}

template <typename Text>
Text cutLong(Text snippet, const Text& term) {
  if (snippet.size() <= 800) return snippet;
  const qsizetype p = snippetTermPosition(snippet, term, true);
  if (p > 150) snippet.remove(0, p - 150);
  if (snippet.size() > 400) snippet.truncate(400);
  return snippet;
}

// How many bytes the Unicode unit's decoder takes for a sequence with this start byte.
int decoderSequenceLength(unsigned char byte) {
  if (byte >= 0xFC) return 6;
  if (byte >= 0xF8) return 5;
  if (byte >= 0xF0) return 4;
  if (byte >= 0xE0) return 3;
  if (byte >= 0xC0) return 2;
  return 1;
}

bool holdsUmlaut(QStringView text) {
  for (QChar c : text)
    if (QStringView(u"äÄöÖüÜß").contains(c)) return true;
  return false;
}

}  // namespace

qsizetype snippetTermPosition(const QByteArray& text, const QByteArray& term, bool caseSensitive) {
  if (term.isEmpty()) return 0;
  const qsizetype index =
      caseSensitive ? text.indexOf(term) : ansiLowered(text).indexOf(ansiLowered(term));
  return index + 1;
}

qsizetype snippetTermPosition(const QString& text, const QString& term, bool caseSensitive) {
  if (term.isEmpty()) return 0;
  const qsizetype index =
      caseSensitive ? text.indexOf(term)
                    : platform::wideLowerCase(text).indexOf(platform::wideLowerCase(term));
  return index + 1;
}

QByteArray growSnippet(QByteArray snippet, int64_t foundStart, const ByteLineAt& lineAt) {
  return growBy(std::move(snippet), foundStart, lineAt);
}
QString growSnippet(QString snippet, int64_t foundStart, const WideLineAt& lineAt) {
  return growBy(std::move(snippet), foundStart, lineAt);
}
QByteArray cutAroundTerm(QByteArray snippet, const QByteArray& term, bool caseSensitive) {
  return cutAround(std::move(snippet), term, caseSensitive);
}
QString cutAroundTerm(QString snippet, const QString& term, bool caseSensitive) {
  return cutAround(std::move(snippet), term, caseSensitive);
}
QByteArray cutLongSnippet(QByteArray snippet, const QByteArray& term) {
  return cutLong(std::move(snippet), term);
}
QString cutLongSnippet(QString snippet, const QString& term) {
  return cutLong(std::move(snippet), term);
}

QByteArray dropCutUtf8Sequences(QByteArray snippet) {
  qsizetype lead = 0;
  while (lead < snippet.size() && lead < 3 && (uchar(std::as_const(snippet)[lead]) & 0xC0) == 0x80)
    ++lead;
  snippet.remove(0, lead);
  // A character above U+FFFF is held as two three-byte groups, one per surrogate half; a cut
  // between them leaves a half that no decoder makes a character of.
  // Read through a constant view: a changeable byte access checks for sharing each time.
  const QByteArray& bytes = snippet;
  auto surrogateGroup = [&](qsizetype at, uchar from, uchar to) {
    return at + 3 <= bytes.size() && uchar(bytes[at]) == 0xED && uchar(bytes[at + 1]) >= from &&
           uchar(bytes[at + 1]) <= to;
  };
  if (surrogateGroup(0, 0xB0, 0xBF)) snippet.remove(0, 3);
  // Walk the sequences as the decoder will; the last one must end within the snippet.
  qsizetype at = 0, last = -1;
  while (at < snippet.size()) {
    const int length = decoderSequenceLength(uchar(bytes[at]));
    if (at + length > snippet.size()) {
      snippet.truncate(at);
      break;
    }
    last = at;
    at += length;
  }
  if (last >= 0 && last + 3 == snippet.size() && surrogateGroup(last, 0xA0, 0xAF))
    snippet.truncate(last);
  return snippet;
}

QString dropCutSurrogates(QString snippet) {
  if (!snippet.isEmpty() && snippet.front().isLowSurrogate()) snippet.remove(0, 1);
  if (!snippet.isEmpty() && snippet.back().isHighSurrogate()) snippet.chop(1);
  return snippet;
}

QString snippetAnsi(const QByteArray& line, const QByteArray& term, bool caseSensitive,
                    int64_t foundStart, const ByteLineAt& lineAt) {
  QByteArray snippet = line;
  if (snippetTermPosition(snippet, term, caseSensitive) == 0) snippet.clear();
  snippet = cutAround(growBy(std::move(snippet), foundStart, lineAt), term, caseSensitive);
  return makeUtf8ByteText(platform::ansiToWide(snippet));
}

QString snippetUtf8(const QByteArray& line, const QByteArray& term, bool caseSensitive,
                    int64_t foundStart, const ByteLineAt& lineAt) {
  QByteArray snippet = cutAround(growBy(line, foundStart, lineAt), term, caseSensitive);
  return platform::ansiToWide(dropCutUtf8Sequences(cutLong(std::move(snippet), term)));
}

QString snippetUnicode(const QString& line, const QString& term, bool caseSensitive,
                       int64_t foundStart, const WideLineAt& lineAt) {
  QString snippet = line;
  if (snippetTermPosition(snippet, term, caseSensitive) == 0) snippet.clear();
  snippet = cutAround(growBy(std::move(snippet), foundStart, lineAt), term, caseSensitive);
  return makeUtf8ByteText(dropCutSurrogates(cutLong(std::move(snippet), term)));
}

QString ansiPathInUtf8Form(const QString& path) {
  return holdsUmlaut(path) ? makeUtf8ByteText(path) : path;
}

QString applyPathRule(const QString& path, const QString& fallbackDriveLetter,
                      const QString& baseFolderUtf8ByteText, const FileExistsTest& fileExists) {
  // The fallback drive is often the path's own, and the base folder may hold the path too: a
  // candidate already tested is not tested again (on a slow drive each test is costly).
  QList<std::pair<QString, bool>> tested;
  auto exists = [&](const QString& candidate) {
    for (const auto& [name, found] : tested)
      if (name == candidate) return found;
    tested.append({candidate, fileExists(decodeUtf8ByteText(candidate))});
    return tested.back().second;
  };
  if (!path.isEmpty() && exists(path)) return path;
  const QString onFallbackDrive = fallbackDriveLetter + path.mid(1);
  if (exists(onFallbackDrive)) return onFallbackDrive;
  const qsizetype root = onFallbackDrive.indexOf(QStringLiteral(":\\"));
  const QString underBase = baseFolderUtf8ByteText + onFallbackDrive.mid(root >= 0 ? root + 2 : 1);
  if (exists(underBase)) return underBase;
  return QStringLiteral("Existiert nicht! ") + onFallbackDrive;
}

QString resultEntry(const QString& path, const QString& snippet) {
  return path + QStringLiteral("##text##") + platform::wideTrim(snippet + QStringLiteral("<br>"));
}

QByteArray utf8SearchTermBytes(const QString& searchText) {
  return platform::Utf8Encode(searchText);
}

QByteArray ansiSearchTermBytes(const QString& searchText) {
  const QByteArray ansi = platform::wideToAnsi(searchText);
  return holdsUmlaut(platform::ansiToWide(ansi)) ? ansi : platform::Utf8Encode(searchText);
}

void handOverInPages(const QStringList& entries, const PageWriter& writePage) {
  const qsizetype fullPages = entries.size() / 25;
  const qsizetype rest = entries.size() % 25;
  for (qsizetype page = 0; page < fullPages; ++page)
    writePage(entries.mid(page * 25, 25), int(page + 1) * 25, int(page + 1),
              page + 1 < fullPages || rest > 0);
  if (rest > 0)
    writePage(entries.mid(fullPages * 25), int(fullPages * 25 + rest), int(fullPages + 1), false);
}

}  // namespace searchhits
