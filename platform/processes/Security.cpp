/*
 * Answers two questions about the system: whether this process runs with effective user id 0, and
 * whether a program of a given name is running. The second is found by scanning the numeric
 * entries of a process folder (/proc unless set otherwise) and comparing names without regard to
 * case, with or without ".exe".
 */
#include "platform/processes/Security.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace platform {

namespace {
// Guards processFolder, which setProcessFolder may change while another thread scans; an empty
// folder resets it to /proc.
QMutex folderMutex;
QString processFolder = QStringLiteral("/proc");

QString withoutExe(const QString& name) {
  return name.endsWith(u".exe", Qt::CaseInsensitive) ? name.chopped(4) : name;
}

bool sameProgram(const QString& candidate, const QString& wanted) {
  if (candidate.isEmpty()) return false;
  return candidate.compare(wanted, Qt::CaseInsensitive) == 0 ||
         withoutExe(candidate).compare(withoutExe(wanted), Qt::CaseInsensitive) == 0;
}
}  // namespace

bool isProcessElevated() {
  return ::geteuid() == 0;
}

void setProcessFolder(const QString& folder) {
  QMutexLocker lock(&folderMutex);
  processFolder = folder.isEmpty() ? QStringLiteral("/proc") : folder;
}

bool isProcessRunning(const QString& exeName) {
  QString folder;
  {
    QMutexLocker lock(&folderMutex);
    folder = processFolder;
  }
  // Backslashes become slashes first, so a Windows path such as C:\Tools\a.exe still yields the
  // file name a.exe; a name ending in a separator gives nothing to find.
  const QString wanted = QFileInfo(QString(exeName).replace(u'\\', u'/')).fileName();
  if (wanted.isEmpty()) return false;
  const QStringList entries = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& pid : entries) {
    bool numeric = false;
    pid.toLongLong(&numeric);
    if (!numeric) continue;
    const QString base = folder + u'/' + pid;
    // comm holds at most 15 characters; the first word of cmdline holds the whole name.
    QFile comm(base + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly)) {
      const QString name = QString::fromUtf8(comm.readAll()).trimmed();
      if (sameProgram(name, wanted)) return true;
    }
    QFile cmdline(base + QStringLiteral("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
      const QByteArray first = cmdline.readAll().split('\0').value(0);
      if (sameProgram(QFileInfo(QFile::decodeName(first)).fileName(), wanted)) return true;
    }
  }
  return false;
}

}  // namespace platform
