#pragma once
// Reading and writing whole host files in tests.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace testing_support {

// The file's bytes, or "<missing>" when it cannot be read.
inline QByteArray readHostFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline bool writeHostFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace testing_support
