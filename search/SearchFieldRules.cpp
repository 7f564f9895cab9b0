/*
 * Applies the search field's rules after each change of its text, all through SearchFieldHost: the
 * field is trimmed, cut down to the text between tag remnants, checked for a "#" file path and
 * echoed into a caption. Writing the field from within the rules changes it again, so changed()
 * counts nested runs, only marks a rerun once a limit is reached, and repeats the outermost run
 * until no rerun is pending. The file check runs once per distinct text and may open the file,
 * empty the field and keep the opened flag raised for the rest of that outer change.
 */
#include "search/SearchFieldRules.h"

#include "platform/text/CodePage.h"

namespace searchfield {

QString noExtensionMessage(const QString& path) {
  return path + QStringLiteral("\r\n hat keine Dateiendung.\r\n") +
         QStringLiteral(
             "Überprüfen Sie ob im Viewer der \"Pfad+Dateiname+Endung\" in einer Zeile steht. "
             "Wenn der Eintrag umgebrochen ist (ein Teil steht eine Zeile darunter), "
             "dann verbreitern Sie das Fenster bis er in einer Zeile steht.");
}

QString notFoundMessage(const QString& path) {
  return path + QStringLiteral("\r\nwurde nicht gefunden.");
}

QString openFileQuestion() {
  return QStringLiteral(
      "Bei dem Suchtext handelt es sich um einen Pfad zu einer Datei.\r\n"
      "Möchten Sie die Datei mit dem zugehörigen externen Programm öffnen?");
}

bool hasFileExtension(const QString& path) {
  // Scans backwards: a dot counts only before any backslash or colon, so "C:\a.b\c" has no
  // extension and "C:\d\x.txt" has one.
  for (qsizetype i = path.size() - 1; i >= 0; --i) {
    const QChar c = path.at(i);
    if (c == u'.') return true;
    if (c == u'\\' || c == u':') return false;
  }
  return false;
}

bool namesFile(const QString& trimmedText) {
  // Example: "#C:\x.txt" has ":\" at index 2, since the drive letter sits at index 1 after the
  // "#".
  return trimmedText.startsWith(u'#') && trimmedText.indexOf(u":\\") == 2;
}

void SearchFieldRules::changed(SearchFieldHost& host) {
  // Once kMaxNestedRuns runs were made during one outer change, a further nested change only marks
  // a rerun.
  if (depth_ > 0 && runs_ >= kMaxNestedRuns) {
    rerunPending_ = true;
    return;
  }
  // Only the outermost change resets the counters and the file state.
  if (depth_ == 0) {
    runs_ = 0;
    rerunPending_ = false;
    fileCheckedText_.clear();
    fileOpened_ = false;
  }
  struct Level {
    int& depth;
    explicit Level(int& d) : depth(d) { ++depth; }
    ~Level() { --depth; }
  } level(depth_);
  ++runs_;
  runOnce(host);
  if (depth_ == 1) {
    // Changes that were not run nested: repeat until the field stays as it is. Every such
    // change shortens the text, so this ends.
    while (rerunPending_) {
      rerunPending_ = false;
      runOnce(host);
    }
  }
}

void SearchFieldRules::setField(SearchFieldHost& host, const QString& text) {
  // An unchanged text is not written again, so no needless change reaches the host.
  if (host.fieldText() != text) host.setFieldText(text);
}

void SearchFieldRules::runOnce(SearchFieldHost& host) {
  using platform::wideTrim;
  const QString text = host.fieldText();
  const QString leftTrimmed = platform::wideTrimLeft(text);
  if (leftTrimmed != text) setField(host, leftTrimmed);

  const QString trimmed = wideTrim(host.fieldText());
  host.setPhrase(trimmed.contains(u' ') || trimmed.contains(u'\t'));
  if (!fileOpened_) host.setSearchTextFileOpened(false);

  const QString fileText = wideTrim(host.fieldText());
  // Comparing with fileCheckedText_ keeps the same path from being checked, and its question
  // asked, twice in one outer change.
  if (namesFile(fileText) && fileText != fileCheckedText_) {
    fileCheckedText_ = fileText;
    checkFileName(host, fileText);
  }

  // Remnants of tags, left when a piece of a web page is pasted.
  QString s = wideTrim(host.fieldText());
  if (s.startsWith(u"/><")) {
    s.remove(0, 3);
    setField(host, s);
  }
  if (s.startsWith(u'<')) {
    s.remove(0, 1);
    setField(host, s);
  }
  s = wideTrim(host.fieldText());
  // Example: "Text</b>" is cut at ">" to "Text</b", then at "<" below to "Text".
  if (const qsizetype at = s.indexOf(u'>'); at >= 0) {
    s.truncate(at);
    setField(host, s);
  }
  s = wideTrim(host.fieldText());
  if (const qsizetype at = s.indexOf(u'<'); at >= 0) {
    s.truncate(at);
    setField(host, s);
  }
  s = wideTrim(host.fieldText());
  // A slash is removed only as the last character, as in "word /", which becomes "word".
  if (const qsizetype at = s.indexOf(u'/'); at >= 0 && at == s.size() - 1) {
    s.truncate(at);
    setField(host, wideTrim(s));
  }

  host.setEchoCaption(QStringLiteral("Suchtext: ") + host.fieldText());
  if (!wideTrim(host.fieldText()).isEmpty()) {
    host.setEchoCaption(QStringLiteral("Suchtext: ") + host.fieldText());
    host.setSearchTextPresent(true);
  } else {
    host.setEchoCaption(QStringLiteral("Es wurde kein Text eingegeben!"));
    host.setSearchTextPresent(false);
  }
}

void SearchFieldRules::checkFileName(SearchFieldHost& host, const QString& text) {
  // mid(1) drops the "#"; the mid(1) below then drops the drive letter, leaving ":\..." for
  // FindFileOnOtherDrive.
  QString path = text.mid(1);
  if (!hasFileExtension(path)) host.showInfo(noExtensionMessage(path));
  if (!host.fileExists(path)) {
    path = host.findFileOnOtherDrive(path.mid(1));
    if (!host.fileExists(path)) {
      host.showInfo(notFoundMessage(path));
      host.cancelWindow();
    }
  }
  // Also reached after the not-found box, where the path is still missing and the method ends
  // here.
  if (!host.fileExists(path)) return;
  if (host.confirm(openFileQuestion())) {
    // The runs for the emptied field leave the flag set: the search run and the result page
    // read it after this change.
    fileOpened_ = true;
    setField(host, QString());
    host.setSearchTextFileOpened(true);
    host.openFile(path);
  } else {
    host.setSearchTextFileOpened(false);
    // Declined: the field gets the found path without its "#", which may carry another drive
    // letter.
    setField(host, path);
  }
}

}  // namespace searchfield
