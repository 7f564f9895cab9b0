#pragma once
// The application object of both programs.
#include <QApplication>
#include <QTranslator>
#include <memory>

namespace platform {

// An exception that leaves an event handler is shown through showException and the event loop
// goes on, as the class library does. Unscripted dialogs open real message boxes; Qt's own
// dialogs and buttons speak the user's language (German where Qt has none for it).
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv);
  ~GuardedApplication() override;
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  std::unique_ptr<QTranslator> qtTranslations_;
};

}  // namespace platform
