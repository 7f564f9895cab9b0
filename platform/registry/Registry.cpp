/*
 * Backs a registry object with two roots. The current user's keys and values live in a registry
 * file of sections, read and parsed afresh on each call and changed only through
 * rewriteFileLocked, which hands the old contents to a callback that returns new text or nullopt.
 * The local machine root is read-only and built on demand from the installed browsers. OpenKey
 * sets currentKey_ and readOnly_, which every value call needs; with no open key, reads give
 * nothing and WriteString throws.
 */
#include "platform/registry/Registry.h"

#include <QDir>
#include <QMap>
#include <QSet>

#include "platform/classlib/ClassLib.h"
#include "platform/files/WinFiles.h"
#include "platform/registry/InstalledBrowsers.h"
#include "platform/registry/RegistryFile.h"

namespace platform {

using namespace regfile;

namespace {

// A file that cannot be read is parsed as empty contents, so it reads as a registry with no keys;
// ok reports the read to callers that need to tell.
RegFile readRegistryFile(bool* ok = nullptr) {
  QByteArray contents;
  const bool read = readHostFile(registryFilePath(), contents);
  if (ok) *ok = read;
  return parseFile(contents);
}

// ----- HKEY_LOCAL_MACHINE: only the browser list --------------------------------------------

const QString kBrowserListKey = QStringLiteral("SOFTWARE\\Clients\\StartMenuInternet");

struct VirtualKey {
  QMap<QString, QString> values;  // lower-case name -> text
};

// Maps a lower-case key path to its values. Each browser key holds its display name as the default
// value (empty name), and its shell\open\command key holds the quoted program, only when the entry
// names one.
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
  QStringList names = {kBrowserListKey};
  for (const InstalledBrowser& browser : installedBrowsers()) {
    names.append(kBrowserListKey + u'\\' + browser.keyName);
    if (!browser.exec.isEmpty())
      names.append(kBrowserListKey + u'\\' + browser.keyName +
                   QStringLiteral("\\shell\\open\\command"));
  }
  return names;
}

// A key exists when it names a listed path or relates to one by isBelow; the empty path, the root,
// always exists.
bool localMachineKeyExists(const QString& key) {
  for (const QString& name : localMachineKeyNames())
    if (sameName(name, key) || isBelow(name, key)) return true;
  return key.isEmpty();
}

}  // namespace

// An environment variable may name the file outright; otherwise it lies under $XDG_CONFIG_HOME, or
// ~/.config when that is unset.
QString registryFilePath() {
  const QString named = qEnvironmentVariable("VARNIK_REGISTRY");
  if (!named.isEmpty()) return named;
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = QDir::homePath() + "/.config";
  return config + "/Heldrun/Varnik-PDF/HKCU.reg";
}

// ---------------------------------------------------------------------------------------------

TRegistry::TRegistry(RegRoot root) : root_(root) {}
TRegistry::~TRegistry() {
  CloseKey();
}

// Closing first means a failed open leaves no key open.
bool TRegistry::OpenKey(const QString& key, bool canCreate) {
  CloseKey();
  const QString path = normaliseKey(key);
  if (root_ == RegRoot::LocalMachine) {
    // Local machine keys open only when listed, and always read-only whatever canCreate says.
    if (!localMachineKeyExists(path)) return false;
    currentKey_ = path;
    readOnly_ = true;
    return true;
  }
  if (!keyExistsIn(readRegistryFile(), path)) {
    if (!canCreate) return false;
    // The check is repeated on the contents read under the file lock, so a key another writer
    // added meanwhile is not added twice; nullopt leaves the file as it is.
    const bool created = rewriteFileLocked(registryFilePath(),
                                           [&](const QByteArray& old) -> std::optional<QByteArray> {
                                             RegFile file = parseFile(old);
                                             if (keyExistsIn(file, path)) return std::nullopt;
                                             appendKeySection(file, path);
                                             return formatFile(file);
                                           });
    if (!created) return false;
  }
  currentKey_ = path;
  readOnly_ = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key) {
  // readOnly_ is set after opening, so WriteString then throws even on a current user key.
  if (!OpenKey(key, false)) return false;
  readOnly_ = true;
  return true;
}

void TRegistry::CloseKey() {
  currentKey_.reset();
  readOnly_ = false;
}

