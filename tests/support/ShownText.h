#pragma once
// What a label, a box or a hint shows of its text: Qt reads it as rich text where its format
// says so, or, for the automatic format, where the text might be rich text.
#include <QLabel>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>
#include <QWindow>

namespace testing_support {

// Texts of files a careful user has seen read as markup.
inline const QStringList kMarkupNames = {QStringLiteral("amp&lt;name.pdf"),
                                         QStringLiteral("<b>fett<i>kursiv.pdf")};

inline QString shownText(const QString& text, Qt::TextFormat format) {
  const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
  if (!rich) return text;
  QTextDocument document;
  document.setHtml(text);
  return document.toPlainText();
}
inline QString shownText(const QLabel* label) {
  return shownText(label->text(), label->textFormat());
}
inline QString shownText(const QMessageBox* box) {
  return shownText(box->text(), box->textFormat());
}
// A tool tip is read in the automatic format.
inline QString shownHint(const QWidget* control) {
  return shownText(control->toolTip(), Qt::AutoText);
}
// The caption the window system gets (Qt has taken out its "[*]" mark by then).
inline QString shownCaption(QWidget* window) {
  window->winId();
  return window->windowHandle() ? window->windowHandle()->title() : QString();
}

}  // namespace testing_support
