#pragma once
// Whole-file reads and locked, atomic rewrites of the platform layer's own small files.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace platform {

// Host-path helper for the small files of the platform layer (registry, drive map): waits (up to
// 30 s) for an exclusive lock on the file's folder and on the file, rereads it, lets `change`
// compute the new contents (nullopt: leave it alone) and replaces it atomically (written beside it,
// synced, renamed), so a crash never leaves a half-written file. Returns false (errno-based
// GetLastError) on failure.
bool rewriteFileLocked(const QString& hostPath,
                       const std::function<std::optional<QByteArray>(const QByteArray&)>& change);
// Reads a whole host file (empty when missing; the rewrite above replaces files whole, so no
// lock is needed); false only on read errors.
bool readHostFile(const QString& hostPath, QByteArray& contents);

}  // namespace platform
