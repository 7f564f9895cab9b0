#pragma once
// The HTML result pages of a database search: one page of at most 25 entries, written as
// "QX_Ergebnis.htm", "QX_Ergebnis2.htm", ... into the temp folder, the first one opened in the
// browser. The main window's SchreibHTMLDocNeu calls this with the page the search handed over.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

// 1-based position where the last occurrence of sub in s begins; 0 when there is none or
// either text is empty.
qsizetype LastPosWide(QStringView sub, QStringView s);
// 1-based position of the first occurrence of sub in s beginning at or after start; 0 when
// start is below 1 or beyond s, sub is empty or there is no such occurrence.
qsizetype PosExWide(QStringView sub, QStringView s, qsizetype start);
// Whether the characters of s from the 1-based position p on equal sub over its whole length
// (false for an empty sub).
bool WideStartsWithAt(QStringView sub, QStringView s, qsizetype p);

namespace resultpages {

// Ampersand, less-than, greater-than and double quote as character references.
QString htmlText(QStringView text);

// The line naming the two search options, and the rule line below the count (half as many
// underscores as the setting line has characters).
QString settingLine(bool caseSensitive, bool wholeWords);
QString ruleLine(bool caseSensitive, bool wholeWords);

// The count line: no entries ("NICHT gefunden"), one file, or hitCount files so far / in all.
QString hitCountLine(const QString& searchText, int hitCount, bool hasEntries,
                     bool morePagesFollow);

// How a Windows path becomes the address of a link: the host file's address where the drive
// map knows the letter ("file://" + host path), else "file:///" + the path with "/" for "\".
// The link target is that address through encodeLinkTarget (engine/LinkTarget.h), so that the
// browser reaches the file whatever its name holds; the text the page shows stays as it is.
struct LinkAddress {
  QString text;    // what the page shows
  QString target;  // what the link opens
};
using HostPathOf = std::function<QString(const QString& windowsPath)>;
LinkAddress linkAddress(const QString& windowsPath, const HostPathOf& hostPathOf,
                        bool keepBackslashes = false);

// The entry line of one SearchResultEntry ("path##text##context"), or the line itself as text
// when it is no entry (4 characters or fewer, no "##text##", an empty path or context).
QString entryLine(const QString& line, const HostPathOf& hostPathOf);

// The NextPageLink line of page resultPageNumber (to page 2 from page 1, else to n + 1).
QString nextPageLink(const QString& baseFolder, int resultPageNumber, const HostPathOf& hostPathOf);

// The last occurrence of the trimmed search text in the context of a page line put in bold
// (letter case ignored unless caseSensitive); never in the link, the markup or inside a
// character reference. Lines that are no entry are searched whole.
QString markSearchText(const QString& pageLine, const QString& searchText, bool caseSensitive);

// What the page writer asks of the main window.
struct ResultPageHost {
  virtual ~ResultPageHost() = default;
  // Lets the application process pending messages, then tells whether SearchCancelled is set.
  virtual bool searchCancelled() = 0;
  // The page is written, or there is none to write because the search text named a file (not
  // after a cancel): the wait for it is over.
  virtual void pageDone() = 0;
  // Writes the page as standard UTF-8 (WriteStandardUtf8).
  virtual void writePage(const QString& text, const QString& fileName);
  // StarteInternetBrowser.
  virtual void startBrowser(const QString& target) = 0;
};

struct ResultPageInput {
  QStringList entries;                // the lines of TntRichEdit1: the decoded entries of this page
  QString searchText;                 // TntEdit2 as it is (not trimmed)
  int hitCount = 0;                   // entries on this page and all pages before it
  bool caseSensitive = false;         // GrossKleinBeachten
  bool wholeWords = false;            // NurGanzeWoerterCheckBox
  int resultPageNumber = 1;           // ResultPageNumber: the page's number, from 1
  bool morePagesFollow = false;       // MorePagesFollow
  bool searchTextFileOpened = false;  // SearchTextFileOpened
  QString databaseName;               // CurrentDatabaseName
  QString baseFolder;                 // BaseFolder, ending in "\"
  HostPathOf hostPathOf;              // the drive map's host path (empty result: not mapped)
};

// Writes one page and, for page 1, opens it. Returns the page's lines (the Memo's content);
// empty when nothing was written (a cancelled search, a search text that named a file, or a
// page number below 1).
QStringList writeResultPage(const ResultPageInput& input, ResultPageHost& host);

}  // namespace resultpages
