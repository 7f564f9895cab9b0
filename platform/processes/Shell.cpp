#include "platform/processes/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/files/WinErrors.h"
#include "platform/processes/ShellParts.h"

namespace platform {

namespace {

constexpr int kShellSuccess = 42;

ShellRecorder* activeRecorder = nullptr;

// A start that is not waited for, or only its record while a test records them.
uint32_t startDetached(const QStringList& argv, const QString& folder) {
  if (activeRecorder) {
    activeRecorder->record(ShellRecorder::Start{argv, folder});
    return 0;
  }
  return startDetachedProcess(argv, folder);
}

int shellResult(uint32_t error) {
  if (error == 0) return kShellSuccess;
  SetLastError(error);
  return int(error <= 32 ? error : ERROR_ACCESS_DENIED);
}

bool isAddress(const QString& text) {
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
  return !isDrivePath(text) && scheme.match(text).hasMatch();
}

}  // namespace

int ShellExecute(QWidget* owner, const QString& verb, const QString& file,
                 const QString& parameters, const QString& directory, int showCommand,
                 ShellProcess* process) {
  Q_UNUSED(owner);
  Q_UNUSED(showCommand);
  QStringList arguments = splitCommandLine(parameters);
  for (QString& argument : arguments) argument = hostArgument(argument);
  QString folder;
  if (!directory.isEmpty()) {
    folder = toHost(directory);
    if (folder.isEmpty() || !isFolder(folder)) return shellResult(ERROR_PATH_NOT_FOUND);
  }

  if (verb.compare(u"runas", Qt::CaseInsensitive) == 0) {
    const QString program = resolveProgram(file);
    if (program.isEmpty()) return shellResult(missingProgramError(file));
    // Started with the user's rights: here a program asks for administrator rights itself, for
    // the one thing that needs them, a volume to read (platform/ntfs/VolumeRights.h).
    const QStringList argv = QStringList{program} + arguments;
    // Our own child, so that its pkexec has a living parent; the owner may ask for its end.
    if (activeRecorder) return shellResult(startDetached(argv, folder));
    ShellProcess ours;
    return shellResult((process ? *process : ours).start(argv, folder));
  }

  // A browser program of Windows: the installed browser of the same family.
  if (isBrowserProgramName(file)) {
    const QString browser = browserProgramFor(file);
    if (browser.isEmpty()) return shellResult(ERROR_FILE_NOT_FOUND);
    return shellResult(startDetached(QStringList{browser} + arguments, folder));
  }

  const QString opener = findOnPath(QStringLiteral("xdg-open"));
  if (isAddress(file)) {
    if (opener.isEmpty()) return shellResult(31);  // SE_ERR_NOASSOC
    return shellResult(startDetached({opener, file}, folder));
  }

  QString host = toHost(file);
  if (host.isEmpty()) return shellResult(ERROR_PATH_NOT_FOUND);
  if (!host.startsWith(u'/'))
    host = QDir(folder.isEmpty() ? QDir::currentPath() : folder).absoluteFilePath(host);
  // A program is started itself: named "X.exe", or an executable without extension.
  const QString program = resolveProgram(host);
  if (!program.isEmpty() && isExecutableFile(program) &&
      (file.endsWith(u".exe", Qt::CaseInsensitive) || !fileNamePart(program).contains(u'.')))
    return shellResult(startDetached(QStringList{program} + arguments, folder));
  if (!QFileInfo::exists(host)) return shellResult(missingProgramError(host));
  if (opener.isEmpty()) return shellResult(31);
  return shellResult(startDetached({opener, host}, folder));
}

// ---------------------------------------------------------------------------------------------

ShellRecorder::ShellRecorder() : previous_(activeRecorder) {
  activeRecorder = this;
}

ShellRecorder::~ShellRecorder() {
  if (activeRecorder == this) activeRecorder = previous_;
}

}  // namespace platform
