#pragma once
// The application object of both programs.
#include <QApplication>

namespace platform {

// An exception that leaves an event handler is shown through showException and the event loop
// goes on, as the class library does. Unscripted dialogs open real message boxes.
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace platform
