/*
 * Builds the HTML result pages of a search and writes them through a ResultPageHost.
 * writeResultPage trims the entry lines and makes each one a link plus context with entryLine,
 * bolds the search text with markSearchText and adds a next-page link. It frames all this with the
 * setting, count and rule lines and has the host write it. markSearchText relies on the exact
 * markup that entryLine writes, found through the shared constants.
 */
#include "engine/ResultPages.h"

#include "common/WriteToStream.h"
#include "engine/DatabaseFiles.h"
#include "engine/LinkTarget.h"
#include "platform/text/CodePage.h"

namespace {

const QString kEntrySeparator = QStringLiteral("##text##");
const QString kLinkEnd = QStringLiteral("</a>");
// entryLine writes this right after the link's text, and markSearchText looks for it after the
// first "</a>" to find where the context starts, so the two must stay the same.
const QString kContextStart = QStringLiteral("</a><br><font color=\"#000080\">");
const QString kContextEnd = QStringLiteral("<br>");
const QString kEntryLineEnd = QStringLiteral("<br><br>");

// Only an ASCII letter, a colon and a backslash count: "C:\docs" does, while "\\server\share" and
// "é:\x" do not, so only paths like the first reach the drive map.
bool isDrivePath(const QString& path) {
  return path.size() >= 3 && path[0].isLetter() && path[0].unicode() < 128 && path[1] == u':' &&
         path[2] == u'\\';
}

// Whether [from, to) of an escaped text begins or ends inside one of its character references.
bool splitsReference(QStringView text, qsizetype from, qsizetype to) {
  // A position is inside when the last "&" before it has its first ";" at or after the position,
  // at most 6 units on. In "a&amp;b", position 3 is inside and position 6 is not.
  auto inside = [&](qsizetype position) {
    if (position <= 0 || position >= text.size()) return false;
    const qsizetype amp = text.lastIndexOf(u'&', position - 1);
    if (amp < 0) return false;
    const qsizetype semicolon = text.indexOf(u';', amp);
    return semicolon >= position && semicolon - amp <= 6;
  };
  return inside(from) || inside(to);
}

}  // namespace

// lastIndexOf gives -1 when there is no match, and the + 1 turns that into 0.
qsizetype LastPosWide(QStringView sub, QStringView s) {
  if (sub.isEmpty() || s.isEmpty()) return 0;
  return s.lastIndexOf(sub) + 1;
}

qsizetype PosExWide(QStringView sub, QStringView s, qsizetype start) {
  if (start < 1 || start > s.size() || sub.isEmpty()) return 0;
  return s.indexOf(sub, start - 1) + 1;
}

bool WideStartsWithAt(QStringView sub, QStringView s, qsizetype p) {
  if (sub.isEmpty() || p < 1 || p - 1 + sub.size() > s.size()) return false;
  return s.sliced(p - 1, sub.size()) == sub;
}

namespace resultpages {

QString htmlText(QStringView text) {
  QString out;
  out.reserve(text.size() + 16);
  // The runs between the characters that need a reference are copied whole.
  qsizetype runStart = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    QStringView reference;
    switch (text[i].unicode()) {
      case u'&':
        reference = u"&amp;";
        break;
      case u'<':
        reference = u"&lt;";
        break;
      case u'>':
        reference = u"&gt;";
        break;
      case u'"':
        reference = u"&quot;";
        break;
      default:
        continue;
    }
    // For "a<b", the run "a" goes out, then "&lt;", and runStart moves past the "<"; the final "b"
    // is added after the loop.
    out += text.sliced(runStart, i - runStart);
    out += reference;
    runStart = i + 1;
  }
  out += text.sliced(runStart);
  return out;
}

QString settingLine(bool caseSensitive, bool wholeWords) {
  if (caseSensitive && wholeWords)
    return QStringLiteral(
        "Sucheinstellung: Gross/Kleinschreibung <u>beachten</u> und nur <u>ganze</u> Wörter.");
  if (caseSensitive)
    return QStringLiteral(
        "Sucheinstellung: Gross/Kleinschreibung <u>beachten</u> und Suchtext <u>auch als "
        "Teil</u> in einem Wort/Satz finden.");
  if (wholeWords)
    return QStringLiteral("Sucheinstellung: Gross/klein <u>egal</u> und <u>nur</u> ganze Wörter.");
  return QStringLiteral(
      "Sucheinstellung: Gross/klein <u>egal</u> und Suchtext <u>auch als Teil</u> in einem "
      "Wort/Satz finden.");
}

