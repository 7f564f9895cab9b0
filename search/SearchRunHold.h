#pragma once
// The controls a database search holds from its start to its end: disabled while it runs, so
// no road starts a second run or changes what the run reads. At the end the inputs come back
// enabled and the other controls as they were; a control that another step enables meanwhile
// (the sorted-list panel closing on "Abbrechen", say) comes back enabled at the end instead.
#include <QList>
#include <QPair>
#include <QWidget>

namespace searchwindow {

class HeldControls {
 public:
  bool holding() const { return holding_; }
  void hold(const QList<QWidget*>& inputs, const QList<QWidget*>& others) {
    if (holding_) return;
    holding_ = true;
    inputs_ = inputs;
    others_.clear();
    for (QWidget* control : others) others_.append({control, control->isEnabled()});
    for (QWidget* control : inputs + others) control->setEnabled(false);
  }
  void release() {
    if (!holding_) return;
    holding_ = false;
    for (QWidget* control : inputs_) control->setEnabled(true);
    for (const auto& [control, enabled] : others_) control->setEnabled(enabled);
    inputs_.clear();
    others_.clear();
  }
  // Enables the control now, or, while it is held, at the release.
  void enable(QWidget* control) {
    if (!holding_) {
      control->setEnabled(true);
      return;
    }
    if (inputs_.contains(control)) return;
    for (auto& [held, enabled] : others_)
      if (held == control) {
        enabled = true;
        return;
      }
    control->setEnabled(true);
  }

 private:
  bool holding_ = false;
  QList<QWidget*> inputs_;
  QList<QPair<QWidget*, bool>> others_;
};

}  // namespace searchwindow
