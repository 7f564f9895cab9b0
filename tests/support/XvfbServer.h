#pragma once
// A private X server for tests in which two programs must see each other's windows.
// Starts Xvfb on a free display number; stops it on destruction.
#include <QProcessEnvironment>
#include <QString>

namespace testing_support {

class XvfbServer {
 public:
  XvfbServer();
  ~XvfbServer();
  bool running() const { return pid_ > 0 && !display_.isEmpty(); }
  QString display() const { return display_; }  // ":57"
  // The environment for a child process that should use this server (DISPLAY set, xcb).
  QProcessEnvironment environment() const;

 private:
  int pid_ = -1;
  QString display_;
};

}  // namespace testing_support
