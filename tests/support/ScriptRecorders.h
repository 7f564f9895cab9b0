#pragma once
// The project's scripts run in a copy of the tree, with the commands they call replaced by
// recorders on PATH that note each call.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "tests/support/HostFiles.h"

namespace testing_support {

// A command on PATH that appends its name and arguments to $CALLS and then runs `body`.
inline void writeRecorder(const QString& folder, const QString& name, const QByteArray& body) {
  const QString path = folder + "/" + name;
  writeHostFile(path, "#!/bin/sh\necho \"" + name.toUtf8() + " $*\" >> \"$CALLS\"\n" + body);
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Copies the named scripts into tree/scripts; false when one is missing.
inline bool copyScripts(const QString& tree, const QStringList& scripts) {
  QDir().mkpath(tree + "/scripts");
  for (const QString& script : scripts)
    if (!QFile::copy(QStringLiteral(VARNIK_SOURCE_DIR "/scripts/") + script,
                     tree + "/scripts/" + script))
      return false;
  return true;
}

}  // namespace testing_support
