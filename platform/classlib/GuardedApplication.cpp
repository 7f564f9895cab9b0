/*
 * Construction makes unscripted dialogs open real boxes and installs Qt's translations. notify
 * catches any std::exception escaping event delivery, shows it, and returns false so the event
 * loop continues.
 */
#include "platform/classlib/GuardedApplication.h"

#include "platform/classlib/ClassLib.h"
#include "platform/classlib/GuardedEvents.h"
#include "platform/classlib/MessageBoxes.h"
#include "platform/classlib/QtTranslations.h"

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
