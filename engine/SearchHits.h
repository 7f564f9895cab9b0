#pragma once
// The pure rules of one database-search hit: the snippet around the hit (grown from the hit's
// line and its neighbours, cut around the term), the path rule for documents that have moved,
// and the SearchResultEntry ("path##text##snippet<br>", Utf8ByteText throughout).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace searchhits {

// The line the viewer selects around an offset (SelectLineAt for a line, then the selection):
// bytes for the 8-bit document kinds, UTF-16 for the UTF-16 kind.
using ByteLineAt = std::function<QByteArray(int64_t offset)>;
using WideLineAt = std::function<QString(int64_t offset)>;

// 1-based position of the first occurrence of term in text, 0 when there is none or the term
// is empty; without caseSensitive both sides are compared lower-cased (bytes by the ANSI
// table, UTF-16 by the Unicode mapping), which keeps the positions.
qsizetype snippetTermPosition(const QByteArray& text, const QByteArray& term, bool caseSensitive);
qsizetype snippetTermPosition(const QString& text, const QString& term, bool caseSensitive);

// Steps shared by the kinds, on a snippet already taken from the hit's line:
// growth by the following lines while it is shorter than 150, then 250 units;
QByteArray growSnippet(QByteArray snippet, int64_t foundStart, const ByteLineAt& lineAt);
QString growSnippet(QString snippet, int64_t foundStart, const WideLineAt& lineAt);
// 39 units before a term beyond position 100, at most 349 units when the term stands early
// enough (the 350-cut counts the term's units: bytes, or UTF-16 characters);
QByteArray cutAroundTerm(QByteArray snippet, const QByteArray& term, bool caseSensitive);
QString cutAroundTerm(QString snippet, const QString& term, bool caseSensitive);
// a snippet of more than 800 units kept from 150 units before the exactly found term, at most
// 400 units.
QByteArray cutLongSnippet(QByteArray snippet, const QByteArray& term);
QString cutLongSnippet(QString snippet, const QString& term);

// A byte cut may fall inside a UTF-8 sequence: continuation bytes at the start and a sequence
// that the end cuts off are dropped, so the decoder never reads into the "<br>" that follows;
// likewise the half of a surrogate pair (two three-byte groups) that a cut separated.
QByteArray dropCutUtf8Sequences(QByteArray snippet);
// Likewise for a surrogate pair that a cut split in UTF-16.
QString dropCutSurrogates(QString snippet);

// The whole snippet of a hit, in Utf8ByteText form, for each kind (the line is the viewer's
// selection around the hit; lineAt gives the further lines).
QString snippetAnsi(const QByteArray& line, const QByteArray& term, bool caseSensitive,
                    int64_t foundStart, const ByteLineAt& lineAt);
QString snippetUtf8(const QByteArray& line, const QByteArray& term, bool caseSensitive,
                    int64_t foundStart, const ByteLineAt& lineAt);
QString snippetUnicode(const QString& line, const QString& term, bool caseSensitive,
                       int64_t foundStart, const WideLineAt& lineAt);

// FindAnsi's path: in UTF-8 form (Utf8ByteText) when it holds one of "äÄöÖüÜß".
QString ansiPathInUtf8Form(const QString& path);

// The path rule on a Utf8ByteText path: the path when its file exists, else the path on the
// fallback drive, else the path under the base folder (Utf8ByteText too), else
// "Existiert nicht! " and the fallback-drive form. fileExists gets the decoded Windows path.
using FileExistsTest = std::function<bool(const QString& windowsPath)>;
QString applyPathRule(const QString& path, const QString& fallbackDriveLetter,
                      const QString& baseFolderUtf8ByteText, const FileExistsTest& fileExists);

// path + "##text##" + the snippet and "<br>", with the units up to 32 removed at both ends of
// the snippet part.
QString resultEntry(const QString& path, const QString& snippet);

// The term forms of the find steps, from the untrimmed search text: UTF-8 bytes, and for the
// ANSI kind the ANSI bytes when those hold one of "äÄöÖüÜß".
QByteArray utf8SearchTermBytes(const QString& searchText);
QByteArray ansiSearchTermBytes(const QString& searchText);

// The hand-over of a run's entries in pages of 25: writePage gets each page's entries, its
// HitCount (entries on this page and all before it), its number (from 1) and whether another
// page follows it.
using PageWriter = std::function<void(const QStringList& pageEntries, int hitCount, int pageNumber,
                                      bool morePagesFollow)>;
void handOverInPages(const QStringList& entries, const PageWriter& writePage);

}  // namespace searchhits
