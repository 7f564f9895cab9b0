#pragma once
// The registry file in the registry-export format: its model, read and written back so that
// a rewrite loses nothing, and the rules of key paths and value names.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/registry/RegistryTypes.h"

namespace platform::regfile {

// "\Software\Heldrun\Varnik-PDF\" -> "Software\Heldrun\Varnik-PDF"
QString normaliseKey(const QString& key);
// Key and value names compare without regard to case.
bool sameName(const QString& a, const QString& b);
// A key lies below another when its path continues the other's with "\".
bool isBelow(const QString& key, const QString& parent);
// The direct subkeys of parent among keys, each once, in the spelling first met.
QStringList childNames(const QStringList& keys, const QString& parent);

// ----- the file's model: raw lines are kept byte for byte, so a rewrite loses nothing ------

struct ValueLine {
  QByteArray raw;  // the line(s) as stored, continuation lines joined with "\r\n"
  bool isValue = false;
  QString name;
  RegDataType type = RegDataType::Other;
  QString text;           // for the string types
  bool deletion = false;  // "Name"=- of an import file: no value
  bool hexData = false;   // hex:, hex(n): data, which may continue on further lines
};

struct Section {
  QByteArray header;  // "[HKEY_CURRENT_USER\...]"
  QString key;        // the path below the root, normalised; empty for other roots
  bool currentUser = false;
  QList<ValueLine> lines;
};

struct RegFile {
  QList<QByteArray> preamble;  // lines before the first section other than the header
  QList<Section> sections;
};

// Reads the file's bytes (UTF-8 with or without mark, or the UTF-16 of an export).
RegFile parseFile(QByteArray contents);
// The file's bytes, UTF-8, lines ending in "\r\n".
QByteArray formatFile(const RegFile& file);
// The line of a string value; a text that cannot stand in quotes is stored as hex(1).
QByteArray formatStringValue(const QString& name, const QString& text);
// The value of a key, from the last section of that key that names it (import files may
// repeat a section; the later line wins, as an import would leave it).
const ValueLine* findValue(const RegFile& file, const QString& key, const QString& name);
bool keyExistsIn(const RegFile& file, const QString& key);
// A new, empty section of HKEY_CURRENT_USER for the key at the end of the file.
Section& appendKeySection(RegFile& file, const QString& key);

}  // namespace platform::regfile
