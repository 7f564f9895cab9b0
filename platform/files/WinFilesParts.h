#pragma once
// What the sources of the file functions share; callers include WinFiles.h.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>

struct timespec;

namespace platform {

// In WinFiles.cpp.
QByteArray hostBytes(const QString& hostPath);
// The host path of a Windows path; empty (and the error "path not found") when it has none.
QString hostOf(const QString& windowsPath);
QDateTime toDateTime(const struct timespec& time);

// In WinErrors.cpp: each sets the last error and returns false.
bool fail(int error);
// ENOENT means "file not found" when the folder exists, else "path not found", as Windows says.
uint32_t notFoundError(const QString& host);
bool failFor(const QString& host, int error);

}  // namespace platform
