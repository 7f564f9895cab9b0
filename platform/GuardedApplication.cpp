/*
 * Installs the message boxes and Qt translations once, then wraps every event delivery: a
 * std::exception thrown by a handler is shown and the event counts as unhandled.
 */
#include "platform/GuardedApplication.h"

#include "platform/ClassLib.h"
#include "platform/GuardedEvents.h"
#include "platform/MessageBoxes.h"
#include "platform/QtTranslations.h"

namespace platform {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
  installMessageBoxes();
  qtTranslations_ = installQtTranslations();
}

GuardedApplication::~GuardedApplication() = default;

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    showException(error);
    return false;
  }
}

}  // namespace platform
