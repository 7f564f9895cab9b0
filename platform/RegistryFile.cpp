/*
 * Emulates a Windows-style registry API on top of a .reg text file for the current user, plus a
 * read-only local-machine tree built from the web browsers found in desktop files. Every TRegistry
 * call reads and parses the whole file into a RegFile of sections holding raw value lines. Writes
 * hand rewriteFileLocked a callback that parses the current contents, replaces one raw line or
 * appends a line or section, and formats the file again; the callback returns std::nullopt when
 * nothing needs to change. OpenKey sets currentKey_ and readOnly_, and the value methods need
 * both. Name lookups ignore case, and the last matching line wins.
 */
#include "platform/Registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QStringDecoder>

#include "platform/ClassLib.h"
#include "platform/WinFiles.h"

namespace platform {

namespace {

// formatFile writes this as the first line of every file, and parseFile drops its first copy
// before the sections so it is not repeated in the preamble.
const QByteArray kHeader = "Windows Registry Editor Version 5.00";
const QString kCurrentUserRoot = QStringLiteral("HKEY_CURRENT_USER");
// Output always uses CRLF, and parseFile strips a trailing "\r", so files with either line ending
// read the same.
constexpr const char* kLineEnd = "\r\n";

// "\Software\Heldrun\Varnik-PDF\" -> "Software\Heldrun\Varnik-PDF"
QString normaliseKey(const QString& key) {
  // SkipEmptyParts drops leading, trailing and doubled backslashes, so "\A\\B\" becomes "A\B". An
  // empty or all-backslash key becomes the empty string, which stands for the root.
  QStringList parts = key.split(u'\\', Qt::SkipEmptyParts);
  return parts.join(u'\\');
}

// Registry names ignore case; this comparison is used for roots, key paths and value names alike.
bool sameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A key lies below another when its path continues the other's with "\".
bool isBelow(const QString& key, const QString& parent) {
  // Below the root (an empty parent), every non-empty key counts.
  if (parent.isEmpty()) return !key.isEmpty();
  // The key needs at least one character after the separator. For parent "Software" (8
  // characters), "Software\Tools" passes because key[8] is "\" and 14 > 9, while "SoftwareX"
  // fails.
  return key.size() > parent.size() + 1 && key[parent.size()] == u'\\' &&
         sameName(key.left(parent.size()), parent);
}

// ----- the file's model: raw lines are kept byte for byte, so a rewrite loses nothing ------

struct ValueLine {
  QByteArray raw;  // the line(s) as stored, continuation lines joined with "\r\n"
  // Set only when parseValue finds a name followed by "="; other lines are kept for rewriting but
  // ignored by every lookup.
  bool isValue = false;
  // Empty for the default value "@".
  QString name;
  // Other covers dword and other hex forms, and ReadString throws for it; deletion lines keep this
  // default.
  RegDataType type = RegDataType::Other;
  QString text;           // for the string types
  bool deletion = false;  // "Name"=- of an import file: no value
  bool hexData = false;   // hex:, hex(n): data, which may continue on further lines
};

// A key may appear in several sections, which are kept in file order.
struct Section {
  QByteArray header;  // "[HKEY_CURRENT_USER\...]"
  QString key;        // the path below the root, normalised; empty for other roots
  // True for HKEY_CURRENT_USER or HKCU in any case; sections under other roots are written back
  // but never searched.
  bool currentUser = false;
  QList<ValueLine> lines;
};

struct RegFile {
  QList<QByteArray> preamble;  // lines before the first section other than the header
  QList<Section> sections;
};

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
  // For a name, parseValue treats -1 as "not a value line"; for string data the missing quote is
  // ignored and the rest of the line is kept.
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

// Backslashes, line breaks and blanks are removed inside each comma-separated part, so
// continuation lines joined by parseFile read as one list. Parts that are not hex or are above
// 0xFF are skipped. Example: "41,00,\\\r\n  42,00" gives the bytes 41 00 42 00.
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

// Pairs are read little-endian; an odd final byte is dropped. The text is cut at the first zero
// unit, which removes the terminator of hex(1)/hex(2) data. Example: 41 00 42 00 00 00 gives "AB".
QString utf16FromBytes(const QByteArray& bytes) {
  QString text(bytes.size() / 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i)
    text[i] = QChar(char16_t(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8)));
  const qsizetype zero = text.indexOf(QChar(0));
  return zero >= 0 ? text.left(zero) : text;
}

// Only sets fields and never resets them. A line that is not name=data leaves isValue false.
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
    // end counts from after the opening quote. For "ab"= at pos 0, end is 3, so pos becomes 4, on
    // the "=".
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
  // Set for every hex form, including hex(1) and hex(2), so that parseFile joins their
  // continuation lines.
  line.hexData = data.startsWith(u"hex", Qt::CaseInsensitive);
  if (data.startsWith(u'"')) {
    qsizetype end = 0;
    line.text = unescapeString(data.mid(1), end);
    line.type = RegDataType::String;
  } else if (data.startsWith(u"hex(1):", Qt::CaseInsensitive)) {
    line.text = utf16FromBytes(hexBytes(data.mid(7)));
    line.type = RegDataType::String;
  } else if (data.startsWith(u"hex(2):", Qt::CaseInsensitive)) {
    line.text = utf16FromBytes(hexBytes(data.mid(7)));
    line.type = RegDataType::ExpandString;
  } else if (data.trimmed() == u"-") {
    line.deletion = true;
  } else {
    line.type = RegDataType::Other;
  }
}

