#pragma once
// Texts of the class library's controls are shown as they stand. Qt reads markup in some of
// them: a tool tip that might be rich text ("<b>", "&lt;"), and the "[*]" of a window caption
// (its modified mark). These put such texts in so that Qt shows them as written.
#include <QString>

class QWidget;

namespace platform {

// Hint of a control: a text Qt would take for rich text goes in as HTML that shows it
// literally, on one line as a plain hint; any other text goes in as it is.
void setHint(QWidget* control, const QString& hint);

// Caption of a window with every "[*]" shown as written; captionOf reads it back as set.
void setCaption(QWidget* window, const QString& caption);
QString captionOf(const QWidget* window);

}  // namespace platform
