#pragma once
// The web address file "Adressen_Webseiten.txt" of the internet search: topics in "Liste" of
// "Themen1" and "Themen2", one section per topic whose "Liste" holds its addresses. The user
// edits the file; the program only reads it.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace webaddresses {

// Topics separated by commas; every piece trimmed of the codes 0 to 32 that is not empty is
// one entry, converted from the ANSI code page.
QStringList splitTopicList(QByteArrayView list);
// Addresses: the same, except that each comma is removed together with the character after it
// (the file writes ", " between addresses).
QStringList splitAddressList(QByteArrayView list);

// "Liste" of "Themen1" followed by that of "Themen2", without separator, split as topics.
QStringList readTopics(const QByteArray& iniPath);
// "Liste" of the topic's section split as addresses; no topic (empty text) gives none.
QStringList readAddresses(const QByteArray& iniPath, const QString& topic);

// A stored index ("Themen-Webseite", "Ausgewaehlte_Webseite") as decimal text: whenEmpty for
// an empty text, and also for a text that is no decimal number.
int storedIndex(const QString& text, int whenEmpty);

// An address ending in "/" or "=" (its last character in the ANSI code page) searches by
// itself: the search text is appended.
bool isSearchingAddress(const QString& address);
// The address with the search text appended exactly as given when it searches, else alone.
QString addressToOpen(const QString& address, const QString& searchText);

// The address list's hint for a searching and for a plain address.
QString addressHint(bool searching);

}  // namespace webaddresses
