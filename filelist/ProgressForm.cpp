/*
 * Builds a fixed 312 by 35 window holding one progress bar from 0 to 100 without text, places it
 * over the centre of another window, and closes it on a double click.
 */
#include "filelist/ProgressForm.h"

#include <QMouseEvent>
#include <QProgressBar>

Tfrm_Progress::Tfrm_Progress(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
  setFixedSize(312, 35);
  progress = new QProgressBar(this);
  // The 297 by 17 bar is centred by integer halves of the spare room: 7 pixels across and 9 down.
  progress->setGeometry((312 - 297) / 2, (35 - 17) / 2, 297, 17);
  progress->setRange(0, 100);
  progress->setValue(0);
  progress->setTextVisible(false);
}

void Tfrm_Progress::ResetProgressbar() {
  progress->setValue(0);
}

void Tfrm_Progress::centreOn(const QWidget* window) {
  // A null window leaves the position unchanged.
  if (!window) return;
  const QRect frame = window->frameGeometry();
  move(frame.center() - QPoint(width() / 2, height() / 2));
}

void Tfrm_Progress::mouseDoubleClickEvent(QMouseEvent* event) {
  FormDblClick();
  event->accept();
}

void Tfrm_Progress::FormDblClick() {
  close();
}
