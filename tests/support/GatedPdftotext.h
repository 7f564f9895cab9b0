#pragma once
// A pdftotext in a program folder that holds a build: a PDF whose path matches a shell pattern
// is converted only once the gate file exists, so a test does what it needs while the build
// stands at that document, without guessing how long a conversion takes.
#include <QByteArray>
#include <QFile>
#include <QString>

#include "tests/support/HostFiles.h"

namespace testing_support {

// The stand-in runs the real pdftotext; a run for a PDF whose path matches `pattern` first
// creates `reached` (when named), then waits until the shell test `until` holds, at most some
// minutes (a test that failed before letting it go ends anyway).
inline void pdftotextHeldUntil(const QString& programFolder, const QByteArray& pattern,
                               const QByteArray& until, const QString& reached = QString()) {
  const QString program = programFolder + "/pdftotext";
  QFile::remove(program);
  const QByteArray mark = reached.isEmpty() ? QByteArray() : ": > '" + reached.toUtf8() + "'; ";
  writeHostFile(program, "#!/bin/sh\ncase \"$4\" in " + pattern + ") " + mark + "i=0; while ! " +
                             until +
                             " && [ $i -lt 30000 ]; do sleep 0.01; i=$((i+1)); done;; esac\n"
                             "exec /usr/bin/pdftotext \"$@\"\n");
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Held until the file `gate` exists; a held run creates `gate` + ".erreicht".
inline void gatedPdftotext(const QString& programFolder, const QString& gate,
                           const QByteArray& pattern = "*") {
  pdftotextHeldUntil(programFolder, pattern, "[ -e '" + gate.toUtf8() + "' ]", gate + ".erreicht");
}

}  // namespace testing_support
