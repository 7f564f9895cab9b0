/*
 * Reads a registry-export file into sections of raw value lines and keeps each line's bytes, so
 * formatFile writes back everything it parsed, and looks up keys and values in that model.
 * parseFile splits the bytes into lines and makes a Section for each bracketed header. Every other
 * line gets parseValue, after any hex continuation lines are joined to it. findValue and
 * keyExistsIn search only sections of the current-user root. formatStringValue builds a new line's
 * bytes and appendKeySection a new section, both for formatFile to write out.
 */
#include "platform/registry/RegistryFile.h"

#include <QSet>

#include "platform/text/Utf16Bytes.h"

namespace platform::regfile {

namespace {

const QByteArray kHeader = "Windows Registry Editor Version 5.00";
const QString kCurrentUserRoot = QStringLiteral("HKEY_CURRENT_USER");
constexpr const char* kLineEnd = "\r\n";

// A backslash escapes only a backslash or a quote and otherwise stays literal; for example a\"b"
// gives a"b with end 5.
QString unescapeString(QStringView quoted, qsizetype& end) {
  // quoted starts after the opening quote; end receives the index after the closing quote.
  QString out;
  qsizetype i = 0;
  for (; i < quoted.size(); ++i) {
    const QChar c = quoted[i];
    if (c == u'\\' && i + 1 < quoted.size() && (quoted[i + 1] == u'\\' || quoted[i + 1] == u'"')) {
      out += quoted[++i];
    } else if (c == u'"') {
      end = i + 1;
      return out;
    } else {
      out += c;
    }
  }
  // parseValue reads -1 as an unterminated name and leaves the line as a non-value.
  end = -1;  // no closing quote
  return out;
}

QString escapeString(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  for (QChar c : text) {
    if (c == u'\\' || c == u'"') out += u'\\';
    out += c;
  }
  return out;
}

// Each comma-separated field is read as one hex byte after the backslashes, line breaks and blanks
// of joined lines are dropped, so "41,00,\" plus a next line "  42,00" gives 41 00 42 00; fields
// that are not hex or exceed FF are skipped silently.
QByteArray hexBytes(QStringView data) {
  QByteArray out;
  for (QStringView part : data.split(u',')) {
    QString digits = part.toString();
    digits.remove(u'\\').remove(u'\r').remove(u'\n').remove(u' ').remove(u'\t');
    if (digits.isEmpty()) continue;
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (ok && value <= 0xFF) out.append(char(value));
  }
  return out;
}

// UTF-16 little-endian up to its first U+0000, as a string value's bytes and the file hold it.
QString utf16UntilZero(const QByteArray& bytes) {
  const QString text = utf16FromBytes(bytes, false);
  const qsizetype zero = text.indexOf(QChar(0));
  return zero >= 0 ? text.left(zero) : text;
}

// Only a line of the form name=data sets isValue; any other line keeps only its raw bytes, which
// formatFile writes back unchanged.
void parseValue(ValueLine& line) {
  const QString text = QString::fromUtf8(line.raw);
  qsizetype pos = 0;
  while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t')) ++pos;
  if (pos >= text.size()) return;
  if (text[pos] == u'@') {
    line.name.clear();
    ++pos;
  } else if (text[pos] == u'"') {
    qsizetype end = 0;
    line.name = unescapeString(QStringView(text).mid(pos + 1), end);
    if (end < 0) return;
    pos += 1 + end;
  } else {
    return;
  }
  while (pos < text.size() && text[pos] == u' ') ++pos;
  if (pos >= text.size() || text[pos] != u'=') return;
  ++pos;
  while (pos < text.size() && text[pos] == u' ') ++pos;
  const QStringView data = QStringView(text).mid(pos);
  line.isValue = true;
  // hexData is set for every hex form, such as hex: or hex(4):, so parseFile can join continuation
  // lines; only hex(1) and hex(2) are decoded, and mid(7) skips their seven-character prefix.
  line.hexData = data.startsWith(u"hex", Qt::CaseInsensitive);
  if (data.startsWith(u'"')) {
    qsizetype end = 0;
    line.text = unescapeString(data.mid(1), end);
    line.type = RegDataType::String;
  } else if (data.startsWith(u"hex(1):", Qt::CaseInsensitive)) {
    line.text = utf16UntilZero(hexBytes(data.mid(7)));
    line.type = RegDataType::String;
  } else if (data.startsWith(u"hex(2):", Qt::CaseInsensitive)) {
    line.text = utf16UntilZero(hexBytes(data.mid(7)));
    line.type = RegDataType::ExpandString;
  } else if (data.trimmed() == u"-") {
    // findValue treats a deletion as no value, even when an earlier line named it.
    line.deletion = true;
  } else {
    // Other lets readers tell a present value of a non-string type from a missing one.
    line.type = RegDataType::Other;
  }
}

}  // namespace

QString normaliseKey(const QString& key) {
  // Empty parts are dropped, so doubled backslashes collapse too: "\Software\\X\" becomes
  // "Software\X".
  QStringList parts = key.split(u'\\', Qt::SkipEmptyParts);
  return parts.join(u'\\');
}

bool sameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isBelow(const QString& key, const QString& parent) {
  if (parent.isEmpty()) return !key.isEmpty();
  // The separator check stops "Soft" from counting as a parent of "Software"; the size test needs
  // at least one character after the backslash.
  return key.size() > parent.size() + 1 && key[parent.size()] == u'\\' &&
         sameName(key.left(parent.size()), parent);
}

QStringList childNames(const QStringList& keys, const QString& parent) {
  QStringList names;
  QSet<QString> seen;
  for (const QString& key : keys) {
    if (!isBelow(key, parent)) continue;
    const QString rest = parent.isEmpty() ? key : key.mid(parent.size() + 1);
    // Only the first component below parent is kept, so "A\B\C" under "A" yields "B".
    const QString child = rest.section(u'\\', 0, 0);
    // Lower-cased entries in seen keep the first spelling met and drop later ones that differ only
    // in case.
    if (!seen.contains(child.toLower())) {
      seen.insert(child.toLower());
      names.append(child);
    }
  }
  return names;
}

RegFile parseFile(QByteArray contents) {
  if (contents.startsWith("\xFF\xFE")) {
    // regedit's own export is UTF-16: take it, the rewrite stores UTF-8.
    contents = utf16UntilZero(contents.mid(2) + QByteArray(2, '\0')).toUtf8();
  } else if (contents.startsWith("\xEF\xBB\xBF")) {
    contents = contents.mid(3);
  }
  RegFile file;
  QList<QByteArray> lines = contents.split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  bool headerSeen = false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QByteArray line = lines[i];
    if (line.endsWith('\r')) line.chop(1);
    const QByteArray trimmed = line.trimmed();
    // The root is the text before the first backslash, in full or as HKCU; a bare
    // "[HKEY_CURRENT_USER]" gets an empty key.
    if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
      Section section;
      section.header = trimmed;
      const QString path = QString::fromUtf8(trimmed.mid(1, trimmed.size() - 2));
      const qsizetype cut = path.indexOf(u'\\');
      const QString root = cut < 0 ? path : path.left(cut);
      section.currentUser =
          sameName(root, kCurrentUserRoot) || sameName(root, QStringLiteral("HKCU"));
      section.key = normaliseKey(cut < 0 ? QString() : path.mid(cut + 1));
      file.sections.append(section);
      continue;
    }
    // Only the first header line is dropped here because formatFile writes it anew; a repeated one
    // stays in the preamble.
    if (file.sections.isEmpty()) {
      if (!headerSeen && trimmed == kHeader) {
        headerSeen = true;
      } else if (!trimmed.isEmpty()) {
        file.preamble.append(line);
      }
      continue;
    }
    if (trimmed.isEmpty()) continue;  // blank lines are rewritten between sections
    ValueLine value;
    value.raw = line;
    parseValue(value);
    // Hex data may continue on the next lines, each ending in "\"; a line that starts a
    // section or a value never continues one.
    bool joined = false;
    while (value.hexData && value.raw.trimmed().endsWith('\\') && i + 1 < lines.size()) {
      QByteArray next = lines[i + 1];
      if (next.endsWith('\r')) next.chop(1);
      const QByteArray nextTrimmed = next.trimmed();
      if (nextTrimmed.startsWith('[') || nextTrimmed.startsWith('"') || nextTrimmed.startsWith('@'))
        break;
      value.raw += kLineEnd + next;
      joined = true;
      ++i;
    }
    // The whole joined text is parsed again because the first pass saw only the first line's hex
    // bytes.
    if (joined) {
      ValueLine whole;
      whole.raw = value.raw;
      parseValue(whole);
      value = whole;
    }
    file.sections.last().lines.append(value);
  }
  return file;
}

