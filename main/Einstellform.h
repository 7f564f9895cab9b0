#pragma once
// TEinstellform: the settings window (colours, viewer font size, browser, two switches, the
// restore of the standard settings and the opening of the sorted-list panel).
#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <array>

#include "platform/classlib/ClassLib.h"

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
  // The seven browser pictures in the order of the row (standard_Image ... firefox_Image).
  std::array<QLabel*, 7> browserPictures() const;

  // Sets which browser pictures are shown and which one the current choice shows.
  void PruefeWelcheBrowserInstalliert();

 public slots:
  void standard_ImageClick();
  void ie_ImageClick();
  void edge_ImageClick();
  void chrome_ImageClick();
  void opera_ImageClick();
  void safari_ImageClick();
  void firefox_ImageClick();
  void FarbenAendernButtonClick();
  void HinweistexteFarbenAendernButtonClick();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void Button1Click();
  void SortierungAnzeigenBitBtnClick();
  void OkButtonClick();
  void AbbruchButtonClick();
  void FormPaint();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  void ConnectHandlers();
  // A click on one browser picture (all seven handlers alike).
  void browserPictureClick(int picture);
  // The window-colour set of all four windows, the main window's Image1 made transparent and
  // WindowColorText set to the colour's text.
  void applyWindowColourSet(platform::TColor color);
  // Widens the main window by one pixel and narrows it again, so that it lays itself out anew.
  void relayoutMainWindow();
};

extern TEinstellform* Einstellform;
