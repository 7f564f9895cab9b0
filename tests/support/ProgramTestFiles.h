#pragma once
// What the whole-program tests do with the files a running program writes: read them, prepare
// them, and wait until one says what the test waits for.
#include <gtest/gtest.h>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QThread>

namespace testing_support {

// The file's bytes, empty when it cannot be read.
inline QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(content);
}

// Polls the condition every 50 ms until it holds or the time is up; its last answer.
template <typename Condition>
bool waitFor(Condition condition, int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  while (!deadline.hasExpired()) {
    if (condition()) return true;
    QThread::msleep(50);
  }
  return condition();
}

}  // namespace testing_support
