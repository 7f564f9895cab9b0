#pragma once
// THinweisForm: the notice window that asks whether a drive's file list is built again.
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

class THinweisForm : public QDialog {
  Q_OBJECT
 public:
  explicit THinweisForm(QWidget* parent = nullptr);
  ~THinweisForm() override;

  QPlainTextEdit* Memo1;  // the question text
  QPushButton* Button1;   // "Ja", result OK
  QPushButton* Button2;   // "Nein", result Cancel

  // Closing through the system menu counts as "Nein".
  void reject() override;
};

extern THinweisForm* HinweisForm;
