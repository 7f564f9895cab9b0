#pragma once
// What the sources of the program starts share; callers include Shell.h.
#include <QString>
#include <cstdint>

namespace platform {

// "X:", "X:\..." or "X:/...": a Windows path with a drive letter.
bool isDrivePath(const QString& text);
bool isRegularFile(const QString& hostPath);
bool isFolder(const QString& hostPath);
bool isExecutableFile(const QString& hostPath);
// The last part of a Windows or host path.
QString fileNamePart(const QString& path);
// The executable "name" (or "name" without ".exe") in a folder of PATH; empty when none.
QString findOnPath(const QString& name);
// A Windows path as its host path; any other path as it is.
QString toHost(const QString& path);
// The Windows error of a program that cannot be found: 3 when its folder is missing too.
uint32_t missingProgramError(const QString& program);

}  // namespace platform
