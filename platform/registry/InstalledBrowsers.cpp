/*
 * Lists web browsers from desktop entry files. The applications folders of the data directories
 * are searched recursively in order, and each file's [Desktop Entry] group is read into a key map.
 * Entries that are hidden, not applications, not in the WebBrowser category or without a Name are
 * dropped.
 */
#include "platform/registry/InstalledBrowsers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QSet>

namespace platform {

namespace {

QMap<QString, QString> desktopEntryFields(const QString& path) {
  QMap<QString, QString> fields;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return fields;
  bool inEntry = false;
  // Only keys in the [Desktop Entry] group are kept, the first of a duplicate key wins, and a line
  // with no key before '=' is skipped.
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.startsWith(u'[')) {
      inEntry = line == u"[Desktop Entry]";
      continue;
    }
    if (!inEntry || line.startsWith(u'#')) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    if (!fields.contains(key)) fields.insert(key, line.mid(eq + 1).trimmed());
  }
  return fields;
}

// A quoted program gives the text between the quotes, or the rest after an unclosed quote;
// otherwise the text up to the first space, so "firefox %u" gives firefox.
QString firstExecWord(const QString& exec) {
  QString trimmed = exec.trimmed();
  if (trimmed.startsWith(u'"')) {
    const qsizetype end = trimmed.indexOf(u'"', 1);
    return end > 0 ? trimmed.mid(1, end - 1) : trimmed.mid(1);
  }
  return trimmed.section(u' ', 0, 0);
}

}  // namespace

QList<InstalledBrowser> installedBrowsers() {
  QStringList dataDirs;
  QString home = qEnvironmentVariable("XDG_DATA_HOME");
  if (home.isEmpty()) home = QDir::homePath() + "/.local/share";
  // The user's data folder comes first, so its entry wins over a system entry of the same id.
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
    // Sorted so that the order of results, and the winner among files mapping to one id, do not
    // depend on directory order.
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
      // A missing or empty Type is let through.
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

}  // namespace platform
