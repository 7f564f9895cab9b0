#pragma once
// Command lines and the programs they name: the parts of a line, Windows paths among them as
// host paths, and the host program for a program name.
#include <QString>
#include <QStringList>

namespace platform {

// The parts of a command line: blanks separate, a double quote starts or ends a part that may
// hold blanks ("""x""" is x); backslashes are plain characters, as in Windows paths.
QStringList splitCommandLine(const QString& commandLine);

// An argument "X:\..." whose drive is mapped becomes its host path; others stay as they are.
QString hostArgument(const QString& argument);

// The host program for a program name: a Windows or host path, with the "X.exe" rule; a bare
// name is looked up on PATH (as "X.exe", then "X"). Empty when nothing is found.
QString resolveProgram(const QString& program);

}  // namespace platform
