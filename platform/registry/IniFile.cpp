/*
 * Reads one value from INI text. The text is scanned line by line and each line is trimmed, with
 * empty and comment lines skipped. The first section whose name matches without regard to case is
 * entered, and the first matching key in it returns its value. GetPrivateProfileStringA only reads
 * the file through the drive map and hands its bytes to profileValue.
 */
#include "platform/registry/IniFile.h"

#include "platform/files/DriveMap.h"
#include "platform/files/WinFiles.h"
#include "platform/text/CodePage.h"

namespace platform {
namespace {

// Newline is not a blank because lines are cut at it; the CR of a CR LF end is trimmed here.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QByteArrayView trimmed(QByteArrayView text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  return text.sliced(begin, end - begin);
}

bool sameName(QByteArrayView a, QByteArrayView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (ansiUpper(static_cast<unsigned char>(a[i])) != ansiUpper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Only a matching pair is removed: 'abc' gives abc, while "abc' stays as it is.
QByteArray withoutQuotes(QByteArrayView value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.sliced(1, value.size() - 2).toByteArray();
  return value.toByteArray();
}

// A file saved with a UTF-8 mark is read as UTF-8 and handed on in the ANSI code page, so an
// editor's choice of encoding does not hide the first section.
QByteArray asAnsi(const QByteArray& contents) {
  if (!contents.startsWith("\xEF\xBB\xBF")) return contents;
  return wideToAnsi(QString::fromUtf8(contents.sliced(3)));
}

}  // namespace

QByteArray profileValue(const QByteArray& contents, const QByteArray& section,
                        const QByteArray& key, const QByteArray& defaultValue) {
  QByteArrayView fallback = defaultValue;
  while (!fallback.isEmpty() && isBlank(fallback.back())) fallback.chop(1);

  const QByteArray text = asAnsi(contents);
  const QByteArrayView name = trimmed(section), wanted = trimmed(key);
  bool sectionSeen = false, inSection = false;
  qsizetype lineStart = 0;
  // The <= lets a last line without a newline be read; text ending in a newline, or empty text,
  // gives one more empty line, which is skipped.
  while (lineStart <= text.size()) {
    qsizetype lineEnd = text.indexOf('\n', lineStart);
    if (lineEnd < 0) lineEnd = text.size();
    const QByteArrayView line =
        trimmed(QByteArrayView(text).sliced(lineStart, lineEnd - lineStart));
    lineStart = lineEnd + 1;
    if (line.isEmpty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // Only the first section of a name counts: once it ended, later ones are not looked at.
      if (inSection) break;
      qsizetype close = line.indexOf(']');
      // A header without ']' takes the rest of the line as its name.
      if (close < 0) close = line.size();
      // sectionSeen keeps a later section of the same name from being entered.
      inSection = !sectionSeen && sameName(trimmed(line.sliced(1, close - 1)), name);
      sectionSeen = sectionSeen || inSection;
      continue;
    }
    if (!inSection) continue;
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) continue;
    if (sameName(trimmed(line.first(equals)), wanted))
      return withoutQuotes(trimmed(line.sliced(equals + 1)));
  }
  return fallback.toByteArray();
}

QByteArray GetPrivateProfileStringA(const QByteArray& section, const QByteArray& key,
                                    const QByteArray& defaultValue, const QByteArray& fileName) {
  QByteArray contents;
  const QString hostPath = DriveMap::toHostPath(ansiToWide(fileName));
  // A path the drive map cannot translate is treated like an unreadable file, so the default comes
  // back.
  if (hostPath.isEmpty() || !readHostFile(hostPath, contents)) contents.clear();
  return profileValue(contents, section, key, defaultValue);
}

}  // namespace platform