QByteArray formatFile(const RegFile& file) {
  // The header is always written first, even when the file lacked it, and one blank line goes
  // before each section in place of the blank lines parsing dropped.
  QByteArray out = kHeader + kLineEnd;
  for (const QByteArray& line : file.preamble) out += line + kLineEnd;
  for (const Section& section : file.sections) {
    out += kLineEnd;
    out += section.header + kLineEnd;
    for (const ValueLine& line : section.lines) out += line.raw + kLineEnd;
  }
  return out;
}

QByteArray formatStringValue(const QString& name, const QString& text) {
  // An empty name is written as @, the key's default value.
  const QString left = name.isEmpty() ? QStringLiteral("@") : u'"' + escapeString(name) + u'"';
  // A line break or a zero cannot stand in a quoted text: such a string is stored as hex(1).
  if (text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0))) {
    QByteArray hex = (left + QStringLiteral("=hex(1):")).toUtf8();
    // A terminating zero is added and each UTF-16 unit is written low byte first: "a\nb" gives
    // 61,00,0a,00,62,00,00,00.
    const QString data = text + QChar(0);
    for (qsizetype i = 0; i < data.size(); ++i) {
      const char16_t unit = data[i].unicode();
      if (i) hex += ',';
      hex += QByteArray::number(unit & 0xFF, 16).rightJustified(2, '0') + ',' +
             QByteArray::number(unit >> 8, 16).rightJustified(2, '0');
    }
    return hex;
  }
  return (left + QStringLiteral("=\"") + escapeString(text) + u'"').toUtf8();
}