QString ruleLine(bool caseSensitive, bool wholeWords) {
  return QString(settingLine(caseSensitive, wholeWords).size() / 2, u'_') +
         QStringLiteral("<br><br>");
}

QString hitCountLine(const QString& searchText, int hitCount, bool hasEntries,
                     bool morePagesFollow) {
  // The font tag's color attribute is left open here; every branch below begins with the quote and
  // ">" that close it.
  QString line = QStringLiteral("<br>Suchbegriff: <font color=\"#cc0000\">\"<u>") +
                 htmlText(searchText) + QStringLiteral("\"</u><font color=\"#000000");
  if (!hasEntries) return line + QStringLiteral("\"> wurde NICHT gefunden:<br>");
  if (hitCount == 1)
    return line + QStringLiteral(
                      "\"> wurde in 1 Datei gefunden.<br>Es wird nur die erste Fundstelle in der "
                      "Datei hier aufgelistet:<br>");
  return line +
         (morePagesFollow ? QStringLiteral("\"> wurde bisher in ")
                          : QStringLiteral("\"> wurde in ")) +
         QString::number(hitCount) +
         QStringLiteral(
             " Dateien gefunden.<br>Es wird jeweils nur die erste Fundstelle in der Datei hier "
             "aufgelistet:<br>");
}

LinkAddress linkAddress(const QString& windowsPath, const HostPathOf& hostPathOf,
                        bool keepBackslashes) {
  // The drive map is asked only when it is set and the path begins with a drive. An empty answer,
  // or one not starting with "/", falls through to the Windows path.
  const QString host = hostPathOf && isDrivePath(windowsPath) ? hostPathOf(windowsPath) : QString();
  if (host.startsWith(u'/')) {
    const QString address = QStringLiteral("file://") + host;
    return {address, encodeLinkTarget(address, Backslash::NameCharacter)};
  }
  const QString address =
      QStringLiteral("file:///") +
      (keepBackslashes ? windowsPath : QString(windowsPath).replace(u'\\', u'/'));
  return {address, encodeLinkTarget(address, Backslash::Separator)};
}

QString entryLine(const QString& line, const HostPathOf& hostPathOf) {
  if (line.size() <= 4) return htmlText(line);
  // For "C:\a.pdf##text##Seite<br>", the path is "C:\a.pdf" and the context is "Seite<br>".
  const qsizetype separator = line.indexOf(kEntrySeparator);
  if (separator < 0) return htmlText(line);
  const QString path = line.left(separator);
  const QString context = line.mid(separator + kEntrySeparator.size());
  if (platform::wideTrim(path).isEmpty() || context.isEmpty()) return htmlText(line);
  const LinkAddress url = linkAddress(path, hostPathOf);
  // The search ends every context in "<br>", which stays markup; the text before it is text.
  const bool endsInBreak = context.endsWith(kContextEnd);
  const QString contextText =
      htmlText(endsInBreak ? QStringView(context).chopped(kContextEnd.size()) : context) +
      (endsInBreak ? kContextEnd : QString());
  // markSearchText checks for this shape (link, kContextStart, context, kEntryLineEnd) before it
  // marks. Both the link target and its shown text are escaped.
  return QStringLiteral("<font color=\"#000000\">in: <a href=\"") + htmlText(url.target) +
         QStringLiteral("\" target=\"_blank\">") + htmlText(url.text) + kContextStart +
         contextText + kEntryLineEnd;
}

QString nextPageLink(const QString& baseFolder, int resultPageNumber,
                     const HostPathOf& hostPathOf) {
  const int next = resultPageNumber == 1 ? 2 : resultPageNumber + 1;
  const LinkAddress url =
      linkAddress(databasefiles::resultPageFile(baseFolder, next), hostPathOf, true);
  return QStringLiteral("<font color=\"#000000\"><a href=\"") + htmlText(url.target) +
         QStringLiteral(
             "\" target=\"_blank\"><span "
             "style=\"font-family:alrial;color:black;text-decoration:none;\">Zur nächsten Steite "
             "hier klicken</span></a><br><br><br>");
}

