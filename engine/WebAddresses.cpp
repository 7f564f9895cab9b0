/*
 * Reads web-search topics and their address lists from an INI file through the ANSI profile
 * functions, and splits each comma-separated list into trimmed, non-empty entries. It also decides
 * how an address is opened: an address ending in '/' or '=' gets the search text appended, and
 * addressHint returns the matching hint for the user.
 */
#include "engine/WebAddresses.h"

#include "platform/registry/IniFile.h"
#include "platform/text/CodePage.h"

namespace webaddresses {
namespace {

// Bytes 0-32 (control characters and the blank) are cut from both ends, so a piece of only such
// bytes yields an empty view.
QByteArrayView trimmedControls(QByteArrayView piece) {
  qsizetype begin = 0, end = piece.size();
  while (begin < end && static_cast<unsigned char>(piece[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(piece[end - 1]) <= 32) --end;
  return piece.sliced(begin, end - begin);
}

QStringList splitList(QByteArrayView list, qsizetype separatorLength) {
  QStringList entries;
  const auto add = [&entries](QByteArrayView piece) {
    const QByteArrayView entry = trimmedControls(piece);
    // Empty entries, such as the one between ",,", are dropped.
    if (!entry.isEmpty()) entries.append(platform::ansiToWide(entry));
  };
  while (true) {
    const qsizetype comma = list.indexOf(',');
    if (comma < 0) break;
    add(list.first(comma));
    // An address list skips one more character after each comma, so "a, b" gives "a" and "b"; min
    // keeps the slice inside the list when the comma ends it.
    list = list.sliced(std::min(comma + separatorLength, list.size()));
  }
  add(list);
  return entries;
}

const QByteArray kListKey = "Liste";

}  // namespace

QStringList splitTopicList(QByteArrayView list) {
  return splitList(list, 1);
}

QStringList splitAddressList(QByteArrayView list) {
  return splitList(list, 2);
}

QStringList readTopics(const QByteArray& iniPath) {
  // The two sections' lists are joined as raw bytes before splitting, with no comma added between
  // them.
  return splitTopicList(platform::GetPrivateProfileStringA("Themen1", kListKey, "", iniPath) +
                        platform::GetPrivateProfileStringA("Themen2", kListKey, "", iniPath));
}

QStringList readAddresses(const QByteArray& iniPath, const QString& topic) {
  if (topic.isEmpty()) return {};
  return splitAddressList(
      platform::GetPrivateProfileStringA(platform::wideToAnsi(topic), kListKey, "", iniPath));
}

// Any text that is not a decimal integer after trimming gives whenEmpty, not only empty text: " 3
// " gives 3, "x" gives whenEmpty.
int storedIndex(const QString& text, int whenEmpty) {
  bool ok = false;
  const int index = text.trimmed().toInt(&ok, 10);
  return ok ? index : whenEmpty;
}

bool isSearchingAddress(const QString& address) {
  const QByteArray ansi = platform::wideToAnsi(address);
  // Only the last byte of the ANSI form is checked.
  return !ansi.isEmpty() && (ansi.back() == '/' || ansi.back() == '=');
}

QString addressToOpen(const QString& address, const QString& searchText) {
  return isSearchingAddress(address) ? address + searchText : address;
}

QString addressHint(bool searching) {
  return searching ? QStringLiteral(
                         "Grünes Symbol: [>] Webseite sucht selbständig nach dem "
                         "Suchtext.")
                   : QStringLiteral(
                         "Weißes Symbol: [+] Sie müssen den Suchtext auf der Webseite"
                         "\r\nmit Hilfe der Zwischenablage einfügen bzw. eintippen.");
}

}  // namespace webaddresses
