// The settings window's buttons: window and hint-text colours, the viewer font, the restore of
// the standard settings, the sorted-list panel, OK and Abbruch, and the rules of every paint.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "app/DesignControls.h"
#include "app/MainModuleState.h"
#include "app/SearchWindowServices.h"
#include "app/Settings.h"
#include "main/Einstellform.h"
#include "main/MainForm.h"
#include "main/MainWindowLogic.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/MessageBoxes.h"

namespace {

// The standard window colour that the restore and Abbruch bring back.
constexpr platform::TColor kStandardColour = mainwindow::DesignWindowColor;

// Centres by the given size rather than by window->size(), so the main window can pass its outer
// size. The primary screen's full geometry is used.
void centreOnScreen(QWidget* window, const QSize& size) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  window->move(screen.width() / 2 - size.width() / 2, screen.height() / 2 - size.height() / 2);
}

QString switchText(const QCheckBox* box) {
  // Settings keep switches as the texts 1 and 0.
  return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

void TEinstellform::ConnectHandlers() {
  connect(FarbenAendernButton, &QPushButton::clicked, this,
          &TEinstellform::FarbenAendernButtonClick);
  connect(HinweistexteFarbenAendernButton, &QPushButton::clicked, this,
          &TEinstellform::HinweistexteFarbenAendernButtonClick);
  connect(Button1, &QPushButton::clicked, this, &TEinstellform::Button1Click);
  connect(SortierungAnzeigenBitBtn, &QPushButton::clicked, this,
          &TEinstellform::SortierungAnzeigenBitBtnClick);
  connect(SpeedButton1, &QToolButton::clicked, this, &TEinstellform::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &TEinstellform::SpeedButton2Click);
  connect(OkButton, &QPushButton::clicked, this, &TEinstellform::OkButtonClick);
  connect(AbbruchButton, &QPushButton::clicked, this, &TEinstellform::AbbruchButtonClick);
  // Labels have no clicked signal, so clicks on the pictures arrive through eventFilter.
  for (QLabel* picture : browserPictures()) picture->installEventFilter(this);
}

void TEinstellform::applyWindowColourSet(platform::TColor color) {
  const QString text = platform::ColorToString(color);
  if (MainForm_QX_PDF) {
    MainForm_QX_PDF->ApplyWindowColor(text);
    // The emblem shows the window colour around it.
    MainForm_QX_PDF->Image1->setAutoFillBackground(false);
    MainForm_QX_PDF->Image1->setAttribute(Qt::WA_TranslucentBackground);
    MainForm_QX_PDF->Image1->setProperty("Transparent", true);
  } else {
    // Without the main window, only this dialog takes the colour. WindowColorText is still set, so
    // the text written to the settings matches the colour.
    design::setColor(this, color);
  }
  mainModuleState().WindowColorText = text;
}

void TEinstellform::relayoutMainWindow() {
  if (!MainForm_QX_PDF) return;
  // Both resizes start from the outer size read here, so the window ends at exactly its old size.
  const QSize outer = MainForm_QX_PDF->outerSize();
  MainForm_QX_PDF->resizeOuter(outer + QSize(1, 0));
  MainForm_QX_PDF->resizeOuter(outer);
}

void TEinstellform::FarbenAendernButtonClick() {
  platform::guarded([&] {
    // A cancelled colour dialog leaves every colour and setting as it was.
    if (!platform::ExecuteColorDialog(*ColorDialog1)) return;
    MainModuleState& state = mainModuleState();
    applyWindowColourSet(platform::fromQColor(ColorDialog1->currentColor()));
    // Tells Abbruch that a window colour was chosen, so Abbruch puts the standard colour back.
    state.WindowColorChosen = true;
    // Written after applyWindowColourSet, which has just set WindowColorText to the chosen
    // colour's text.
    settings::WindowColor.write(state.WindowColorText);
    relayoutMainWindow();
  });
}

void TEinstellform::HinweistexteFarbenAendernButtonClick() {
  platform::guarded([&] {
    if (!platform::ExecuteColorDialog(*ColorDialog1)) return;
    MainModuleState& state = mainModuleState();
    const platform::TColor color = platform::fromQColor(ColorDialog1->currentColor());
    // The hint colour is kept as its colour text, like the window colour.
    state.HintColorText = platform::ColorToString(color);
    settings::HintColor.write(state.HintColorText);
    if (MainForm_QX_PDF)
      MainForm_QX_PDF->ApplyHintColor(color);
    else
      for (QWidget* control : hintColorControls()) design::setFontColor(control, color);
  });
}

void TEinstellform::SpeedButton1Click() {
  platform::guarded([&] {
    SearchWindowServices* search = searchWindowServices();
    // Without a search window the font buttons do nothing. FormPaint also disables them in that
    // case.
    if (!search) return;
    // The viewer font grows by one step and the viewer scrolls one line down. SpeedButton2 does
    // the reverse, one step smaller and one line up.
    search->changeViewerFontSizes(1);
    search->scrollViewerLinesDown(1);
  });
}

void TEinstellform::SpeedButton2Click() {
  platform::guarded([&] {
    SearchWindowServices* search = searchWindowServices();
    if (!search) return;
    search->changeViewerFontSizes(-1);
    search->scrollViewerLinesUp(1);
  });
}

void TEinstellform::Button1Click() {
  platform::guarded([&] {
    MainModuleState& state = mainModuleState();
    SearchWindowServices* search = searchWindowServices();
    // Restores, in this order: the window colour, viewer font size 10, the main window at 506 high
    // and the default width, centred, the search window at 500 high and the default width,
    // centred, and black hint text. Each value also goes to the settings.
    applyWindowColourSet(kStandardColour);
    settings::ViewerFontSize.write(QStringLiteral("10"));
    if (search) {
      search->setViewerFontSize(10);
      search->scrollViewerLinesDown(1);
    }
    // WindowColorText holds the standard colour's text here, set by applyWindowColourSet above.
    settings::WindowColor.write(state.WindowColorText);

    state.MainWindowHeight = 506;
    state.MainWindowWidth = state.DefaultWindowWidth;
    const QSize mainSize(state.MainWindowWidth, state.MainWindowHeight);
    if (MainForm_QX_PDF) MainForm_QX_PDF->resizeOuter(mainSize);
    // The sizes are written even without a main window, so the settings hold them either way.
    settings::MainWindowHeight.write(QString::number(state.MainWindowHeight));
    settings::MainWindowWidth.write(QString::number(state.MainWindowWidth));
    // Centred by its outer size, read after the resize.
    if (MainForm_QX_PDF) centreOnScreen(MainForm_QX_PDF, MainForm_QX_PDF->outerSize());

    state.SearchWindowHeight = 500;
    state.SearchWindowWidth = state.DefaultWindowWidth;
    if (search) {
      QWidget* window = search->searchWindow();
      window->resize(state.SearchWindowWidth, state.SearchWindowHeight);
      centreOnScreen(window, window->size());
    }
    settings::SearchWindowHeight.write(QString::number(state.SearchWindowHeight));
    settings::SearchWindowWidth.write(QString::number(state.SearchWindowWidth));

    state.HintColorText = QStringLiteral("clBlack");
    settings::HintColor.write(state.HintColorText);
    if (MainForm_QX_PDF)
      MainForm_QX_PDF->ApplyHintColor(platform::clBlack);
    else
      for (QWidget* control : hintColorControls()) design::setFontColor(control, platform::clBlack);
    // The relayout comes last, so the main window lays itself out with its restored size and both
    // colours.
    relayoutMainWindow();
  });
}

void TEinstellform::SortierungAnzeigenBitBtnClick() {
  platform::guarded([&] {
    MainModuleState& state = mainModuleState();
    const QString question =
        QStringLiteral("Möchten Sie die Dokumente von \"") + state.CurrentDatabaseName +
        QStringLiteral(
            "\" sortieren?\r\nVorhandene sortierte Listen werden überschrieben! Wenn "
            "JA, dann \r\nklicken Sie anschließend auf den Schalter \"Sortierte "
            "Listen erstellen\"");
    // Any answer but Ja leaves the dialog open with nothing changed.
    if (platform::MessageDlg(question, platform::DialogKind::Confirmation,
                             platform::mbYes | platform::mbNo) != platform::mrYes)
      return;
    state.AbortRequested = false;
    if (SearchWindowServices* search = searchWindowServices()) search->showSortedListPanel();
    // Closes with Cancel once the panel is shown, so OK's saving of the switches does not run.
    done(platform::mrCancel);
  });
}

void TEinstellform::OkButtonClick() {
  platform::guarded([&] {
    // The switches are saved only on OK. done sits outside the guarded block and follows it.
    settings::CopySearchText.write(switchText(SuchtextInClipbrdCheckBox));
    settings::ViewerHints.write(switchText(KurzhinweisImViewerZeigenCheckBox));
    if (SearchWindowServices* search = searchWindowServices())
      search->setViewerMemoHintsShown(KurzhinweisImViewerZeigenCheckBox->isChecked());
  });
  done(platform::mrOk);
}

void TEinstellform::AbbruchButtonClick() {
  platform::guarded([&] {
    MainModuleState& state = mainModuleState();
    // Without a chosen window colour, Abbruch only closes. Otherwise it returns to the standard
    // colour, not to the colour in use when the dialog opened.
    if (!state.WindowColorChosen) return;
    applyWindowColourSet(kStandardColour);
    settings::WindowColor.write(state.WindowColorText);
  });
  done(platform::mrCancel);
}

void TEinstellform::FormPaint() {
  SearchWindowServices* search = searchWindowServices();
  // The sort button and both font buttons work only while the search window is visible.
  const bool fromSearchWindow = search && search->searchWindow()->isVisible();
  for (QWidget* control :
       {static_cast<QWidget*>(SortierungAnzeigenBitBtn), static_cast<QWidget*>(SpeedButton1),
        static_cast<QWidget*>(SpeedButton2)})
    if (control->isEnabled() != fromSearchWindow) control->setEnabled(fromSearchWindow);
  // With the search window open the flat buttons show only their pictures.
  const QString larger = fromSearchWindow ? QString() : QStringLiteral("+    ");
  const QString smaller = fromSearchWindow ? QString() : QStringLiteral("-    ");
  if (SpeedButton1->text() != larger) SpeedButton1->setText(larger);
  if (SpeedButton2->text() != smaller) SpeedButton2->setText(smaller);
}

void TEinstellform::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  // FormPaint after the base paint keeps the buttons in step with the search window each time the
  // dialog is drawn.
  FormPaint();
}

void TEinstellform::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Also runs on show, so the first frame already has the right states.
  FormPaint();
}

void TEinstellform::keyPressEvent(QKeyEvent* event) {
  // Escape is the cancel button's key: it runs AbbruchButtonClick, as a click would.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // click() emits clicked, so the connected AbbruchButtonClick runs and closes with Cancel.
    // Escape with a modifier goes on to QDialog.
    AbbruchButton->click();
    return;
  }
  QDialog::keyPressEvent(event);
}
