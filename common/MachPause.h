#pragma once
// TMachPause: waits a number of milliseconds while the application keeps processing its
// messages, so a long job on the user-interface thread can pause without freezing the windows.
#include <QObject>

namespace platform {
class TTimer;
}

class TMachPause : public QObject {
  Q_OBJECT
  Q_PROPERTY(int Interval READ Interval WRITE setInterval)

 public:
  explicit TMachPause(QObject* owner = nullptr);
  ~TMachPause() override;

  // The timer's interval in milliseconds (0 when there is no timer).
  int Interval() const;
  void setInterval(int milliseconds);

  // Waits one interval. A wait started by a handler during another wait of this component
  // ends both at the next timer event. An interval of 0 or less processes the pending
  // messages once and returns.
  void Pause();
  // Sets the interval to milliseconds (negative values count as 0) and waits.
  void PauseFor(int milliseconds);

 public slots:
  void PauseTimerFired();

 private:
  platform::TTimer* timer_ = nullptr;  // owned through the QObject tree
  bool done_ = false;
};
