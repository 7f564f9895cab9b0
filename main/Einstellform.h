#pragma once
// TEinstellform: the settings window (colours, viewer font size, browser, two switches, the
// restore of the standard settings and the opening of the sorted-list panel).
#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

class TEinstellform : public QDialog {
  Q_OBJECT
 public:
  explicit TEinstellform(QWidget* parent = nullptr);
  ~TEinstellform() override;

  QCheckBox* SuchtextInClipbrdCheckBox;
  QPushButton* FarbenAendernButton;
  QPushButton* HinweistexteFarbenAendernButton;
  QPushButton* Button1;
  QPushButton* SortierungAnzeigenBitBtn;
  QCheckBox* KurzhinweisImViewerZeigenCheckBox;
  QToolButton* SpeedButton1;  // larger viewer font
  QLabel* Label1;
  QToolButton* SpeedButton2;  // smaller viewer font
  QLabel* Label2;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* standard_Image;
  QLabel* ie_Image;
  QLabel* edge_Image;
  QLabel* chrome_Image;
  QLabel* opera_Image;
  QLabel* safari_Image;
  QLabel* firefox_Image;
  QLabel* leer_Image;
  QLabel* Label3;
  QLabel* AktuellerBrowser_Image;
  QPushButton* OkButton;
  QPushButton* AbbruchButton;
  QColorDialog* ColorDialog1;

  QList<QWidget*> hintColorControls() const;
};

extern TEinstellform* Einstellform;
