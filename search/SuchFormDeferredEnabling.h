#pragma once
// The search window is disabled around each find step. No message is processed between the
// disabling and the enabling that follows it, so the state is applied only when messages are
// processed (and when the work is over), which spares re-enabling every child per hit.
#include <QWidget>

namespace searchwindow {

class DeferredEnabling {
 public:
  explicit DeferredEnabling(QWidget& window) : window_(window), enabled_(window.isEnabled()) {}
  ~DeferredEnabling() { apply(); }
  DeferredEnabling(const DeferredEnabling&) = delete;
  DeferredEnabling& operator=(const DeferredEnabling&) = delete;
  void set(bool enabled) { enabled_ = enabled; }
  void apply() {
    if (window_.isEnabled() != enabled_) window_.setEnabled(enabled_);
  }

 private:
  QWidget& window_;
  bool enabled_;
};

}  // namespace searchwindow
