#pragma once
// A window manager (openbox) on a test's X server, so windows get the frames, stacking and
// focus rules a desktop gives them. Stopped on destruction.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "tests/support/ProgramTestFiles.h"
#include "tests/support/StateWait.h"

namespace testing_support {

class WindowManager {
 public:
  explicit WindowManager(const QProcessEnvironment& serverEnvironment)
      : environment_(serverEnvironment) {
    process_.setProcessEnvironment(environment_);
    process_.start(QStringLiteral("openbox"), {});
    // Running once it has published its check window on the root.
    running_ =
        process_.waitForStarted(kStateWaitMs) &&
        waitFor([&] { return rootProperty("_NET_SUPPORTING_WM_CHECK").contains("window id"); },
                kStateWaitMs);
  }
  ~WindowManager() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  bool running() const { return running_; }

  // What xprop prints about a property of the root window, or empty.
  QString rootProperty(const QString& name) const {
    QProcess xprop;
    xprop.setProcessEnvironment(environment_);
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), name});
    if (!xprop.waitForFinished(kStateWaitMs) || xprop.exitCode() != 0) return QString();
    return QString::fromUtf8(xprop.readAllStandardOutput());
  }

 private:
  QProcessEnvironment environment_;
  QProcess process_;
  bool running_ = false;
};

}  // namespace testing_support
