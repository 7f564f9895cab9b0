#pragma once
// Event handlers as the class library runs them: an exception that leaves a handler is shown in
// the standard error box and the program goes on; TTimer's handler is run that way.
#include <QObject>
#include <exception>

class QTimer;

namespace platform {

// Shows an exception that left an event handler the way the class library does: the
// standard error box, caption the application title, then the program goes on.
void showException(const std::exception& error);
// Runs a handler body and shows any exception escaping it (used by slots).
template <typename Body>
void guarded(Body&& body) {
  try {
    body();
  } catch (const std::exception& error) {
    showException(error);
  }
}

// TTimer: Enabled := true on a running timer leaves it running (does not restart it);
// setting Interval while enabled restarts counting, as the class library does.
class TTimer : public QObject {
  Q_OBJECT
 public:
  explicit TTimer(QObject* parent = nullptr);
  bool enabled() const;
  void setEnabled(bool on);
  int interval() const;
  void setInterval(int milliseconds);
 signals:
  void OnTimer();

 private:
  QTimer* timer_;
  bool enabled_ = false;
  int interval_ = 1000;
};

}  // namespace platform
