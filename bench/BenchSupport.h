#pragma once
// What the window-using benchmarks share: the offscreen platform unless another is named, and
// the thread's CPU time.
#include <time.h>
#include <QByteArray>
#include <QFile>

namespace bench {

inline void useOffscreenUnlessNamed() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// CPU time of this thread: the figure without the waits for other programs on a busy machine.
inline double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// The peak resident memory of this process (VmHWM) in kB.
inline long peakMemoryKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  return 0;
}

}  // namespace bench