bool TRegistry::KeyExists(const QString& key) {
  // A relative name is taken below the open key, an absolute one ("\...") from the root.
  QString path = normaliseKey(key);
  // For example with Software\A open, B is looked up as Software\A\B; with no key or the root
  // open, the name is used as normalised.
  if (currentKey_ && !key.startsWith(u'\\') && !currentKey_->isEmpty())
    path = *currentKey_ + (path.isEmpty() ? QString() : u'\\' + path);
  if (root_ == RegRoot::LocalMachine) return localMachineKeyExists(path);
  return keyExistsIn(readRegistryFile(), path);
}

std::optional<RegDataType> TRegistry::GetDataType(const QString& name) {
  if (!currentKey_) return std::nullopt;
  if (root_ == RegRoot::LocalMachine) {
    const QMap<QString, VirtualKey> keys = localMachineKeys();
    const auto key = keys.find(currentKey_->toLower());
    if (key == keys.end() || !key->values.contains(name.toLower())) return std::nullopt;
    // Every local machine value is a string.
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
  // A value of a type other than string throws here; a missing value gives an empty string.
  if (line->type == RegDataType::Other)
    throw VclError(QStringLiteral("Ungültiger Datentyp für '%1'").arg(name));
  return line->text;
}

void TRegistry::WriteString(const QString& name, const QString& text) {
  const QString failure = QStringLiteral("Konnte Daten für '%1' nicht setzen").arg(name);
  // Only an open, writable current user key may be written.
  if (!currentKey_ || readOnly_ || root_ != RegRoot::CurrentUser) throw VclError(failure);
  const QString key = *currentKey_;
  const bool written = rewriteFileLocked(
      registryFilePath(), [&](const QByteArray& old) -> std::optional<QByteArray> {
        RegFile file = parseFile(old);
        // The value's lines in the key, in file order: hand edits or repeated sections may
        // hold it more than once, and in any type.
        QList<std::pair<qsizetype, qsizetype>> found;  // section, line
        // lastSection is where a new value goes: the key's last section in the file.
        Section* lastSection = nullptr;
        for (qsizetype s = 0; s < file.sections.size(); ++s) {
          Section& section = file.sections[s];
          if (!section.currentUser || !sameName(section.key, key)) continue;
          lastSection = &section;
          for (qsizetype l = 0; l < section.lines.size(); ++l)
            if (section.lines[l].isValue && sameName(section.lines[l].name, name))
              found.append({s, l});
        }
        if (!found.isEmpty()) {
          // The last line (the one readers see) takes the text, whatever its type was; the
          // others go, so the key holds the value once. The name keeps the spelling it was
          // first written with, as the registry keeps it.
          const QString spelling =
              file.sections[found.first().first].lines[found.first().second].name;
          ValueLine& target = file.sections[found.last().first].lines[found.last().second];
          const QByteArray raw = formatStringValue(spelling, text);
          // Returning nullopt when the single line already holds the same text leaves the file
          // unrewritten.
          if (found.size() == 1 && raw == target.raw) return std::nullopt;
          target.raw = raw;
          // Removed from the back, so lines found earlier in a section keep their indices while
          // later ones go.
          for (qsizetype i = found.size() - 2; i >= 0; --i)
            file.sections[found[i].first].lines.removeAt(found[i].second);
        } else {
          // A key with no section of its own gets one appended at the end.
          if (!lastSection) lastSection = &appendKeySection(file, key);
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

QStringList TRegistry::GetKeyNames() {
  if (!currentKey_) return {};
  QStringList keys;
  if (root_ == RegRoot::LocalMachine) {
    // The local machine list uses paths in their own spelling, not the lower-case map, so returned
    // names keep their case.
    keys = localMachineKeyNames();
  } else {
    for (const Section& section : readRegistryFile().sections)
      if (section.currentUser) keys.append(section.key);
  }
  return childNames(keys, *currentKey_);
}

QStringList TRegistry::GetValueNames() {
  if (!currentKey_) return {};
  QStringList names;
  if (root_ == RegRoot::LocalMachine) {
    const QMap<QString, VirtualKey> keys = localMachineKeys();
    const auto key = keys.find(currentKey_->toLower());
    // Names here come from the lower-case map, so they are lower case; the default value appears
    // as an empty name.
    if (key != keys.end()) names = key->values.keys();
    return names;
  }
  QSet<QString> seen;
  for (const Section& section : readRegistryFile().sections) {
    if (!section.currentUser || !sameName(section.key, *currentKey_)) continue;
    for (const ValueLine& line : section.lines) {
      // Each name is listed once, compared without regard to case and kept in the spelling first
      // met; deletion lines are not listed.
      if (!line.isValue || line.deletion || seen.contains(line.name.toLower())) continue;
      seen.insert(line.name.toLower());
      names.append(line.name);
    }
  }
  return names;
}

}  // namespace platform
