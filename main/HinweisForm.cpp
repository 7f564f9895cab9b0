/*
 * Builds the fixed-size Ja/Nein notice dialog, with an unwrapped text field above two buttons. Ja
 * closes with OK, while Nein and reject close with Cancel. A global pointer tracks the first live
 * instance and is cleared only by that instance.
 */
#include "main/HinweisForm.h"

#include "app/DesignControls.h"
#include "platform/classlib/Dialogs.h"

THinweisForm* HinweisForm = nullptr;

using namespace design;

THinweisForm::THinweisForm(QWidget* parent) : QDialog(parent) {
  if (!HinweisForm) HinweisForm = this;
  setObjectName(QStringLiteral("HinweisForm"));
  setWindowTitle(QStringLiteral("Information"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  setFixedSize(564, 439);
  const QSize client(564, 439);

  Memo1 = named<QPlainTextEdit>(this, "Memo1");
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setFont(pixelFont(QStringLiteral("Arial Unicode MS"), 16));
  place(Memo1, QRect(12, 12, 540, 360), akAll, client);
  Button1 = named<QPushButton>(this, "Button1", QStringLiteral("Ja"));
  Button1->setDefault(true);
  place(Button1, QRect(170, 388, 100, 34), akBottom | akLeft, client);
  Button2 = named<QPushButton>(this, "Button2", QStringLiteral("Nein"));
  place(Button2, QRect(294, 388, 100, 34), akBottom | akLeft, client);
  // Ja is OK, Nein and the system menu's close are Cancel.
  connect(Button1, &QPushButton::clicked, this, [this] { done(platform::mrOk); });
  connect(Button2, &QPushButton::clicked, this, [this] { done(platform::mrCancel); });
}

void THinweisForm::reject() {
  // reject is what Escape and the close button call. Overriding it gives the same result as Nein
  // instead of QDialog's own rejected code.
  done(platform::mrCancel);
}

THinweisForm::~THinweisForm() {
  if (HinweisForm == this) HinweisForm = nullptr;
}
