// The search window as a frame: creation, the first paint and the rules of every paint, the
// minimum size, the wheel routing, the cancel button, the tool bar, the splitter and the
// search text handed over by a sibling program.
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTimer>
#include <QWheelEvent>

#include "app/DesignControls.h"
#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "app/SearchWindowHost.h"
#include "app/Settings.h"
#include "engine/DatabaseFiles.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/GuardedEvents.h"
#include "platform/files/DriveMap.h"
#include "platform/processes/Shell.h"
#include "platform/text/CodePage.h"
#include "platform/x11/X11Windows.h"
#include "search/FileLookup.h"
#include "search/HandoverText.h"
#include "search/SearchWindowRules.h"
#include "search/SuchForm.h"
#include "viewer/KvBinHex.h"

namespace {

// The sibling program whose hand-over file this window takes when the application activates.
const QString kSiblingWindowClass = QStringLiteral("TMainform_QX_ORBIT");

}  // namespace

// Hands events to the window's handlers: installed on the application it routes every wheel
// event, installed on the search field its keys and clicks.
class TSuchForm::EventRouter : public QObject {
 public:
  EventRouter(TSuchForm& form, bool wheels) : QObject(&form), form_(form), wheels_(wheels) {}
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TSuchForm& form_;
  bool wheels_;
};

void TSuchForm::FormCreate() {
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) ApplicationActivate();
          });
  // Every wheel event of the application passes here, whichever window it is for.
  wheelRouter_ = new EventRouter(*this, true);
  qApp->installEventFilter(wheelRouter_);
  fieldRouter_ = new EventRouter(*this, false);
  TntEdit2->installEventFilter(fieldRouter_);
  // Enter and Esc act only through the handlers of this window: no button is a default one.
  for (QPushButton* button : PanelUnten->findChildren<QPushButton*>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  connect(CancelBtn, &QPushButton::clicked, this, &TSuchForm::CancelBtnClick);
  connect(SpeedButton1, &QToolButton::clicked, this, &TSuchForm::SpeedButton1Click);
  connect(Splitter1, &QSplitter::splitterMoved, this, &TSuchForm::Splitter1Moved);
  CreateSearchInputHandlers();
}

void TSuchForm::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  // The rules change controls and the first one resizes the window: they run right after
  // the paint, once per paint.
  if (!paintRulesQueued_) {
    paintRulesQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      paintRulesQueued_ = false;
      FormPaint();
    });
  }
}

void TSuchForm::FormPaint() {
  auto& search = searchModuleState();
  if (TntEdit1->text().isEmpty()) WeiterSuche->setEnabled(false);
  if (search.SearchFirstPaintPending) RunFirstPaint();
  // A database search holds its inputs from their disabling to their enabling: the paints
  // that its own disabling causes must not give them back (a second search would start inside
  // the first, or the field change under it).
  if (!mainModuleState().SortedListsRunning && !search.SearchRunning && !searchRunGoesOn()) {
    const auto& main = mainModuleState();
    const databasefiles::DatabaseFiles files(main.BaseFolder, main.CurrentDatabaseName);
    auto hasDocument = [&](databasefiles::DocumentKind kind) {
      const QString path = files.documentFile(kind);
      return platform::FileExists(path) && GetFileSize64(path) >= 4;
    };
    AnsiLadenButton->setEnabled(hasDocument(databasefiles::DocumentKind::Ansi));
    UTF8LadenButton->setEnabled(hasDocument(databasefiles::DocumentKind::Utf8));
    UnicodeLadenButton->setEnabled(hasDocument(databasefiles::DocumentKind::Unicode));
    TntEdit2->setEnabled(true);
    if (!platform::wideTrim(TntEdit2->text()).isEmpty()) OKBtn->setEnabled(true);
  }
  // A hidden window takes no focus: the rule applies at the next paint of the shown window.
  if (isVisible() && !TntEdit2->hasFocus() && !ViewerMemo->toPlainText().isEmpty() &&
      ViewerMemo->isVisible())
    ViewerMemo->setFocus();
}

void TSuchForm::RunFirstPaint() {
  auto& main = mainModuleState();
  Label2->hide();
  HideSortedListPanel();
  setViewerMemoHint(QStringLiteral(
      "Markieren Sie den Text mit der linken Maustaste. Danach rechter Maustastenklick.\r\n"
      "Text kann dann über Popup-Menü in linkes Sucheingabefeld eingefügt werden."));
  // From its first showing on the window keeps its minimum size (the design size lies below).
  setMinimumSize(searchwindow::kMinimumSize);
  resize(main.SearchWindowWidth, main.SearchWindowHeight);
  FormResize();
  if (isVisible()) TntEdit2->setFocus();
  Label1->setText(
      QStringLiteral("Geben Sie oben den Text ein, den Sie suchen.   Bei der Suche\r\n"
                     "nach einem Pfadeintrag mit Dateinamen, setzen Sie das Raute-\r\n"
                     "Zeichen # davor:     #C:\\Windows\\Dies ist ein Beispiel.txt"));
  for (QWidget* control : {static_cast<QWidget*>(ZeilenAlsListeSortieren),
                           static_cast<QWidget*>(SuchImInternetBtn), static_cast<QWidget*>(OKBtn),
                           static_cast<QWidget*>(Label5), static_cast<QWidget*>(TntLabel1),
                           static_cast<QWidget*>(TntComboBox1), static_cast<QWidget*>(TntListBox1)})
    control->setEnabled(false);
  design::setColor(TntComboBox1, platform::clScrollBar);
  design::setColor(TntListBox1, platform::clScrollBar);
  FillInternetSearch();
  RestoreSplitterPosition();
  searchModuleState().SearchFirstPaintPending = false;
}

