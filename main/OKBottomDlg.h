#pragma once
// TOKBottomDlg: the new-database dialog (name, folder or drive, extension text).
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

class TOKBottomDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TOKBottomDlg(QWidget* parent = nullptr);
  ~TOKBottomDlg() override;

  QLabel* Label1;
  QLineEdit* Edit1;  // the database name
  QLabel* Label2;
  QLineEdit* Edit3;  // the extension text, read-only
  QLabel* Label3;
  QLineEdit* Edit2;  // the folder
  QPushButton* OrdnerwaehlenButton;
  QFrame* Bevel2;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Image1;  // covers the three notes when the existing list is kept
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QMenu* DateingabePopupMenu1;
  QAction* PfadausZwischenablageeinfgen1;

  QList<QWidget*> hintColorControls() const;

  // Abbruch, Escape and the system menu's close give the result Cancel.
  void reject() override;

  // The behaviour (OKBottomDlgActions.cpp).
  void Edit1Change();
  void Edit2Change();
  void OrdnerwaehlenButtonClick();
  void Edit2MouseDown(const QPoint& globalPosition);
  void PfadausZwischenablageeinfgen1Click();
  void OKBtnClick();
  // The notice window's question whether the drive's existing list is built again; true for
  // "Ja".
  bool askToRebuildList(QChar driveLetter);

  void setVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  class FolderFieldFilter;
  void connectBehaviour();
};

extern TOKBottomDlg* OKBottomDlg;
