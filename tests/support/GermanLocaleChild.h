#pragma once
// Runs tests of the calling test program once more in a child process with a German locale
// (LC_ALL and LANG de_DE.UTF-8), for orders that depend on the user's locale.
#include <QCoreApplication>
#include <QProcess>
#include <QString>

namespace testing_support {

struct ChildRun {
  bool finished = false;
  int exitCode = -1;
  QString output;  // standard output and error together
};

inline ChildRun runInGermanLocale(const QString& gtestFilter, int timeoutMs = 120000) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LC_ALL", "de_DE.UTF-8");
  env.insert("LANG", "de_DE.UTF-8");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + gtestFilter});
  ChildRun run;
  run.finished = child.waitForFinished(timeoutMs);
  run.output = QString::fromUtf8(child.readAll());
  run.exitCode = child.exitCode();
  return run;
}

}  // namespace testing_support