void TSuchForm::RestoreSplitterPosition() {
  const int available = Splitter1->width();
  const int left = searchwindow::leftPaneWidth(settings::SplitterPos.read(), available,
                                               Splitter1->handleWidth());
  Splitter1->setSizes({left, std::max(available - Splitter1->handleWidth() - left, 0)});
}

void TSuchForm::HideSortedListPanel() {
  for (QWidget* control : sortedListPanelControls()) control->hide();
}

void TSuchForm::FormResize() {
  TntListBox2->hide();
  if (minimumSize() == searchwindow::kMinimumSize) {
    const QSize raised = searchwindow::raisedToMinimum(size());
    if (raised != size()) resize(raised);
  }
  LayoutToolBar();
  ViewerMemo->resize(ViewerMemo->width(), Viewer->height());
}

void TSuchForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange)
    searchModuleState().SearchWindowMaximized = isMaximized();
}

void TSuchForm::mouseReleaseEvent(QMouseEvent* event) {
  QDialog::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) FormClick();
}

void TSuchForm::FormClick() {
  if (TntListBox2->isVisible()) TntListBox2->hide();
}

void TSuchForm::ApplicationEvents1Message() {
  // Qt delivers the wheel to the control under the pointer already; the window adds the focus
  // rule. A hidden window takes no focus.
  if (!isVisible()) return;
  const QPoint cursor = QCursor::pos();
  if (!QApplication::widgetAt(cursor)) return;
  const int x = mapFromGlobal(cursor).x();
  const int paneLeft = PanelRechts->mapTo(this, QPoint(0, 0)).x();
  if (x >= paneLeft && x <= paneLeft + PanelRechts->width()) Viewer->setFocus();
  // Compared as the window does, with the list's place inside its panel.
  if (TntListBox1->isEnabled() && TntListBox1->isVisible() && x >= TntListBox1->x() &&
      x <= TntListBox1->x() + TntListBox1->width())
    TntListBox1->setFocus();
}

bool TSuchForm::EventRouter::eventFilter(QObject* watched, QEvent* event) {
  if (wheels_) {
    // A wheel the first control ignores travels on to its parents and passes here again; the
    // rule only gives the focus, so running it again changes nothing.
    if (event->type() == QEvent::Wheel) form_.ApplicationEvents1Message();
    return QObject::eventFilter(watched, event);
  }
  if (event->type() == QEvent::KeyPress &&
      form_.TntEdit2KeyDown(static_cast<QKeyEvent*>(event)->key()))
    return true;
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton &&
        form_.TntEdit2->rect().contains(mouse->position().toPoint()))
      form_.TntEdit2Click();
  }
  return QObject::eventFilter(watched, event);
}

void TSuchForm::keyPressEvent(QKeyEvent* event) {
  // Esc presses "Abbrechen", with all its steps.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    CancelBtn->click();
    return;
  }
  // Enter presses the button that has the focus, as on a Windows form; no other button is
  // pressed by it.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled())
      button->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TSuchForm::CancelBtnClick() {
  auto& search = searchModuleState();
  if (search.SearchRunning) {
    SearchCancelled = true;
    if (const SearchWindowHost& host = searchWindowHost()) host.databaseSearchCancelled();
  }
  if (SortAbbrechenButton->isEnabled()) SortAbbrechenButtonClick();
  HideSortedListPanel();
  mainModuleState().SearchPending = false;
  closeWithModalResult(platform::mrCancel);
}

void TSuchForm::OKBtnClicked() {
  // A press that reaches the button while its search runs starts nothing and closes nothing.
  if (okHandlerRunning_ || searchRunGoesOn()) return;
  // The button's modal result is set before its handler runs, as the class library does; a
  // cancel during the search sets 2, the search's end sets 1 again, and the window closes
  // when the handler is done.
  modalResult_ = platform::mrOk;
  okHandlerRunning_ = true;
  // The window closes also when the handler ends with an error (shown in the standard box).
  platform::guarded([this] { OKBtnClick(); });
  okHandlerRunning_ = false;
  closeModal(modalResult_);
}

void TSuchForm::closeWithModalResult(int result) {
  modalResult_ = result;
  if (!okHandlerRunning_) closeModal(result);
}

void TSuchForm::setModalResult(int result) {
  modalResult_ = result;
  setResult(result);
}

void TSuchForm::closeModal(int result) {
  done(result);
}

void TSuchForm::SpeedButton1Click() {
  platform::ShellExecute(nullptr, QStringLiteral("open"),
                         databasefiles::helpFile(mainModuleState().BaseFolder), QString(),
                         QString(), platform::SW_SHOWNORMAL);
}

void TSuchForm::Splitter1Moved() {
  settings::SplitterPos.write(QString::number(PanelLinks->width()));
}

void TSuchForm::ApplicationActivate() {
  if (!platform::X11Display().findWindowByClass(kSiblingWindowClass)) return;
  QString file = databasefiles::handOverFile(mainModuleState().ControlFolder);
  // Without a control folder the name is relative: it lies in the current folder.
  if (mainModuleState().ControlFolder.isEmpty())
    file = platform::DriveMap::toWindowsPath(QDir::currentPath() + "/") + file;
  const std::optional<QString> text = handover::ReadHandoverText(file);
  if (!text) return;
  mainModuleState().HandoffSearchText = *text;
  // A search that goes on keeps its text; the handed-over one stays in HandoffSearchText and
  // in its file, for the next opening and the next activation.
  if (searchRunGoesOn()) return;
  TntEdit2->setText(*text);
}