QString markSearchText(const QString& pageLine, const QString& searchText, bool caseSensitive) {
  // The term is escaped like the page text, so "a&b" is sought as "a&amp;b".
  const QString term = htmlText(platform::wideTrim(searchText));
  if (term.isEmpty()) return pageLine;
  // An entry line is marked only in its context: after the link, before the closing breaks.
  qsizetype from = 0;
  qsizetype to = pageLine.size();
  const qsizetype linkEnd = PosExWide(kLinkEnd, pageLine, 1);
  if (linkEnd > 0) {
    if (!WideStartsWithAt(kContextStart, pageLine, linkEnd) || !pageLine.endsWith(kEntryLineEnd))
      return pageLine;
    // linkEnd is 1-based and kContextStart begins with "</a>", so from lands just after
    // kContextStart. to drops the "<br><br>" and then the context's own "<br>".
    from = linkEnd - 1 + kContextStart.size();
    to = pageLine.size() - kEntryLineEnd.size();
    if (QStringView(pageLine).first(to).endsWith(kContextEnd)) to -= kContextEnd.size();
    if (to < from) return pageLine;
  }
  const QString line = caseSensitive ? pageLine : platform::wideLowerCase(pageLine);
  const QString sought = caseSensitive ? term : platform::wideLowerCase(term);
  const QStringView region = QStringView(line).sliced(from, to - from);
  // Matches are tried from the last one backwards; a match that cuts a character reference is
  // skipped. For "ab" rejected at 5, end becomes 6, so the next match starts at 4 or earlier.
  for (qsizetype end = region.size(); end > 0;) {
    const qsizetype q = LastPosWide(sought, region.first(end));
    if (q == 0) break;
    const qsizetype start = q - 1;
    if (!splitsReference(region, start, start + sought.size())) {
      QString marked = pageLine;
      // The closing tag goes in first so that inserting "<b>" does not shift its position.
      marked.insert(from + start + sought.size(), QStringLiteral("</b>"));
      marked.insert(from + start, QStringLiteral("<b>"));
      return marked;
    }
    end = start + sought.size() - 1;
  }
  return pageLine;
}

void ResultPageHost::writePage(const QString& text, const QString& fileName) {
  // The browser reads standard UTF-8 only: a character above U+FFFF (held as two three-byte
  // groups by the document file and WriteToStream) must be one four-byte sequence here.
  WriteStandardUtf8(text, fileName);
}

QStringList writeResultPage(const ResultPageInput& input, ResultPageHost& host) {
  const int resultPageNumber = input.resultPageNumber;
  // A search text that named a file ends the wait at once, without writing a page.
  if (input.searchTextFileOpened) {
    host.pageDone();
    return {};
  }
  QStringList memo;
  memo.reserve(input.entries.size() + 12);
  for (const QString& line : input.entries) {
    // Each loop asks the host first, so messages are processed between lines and a cancel stops
    // the loop.
    if (host.searchCancelled()) break;
    memo.append(platform::wideTrim(line));
  }
  for (QString& line : memo) {
    if (host.searchCancelled()) break;
    line = entryLine(line, input.hostPathOf);
  }
  // A cancel seen here writes nothing and returns an empty list.
  if (host.searchCancelled()) return {};
  for (QString& line : memo) {
    if (host.searchCancelled()) break;
    line = markSearchText(line, input.searchText, input.caseSensitive);
  }
  if (input.morePagesFollow)
    memo.append(nextPageLink(input.baseFolder, resultPageNumber, input.hostPathOf));

  const QString setting = settingLine(input.caseSensitive, input.wholeWords);
  QStringList page = {
      QStringLiteral("<html>"),
      QStringLiteral("<Head>"),
      QStringLiteral("<Title> Varnik-PDF Suchergebnis </Title>"),
      QStringLiteral("<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"),
      QStringLiteral("</Head>"),
      QStringLiteral("<body bgcolor=\"#FFFFFF\" text=\"#000000\" link=\"#669900\" "
                     "Vlink=\"#999999\" Alink=\"#999999\" > <font face=\"verdana, arial, "
                     "helvetica\">"),
      QStringLiteral("Datenbankname: \"") + htmlText(input.databaseName) +
          QStringLiteral("\"<br>") + setting + QStringLiteral("<br>"),
      hitCountLine(input.searchText, input.hitCount, !memo.isEmpty(), input.morePagesFollow),
      ruleLine(input.caseSensitive, input.wholeWords),
  };
  page += memo;
  page += {QStringLiteral("</font>"), QStringLiteral("</body>"), QStringLiteral("</html>")};

  // A page number below 1 builds the lines but writes nothing, calls no pageDone and returns
  // empty.
  if (resultPageNumber < 1) return {};
  QString text;
  for (const QString& line : page) text += line + QStringLiteral("\r\n");
  const QString fileName = databasefiles::resultPageFile(input.baseFolder, resultPageNumber);
  host.writePage(text, fileName);
  host.pageDone();
  // The page just written: file names compare with regard to case on this system.
  if (resultPageNumber == 1) host.startBrowser(fileName);
  return page;
}

}  // namespace resultpages
