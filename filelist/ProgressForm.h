#pragma once
// Tfrm_Progress: the small always-on-top window with the builder's progress bar. A double
// click closes it; the work goes on without it.
#include <QWidget>

class QProgressBar;

class Tfrm_Progress : public QWidget {
  Q_OBJECT
 public:
  explicit Tfrm_Progress(QWidget* owner = nullptr);
  QProgressBar* progress;
  void ResetProgressbar();
  // Centres the window on the given one.
  void centreOn(const QWidget* window);

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 public slots:
  void FormDblClick();
};
