#include "platform/classlib/PlainTexts.h"

#include <QTextDocument>
#include <QWidget>

namespace platform {

namespace {
const QString kModifiedMark = QStringLiteral("[*]");
const QString kWrittenMark = QStringLiteral("[*][*]");
}  // namespace

void setHint(QWidget* control, const QString& hint) {
  // Non-breaking blanks keep the hint on one line, as Qt shows a plain one.
  control->setToolTip(Qt::mightBeRichText(hint) ? Qt::convertFromPlainText(hint, Qt::WhiteSpacePre)
                                                : hint);
}

void setCaption(QWidget* window, const QString& caption) {
  // Qt shows a doubled mark as one "[*]" and drops a single one.
  QString written = caption;
  written.replace(kModifiedMark, kWrittenMark);
  if (window->windowTitle() != written) window->setWindowTitle(written);
}

QString captionOf(const QWidget* window) {
  QString caption = window->windowTitle();
  caption.replace(kWrittenMark, kModifiedMark);
  return caption;
}

}  // namespace platform
