/*
 * showException puts a VclError's own message, or else what() read as UTF-8, into an error box
 * through showDialog. TTimer wraps a QTimer whose timeout emits OnTimer inside guarded, so a
 * throwing handler leaves the timer running.
 */
#include "platform/classlib/GuardedEvents.h"

#include <QTimer>

#include "platform/classlib/ClassLib.h"
#include "platform/classlib/Dialogs.h"

namespace platform {

void showException(const std::exception& error) {
  const auto* vcl = dynamic_cast<const VclError*>(&error);
  const QString text = vcl ? vcl->message() : QString::fromUtf8(error.what());
  showDialog(ShownDialog{applicationTitle(), text, DialogKind::Error, mbOK});
}

TTimer::TTimer(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
  timer_->setInterval(interval_);
  connect(timer_, &QTimer::timeout, this, [this] { guarded([this] { emit OnTimer(); }); });
}

bool TTimer::enabled() const {
  return enabled_;
}

// An interval of zero or less keeps the timer stopped even while enabled.
void TTimer::setEnabled(bool on) {
  if (on == enabled_) return;  // a running timer keeps counting
  enabled_ = on;
  if (on && interval_ > 0)
    timer_->start(interval_);
  else
    timer_->stop();
}

int TTimer::interval() const {
  return interval_;
}

void TTimer::setInterval(int milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  // Stopping first makes the new interval count from now.
  timer_->stop();
  if (enabled_ && interval_ > 0) timer_->start(interval_);
}

}  // namespace platform
