#pragma once
// A pdftotext in a program folder that holds a build: a PDF whose path matches a shell pattern
// is converted only once the gate file exists, so a test does what it needs while the build
// stands at that document, without guessing how long a conversion takes.
#include <QByteArray>
#include <QFile>
#include <QString>

#include "tests/support/HostFiles.h"

namespace testing_support {

// The stand-in runs the real pdftotext; a held run first creates `gate` + ".erreicht", and
// waits for the gate at most some minutes (a test that failed before opening it ends anyway).
inline void gatedPdftotext(const QString& programFolder, const QString& gate,
                           const QByteArray& pattern = "*") {
  const QString program = programFolder + "/pdftotext";
  QFile::remove(program);
  const QByteArray quoted = "'" + gate.toUtf8() + "'";
  writeHostFile(program, "#!/bin/sh\ncase \"$4\" in " + pattern + ") : > " + quoted +
                             ".erreicht; i=0; while [ ! -e " + quoted +
                             " ] && [ $i -lt 30000 ]; do sleep 0.01; i=$((i+1)); done;; esac\n"
                             "exec /usr/bin/pdftotext \"$@\"\n");
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace testing_support
