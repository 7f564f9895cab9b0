// What the main window and the settings window ask of the search window.
#include <QListWidget>
#include <QPlainTextEdit>
#include <algorithm>

#include "app/DesignControls.h"
#include "app/Settings.h"
#include "platform/classlib/MessageBoxes.h"
#include "search/SuchForm.h"
#include "viewer/KvBinHex.h"

int TSuchForm::showModalForSearch() {
  // Every search starts in the search field, also after "Lokale Suche" took the focus.
  TntEdit2->setFocus();
  return platform::ShowModal(*this);
}

void TSuchForm::closeDocument() {
  Viewer->OpenFile(QString());
  ViewerMemo->clear();
}

void TSuchForm::resetDocumentStatus() {
  Label8->clear();
  Label2->clear();
  ZeilenAlsListeSortieren->setEnabled(false);
}

void TSuchForm::clearHistoryList() {
  TntListBox2->clear();
}

void TSuchForm::showHistoryList(const QStringList& lines) {
  TntListBox2->addItems(lines);
  design::setColor(TntListBox2, platform::clGray);
}

namespace {

// The sizes the settings window offers: made smaller or larger beyond them, the control stays
// at the bound (a stored size beyond them never reaches here, it counts as absent).
void setFontPointSize(QWidget* control, int pointSize) {
  QFont font = control->font();
  font.setPointSize(
      std::clamp(pointSize, settings::SmallestViewerFontSize, settings::LargestViewerFontSize));
  control->setFont(font);
}

}  // namespace

void TSuchForm::setViewerFontSize(int pointSize) {
  setFontPointSize(Viewer, pointSize);
  setFontPointSize(ViewerMemo, pointSize);
}

void TSuchForm::changeViewerFontSizes(int points) {
  setFontPointSize(Viewer, Viewer->font().pointSize() + points);
  setFontPointSize(ViewerMemo, ViewerMemo->font().pointSize() + points);
}

int TSuchForm::viewerFontSize() const {
  return ViewerMemo->font().pointSize();
}

void TSuchForm::setWindowColor(platform::TColor color) {
  design::setColor(this, color);
  design::setColor(Panel2, design::color(this));
}

void TSuchForm::scrollViewerLinesDown(int lines) {
  Viewer->ScrollLinesDown(lines);
}

void TSuchForm::scrollViewerLinesUp(int lines) {
  Viewer->ScrollLinesUp(lines);
}

void TSuchForm::showSortedListPanel() {
  for (QWidget* control : sortedListPanelControls()) control->show();
  Panel2->hide();
}

void TSuchForm::setPanelColor(platform::TColor color) {
  for (QWidget* panel : {static_cast<QWidget*>(PanelLinks), static_cast<QWidget*>(PanelRechts),
                         static_cast<QWidget*>(PanelUnten), static_cast<QWidget*>(ToolBar1)})
    design::setColor(panel, color);
}