// The value of a key, from the last section of that key that names it (import files may
// repeat a section; the later line wins, as an import would leave it).
const ValueLine* findValue(const RegFile& file, const QString& key, const QString& name) {
  // found is overwritten on each match, so the last line naming the value wins, including a later
  // deletion.
  const ValueLine* found = nullptr;
  for (const Section& section : file.sections) {
    if (!section.currentUser || !sameName(section.key, key)) continue;
    for (const ValueLine& line : section.lines)
      if (line.isValue && sameName(line.name, name)) found = &line;
  }
  return found && !found->deletion ? found : nullptr;
}

bool keyExistsIn(const RegFile& file, const QString& key) {
  // The empty key is the root and always exists; another key exists when any section names it or
  // lies below it, even without a section of its own.
  if (key.isEmpty()) return true;
  for (const Section& section : file.sections)
    if (section.currentUser && (sameName(section.key, key) || isBelow(section.key, key)))
      return true;
  return false;
}

Section& appendKeySection(RegFile& file, const QString& key) {
  Section section;
  section.header = ('[' + kCurrentUserRoot + u'\\' + key + ']').toUtf8();
  section.key = key;
  section.currentUser = true;
  file.sections.append(section);
  // The reference points into file.sections and is valid only until that list next changes size.
  return file.sections.last();
}

}  // namespace platform::regfile