RegFile parseFile(QByteArray contents) {
  if (contents.startsWith("\xFF\xFE")) {
    // regedit's own export is UTF-16: take it, the rewrite stores UTF-8.
    contents = utf16FromBytes(contents.mid(2) + QByteArray(2, '\0')).toUtf8();
  } else if (contents.startsWith("\xEF\xBB\xBF")) {
    // The UTF-8 byte-order mark is dropped so it does not end up in the first line.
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
    if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
      Section section;
      section.header = trimmed;
      // Example: "[HKEY_CURRENT_USER\Software\App]" gives the root HKEY_CURRENT_USER and the key
      // "Software\App", while "[HKCU]" alone gives the empty key, the root.
      const QString path = QString::fromUtf8(trimmed.mid(1, trimmed.size() - 2));
      const qsizetype cut = path.indexOf(u'\\');
      const QString root = cut < 0 ? path : path.left(cut);
      section.currentUser =
          sameName(root, kCurrentUserRoot) || sameName(root, QStringLiteral("HKCU"));
      section.key = normaliseKey(cut < 0 ? QString() : path.mid(cut + 1));
      file.sections.append(section);
      continue;
    }
    if (file.sections.isEmpty()) {
      // Only the first header line before the sections is dropped; blank preamble lines are
      // dropped too, and any other line is kept.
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
    // The joined text is parsed again so that name, type and text reflect all of the data. A fresh
    // ValueLine is used because parseValue does not clear fields left from the first line.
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

// Writes the header, the preamble, then each section after a blank line, all with CRLF. Value
// lines come from raw, so untouched lines are written as they were read.
QByteArray formatFile(const RegFile& file) {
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
  // An empty name is the default value, written as @.
  const QString left = name.isEmpty() ? QStringLiteral("@") : u'"' + escapeString(name) + u'"';
  // A line break or a zero cannot stand in a quoted text: such a string is stored as hex(1).
  if (text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0))) {
    QByteArray hex = (left + QStringLiteral("=hex(1):")).toUtf8();
    // The trailing zero unit ends the data, as utf16FromBytes expects. Example: "a\nb" becomes
    // hex(1):61,00,0a,00,62,00,00,00.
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
  // found is overwritten on each match, so the last line across all sections wins, and a final
  // deletion line hides earlier values.
  const ValueLine* found = nullptr;
  for (const Section& section : file.sections) {
    if (!section.currentUser || !sameName(section.key, key)) continue;
    for (const ValueLine& line : section.lines)
      if (line.isValue && sameName(line.name, name)) found = &line;
  }
  return found && !found->deletion ? found : nullptr;
}

bool keyExistsIn(const RegFile& file, const QString& key) {
  // The empty key is the root, which always exists.
  if (key.isEmpty()) return true;
  for (const Section& section : file.sections)
    if (section.currentUser && (sameName(section.key, key) || isBelow(section.key, key)))
      return true;
  return false;
}

// None of the callers in this file pass ok, so the result of readHostFile is parsed whether or not
// the read succeeded.
RegFile readRegistryFile(bool* ok = nullptr) {
  QByteArray contents;
  const bool read = readHostFile(registryFilePath(), contents);
  if (ok) *ok = read;
  return parseFile(contents);
}

// Returns the first path segment below the parent for each key, once per name ignoring case, in
// its first spelling and in key order. Example: for keys "A\B\C" and "A\b" and parent "A", the
// result is ["B"].
QStringList childNames(const QStringList& keys, const QString& parent) {
  QStringList names;
  QSet<QString> seen;
  for (const QString& key : keys) {
    if (!isBelow(key, parent)) continue;
    const QString rest = parent.isEmpty() ? key : key.mid(parent.size() + 1);
    const QString child = rest.section(u'\\', 0, 0);
    if (!seen.contains(child.toLower())) {
      seen.insert(child.toLower());
      names.append(child);
    }
  }
  return names;
}

// ----- HKEY_LOCAL_MACHINE: only the browser list --------------------------------------------

const QString kBrowserListKey = QStringLiteral("SOFTWARE\\Clients\\StartMenuInternet");

struct VirtualKey {
  QMap<QString, QString> values;  // lower-case name -> text
};

// Rebuilt from installedBrowsers on every call. Key paths are stored in lower case so lookups
// ignore case. Each browser's key gets its display name as the default value, and its command key
// gets the quoted program.
QMap<QString, VirtualKey> localMachineKeys() {
  QMap<QString, VirtualKey> keys;
  keys.insert(kBrowserListKey.toLower(), {});
  for (const InstalledBrowser& browser : installedBrowsers()) {
    const QString key = kBrowserListKey + u'\\' + browser.keyName;
    keys[key.toLower()].values.insert(QString(), browser.displayName);
    if (!browser.exec.isEmpty())
      keys[(key + QStringLiteral("\\shell\\open\\command")).toLower()].values.insert(
          QString(), u'"' + browser.exec + u'"');
  }
  return keys;
}

// The key paths in their own spelling (the map above holds them in lower case).
QStringList localMachineKeyNames() {
  // Must list the same keys as localMachineKeys, because KeyExists and GetKeyNames use this list
  // while the value methods use the map.
  QStringList names = {kBrowserListKey};
  for (const InstalledBrowser& browser : installedBrowsers()) {
    names.append(kBrowserListKey + u'\\' + browser.keyName);
    if (!browser.exec.isEmpty())
      names.append(kBrowserListKey + u'\\' + browser.keyName +
                   QStringLiteral("\\shell\\open\\command"));
  }
  return names;
}

bool localMachineKeyExists(const QString& key) {
  for (const QString& name : localMachineKeyNames())
    if (sameName(name, key) || isBelow(name, key)) return true;
  return key.isEmpty();
}

// Reads only the [Desktop Entry] group, and the first line for a key wins. Localised keys such as
// Name[de] are separate keys, so they do not replace Name. An unreadable file gives an empty map.
QMap<QString, QString> desktopEntryFields(const QString& path) {
  QMap<QString, QString> fields;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return fields;
  bool inEntry = false;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.startsWith(u'[')) {
      inEntry = line == u"[Desktop Entry]";
      continue;
    }
    if (!inEntry || line.startsWith(u'#')) continue;
    const qsizetype eq = line.indexOf(u'=');
    // Skips lines that have no "=" or that start with it.
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    if (!fields.contains(key)) fields.insert(key, line.mid(eq + 1).trimmed());
  }
  return fields;
}

// Example: "\"/opt/x y/b\" %U" gives /opt/x y/b, and "browser %u" gives browser. An unclosed quote
// gives everything after it.
QString firstExecWord(const QString& exec) {
  QString trimmed = exec.trimmed();
  if (trimmed.startsWith(u'"')) {
    const qsizetype end = trimmed.indexOf(u'"', 1);
    return end > 0 ? trimmed.mid(1, end - 1) : trimmed.mid(1);
  }
  return trimmed.section(u' ', 0, 0);
}

}  // namespace

// An environment variable holding a path overrides the default; otherwise the file lives under the
// XDG config directory, falling back to ~/.config.
QString registryFilePath() {
  const QString named = qEnvironmentVariable("VARNIK_REGISTRY");
  if (!named.isEmpty()) return named;
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = QDir::homePath() + "/.config";
  return config + "/Heldrun/Varnik-PDF/HKCU.reg";
}

// The user's data directory is scanned before the system ones, so a user desktop file hides a
// system file with the same id.
QList<InstalledBrowser> installedBrowsers() {
  QStringList dataDirs;
  QString home = qEnvironmentVariable("XDG_DATA_HOME");
  if (home.isEmpty()) home = QDir::homePath() + "/.local/share";
  dataDirs.append(home);
  QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
  if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
  dataDirs += dirs.split(u':', Qt::SkipEmptyParts);

  QList<InstalledBrowser> result;
  QSet<QString> seenIds;
  for (const QString& dataDir : dataDirs) {
    const QString applications = dataDir + "/applications";
    QStringList files;
    QDirIterator it(applications, {QStringLiteral("*.desktop")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(it.next());
    // Sorting keeps the order of browsers the same from one run to the next, whatever order the
    // directory listing returns.
    files.sort();
    for (const QString& path : files) {
      // The desktop-file id: the path below applications/ with "/" as "-".
      QString id = path.mid(applications.size() + 1);
      id.chop(int(qstrlen(".desktop")));
      id.replace(u'/', u'-');
      if (seenIds.contains(id)) continue;
      seenIds.insert(id);
      const QMap<QString, QString> fields = desktopEntryFields(path);
      if (fields.value("Hidden") == u"true" || fields.value("NoDisplay") == u"true") continue;
      // A missing Type or an empty "Type=" counts as Application; any other type is skipped.
      if (!fields.value("Type", "Application").isEmpty() &&
          fields.value("Type", "Application") != u"Application")
        continue;
      const QStringList categories = fields.value("Categories").split(u';', Qt::SkipEmptyParts);
      if (!categories.contains(u"WebBrowser")) continue;
      const QString name = fields.value("Name");
      if (name.isEmpty()) continue;
      result.append(InstalledBrowser{id, name, firstExecWord(fields.value("Exec"))});
    }
  }
  return result;
}

// ---------------------------------------------------------------------------------------------

TRegistry::TRegistry(RegRoot root) : root_(root) {}
TRegistry::~TRegistry() {
  CloseKey();
}

// Any open key is closed first, so a failed open leaves no key open. Local-machine keys are always
// read-only, and canCreate is ignored for them.
bool TRegistry::OpenKey(const QString& key, bool canCreate) {
  CloseKey();
  const QString path = normaliseKey(key);
  if (root_ == RegRoot::LocalMachine) {
    if (!localMachineKeyExists(path)) return false;
    currentKey_ = path;
    readOnly_ = true;
    return true;
  }
  // The file is checked once without the lock, then again inside the locked rewrite, which returns
  // std::nullopt if the key has appeared since.
  if (!keyExistsIn(readRegistryFile(), path)) {
    if (!canCreate) return false;
    const bool created = rewriteFileLocked(
        registryFilePath(), [&](const QByteArray& old) -> std::optional<QByteArray> {
          RegFile file = parseFile(old);
          if (keyExistsIn(file, path)) return std::nullopt;
          Section section;
          section.header = ('[' + kCurrentUserRoot + u'\\' + path + ']').toUtf8();
          section.key = path;
          section.currentUser = true;
          file.sections.append(section);
          return formatFile(file);
        });
    // A failed rewrite means the key stays unopened.
    if (!created) return false;
  }
  currentKey_ = path;
  readOnly_ = false;
  return true;
}

// Opens without creating, then blocks WriteString.
bool TRegistry::OpenKeyReadOnly(const QString& key) {
  if (!OpenKey(key, false)) return false;
  readOnly_ = true;
  return true;
}

void TRegistry::CloseKey() {
  currentKey_.reset();
  readOnly_ = false;
}

// Example: with "Software" open, "App" checks "Software\App" and "\App" checks "App". When no key
// or the root is open, the name is used as it is.
bool TRegistry::KeyExists(const QString& key) {
  // A relative name is taken below the open key, an absolute one ("\...") from the root.
  QString path = normaliseKey(key);
  if (currentKey_ && !key.startsWith(u'\\') && !currentKey_->isEmpty())
    path = *currentKey_ + (path.isEmpty() ? QString() : u'\\' + path);
  if (root_ == RegRoot::LocalMachine) return localMachineKeyExists(path);
  return keyExistsIn(readRegistryFile(), path);
}

// Returns nullopt when no key is open or the value is missing or deleted; every local-machine
// value reports String.
std::optional<RegDataType> TRegistry::GetDataType(const QString& name) {
  if (!currentKey_) return std::nullopt;
  if (root_ == RegRoot::LocalMachine) {
    const QMap<QString, VirtualKey> keys = localMachineKeys();
    const auto key = keys.find(currentKey_->toLower());
    if (key == keys.end() || !key->values.contains(name.toLower())) return std::nullopt;
    return RegDataType::String;
  }
  const RegFile file = readRegistryFile();
  const ValueLine* line = findValue(file, *currentKey_, name);
  if (!line) return std::nullopt;
  return line->type;
}

bool TRegistry::ValueExists(const QString& name) {
  return GetDataType(name).has_value();
}

// Returns an empty string when no key is open or the value is missing, and throws VclError for
// non-string data.
QString TRegistry::ReadString(const QString& name) {
  if (!currentKey_) return {};
  if (root_ == RegRoot::LocalMachine) {
    const QMap<QString, VirtualKey> keys = localMachineKeys();
    const auto key = keys.find(currentKey_->toLower());
    return key == keys.end() ? QString() : key->values.value(name.toLower());
  }
  const RegFile file = readRegistryFile();
  const ValueLine* line = findValue(file, *currentKey_, name);
  if (!line) return {};
  if (line->type == RegDataType::Other)
    throw VclError(QStringLiteral("Ungültiger Datentyp für '%1'").arg(name));
  return line->text;
}

void TRegistry::WriteString(const QString& name, const QString& text) {
  const QString failure = QStringLiteral("Konnte Daten für '%1' nicht setzen").arg(name);
  // Only an open, writable current-user key can be written; the same error is thrown if the
  // rewrite fails.
  if (!currentKey_ || readOnly_ || root_ != RegRoot::CurrentUser) throw VclError(failure);
  const QString key = *currentKey_;
  const bool written = rewriteFileLocked(
      registryFilePath(), [&](const QByteArray& old) -> std::optional<QByteArray> {
        RegFile file = parseFile(old);
        // The last line of the value is replaced (it is the one readers see); its name keeps the
        // spelling it was first written with, as the registry keeps it.
        ValueLine* target = nullptr;
        Section* lastSection = nullptr;
        // All sections of the key are walked so that target is the same last line that findValue
        // reads; new values go into the key's last section.
        for (Section& section : file.sections) {
          if (!section.currentUser || !sameName(section.key, key)) continue;
          lastSection = &section;
          for (ValueLine& line : section.lines)
            if (line.isValue && sameName(line.name, name)) target = &line;
        }
        if (target) {
          const QByteArray raw = formatStringValue(target->name, text);
          // The same bytes mean nothing to write, so the file is left as it is.
          if (raw == target->raw) return std::nullopt;
          target->raw = raw;
        } else {
          // The key may have no section of its own, for example when it exists only through a
          // deeper key, so a section is appended for it.
          if (!lastSection) {
            Section section;
            section.header = ('[' + kCurrentUserRoot + u'\\' + key + ']').toUtf8();
            section.key = key;
            section.currentUser = true;
            file.sections.append(section);
            // The pointer is taken from the list, because the appended section is a copy of the
            // local one.
            lastSection = &file.sections.last();
          }
          ValueLine line;
          line.raw = formatStringValue(name, text);
          line.isValue = true;
          line.name = name;
          lastSection->lines.append(line);
        }
        return formatFile(file);
      });
  if (!written) throw VclError(failure);
}

// Lists the direct subkeys of the open key, with duplicate names merged as childNames does.
QStringList TRegistry::GetKeyNames() {
  if (!currentKey_) return {};
  QStringList keys;
  if (root_ == RegRoot::LocalMachine) {
    keys = localMachineKeyNames();
  } else {
    for (const Section& section : readRegistryFile().sections)
      if (section.currentUser) keys.append(section.key);
  }
  return childNames(keys, *currentKey_);
}

// Names come in file order, once each ignoring case, with the first spelling kept and deletion
// lines skipped. Local-machine names are lower-case, and the default value appears as the empty
// string.
QStringList TRegistry::GetValueNames() {
  if (!currentKey_) return {};
  QStringList names;
  if (root_ == RegRoot::LocalMachine) {
    const QMap<QString, VirtualKey> keys = localMachineKeys();
    const auto key = keys.find(currentKey_->toLower());
    if (key != keys.end()) names = key->values.keys();
    return names;
  }
  QSet<QString> seen;
  for (const Section& section : readRegistryFile().sections) {
    if (!section.currentUser || !sameName(section.key, *currentKey_)) continue;
    for (const ValueLine& line : section.lines) {
      if (!line.isValue || line.deletion || seen.contains(line.name.toLower())) continue;
      seen.insert(line.name.toLower());
      names.append(line.name);
    }
  }
  return names;
}

}  // namespace platform
