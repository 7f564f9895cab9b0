#include "search/SuchForm.h"

#include <QResizeEvent>

#include "app/DesignControls.h"
#include "app/Pictures.h"
#include "app/SearchModuleState.h"
#include "common/MachPause.h"
#include "engine/StreamSearch.h"
#include "viewer/KvBinHex.h"
#include "viewer/ViewerMemoFeed.h"

using namespace design;

namespace {

// The window's options and shared search text as its stream search asks for them at every
// FindNext: the two check boxes, and the search state of the window's module.
class WindowSearchContext : public StreamSearchContext {
 public:
  explicit WindowSearchContext(const TSuchForm& form) : form_(form) {}
  bool caseSensitive() const override { return form_.GrossKleinBeachten->isChecked(); }
  bool wholeWords() const override { return form_.NurGanzeWoerterCheckBox->isChecked(); }
  bool searchModeActive() const override { return searchModuleState().SearchModeActive; }
  QString streamSearchText() const override { return searchModuleState().StreamSearchText; }
  QString documentMarkerPrefix() const override { return searchModuleState().DocumentMarkerPrefix; }

 private:
  const TSuchForm& form_;
};

}  // namespace

TSuchForm::TSuchForm(QWidget* parent) : QDialog(parent) {
  if (!searchWindowServices()) setSearchWindowServices(this);
  setObjectName(QStringLiteral("SuchForm"));
  CreateControls();
  ConnectSortedListPanel();
  FormCreate();
}

TSuchForm::~TSuchForm() {
  // The viewers outlive this body (children go with the base); they must not feed a memo
  // target that is gone.
  Viewer->SetPageHooks(nullptr);
  Viewer2->SetPageHooks(nullptr);
  if (searchWindowServices() == this) setSearchWindowServices(nullptr);
}

void TSuchForm::CreateControls() {
  // A sizeable window without a caption text of its own, in the middle of the desktop.
  setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  setColor(this, platform::clActiveBorder);
  CreateToolBarAndRegions();
  CreateLeftPane();
  CreateBottomBar();
  CreateRightPane();
  CreateHiddenControls();
  ConnectDocumentPane();
  ConnectInDocumentSearch();
  ConnectInternetSearch();
  resize(1035, 536);
  LayoutToolBar();
}

void TSuchForm::CreateHiddenControls() {
  // Hidden at window level.
  chkUnicode = named<QCheckBox>(this, "chkUnicode");
  chkUnicode->hide();
  chkUnicodeBE = named<QCheckBox>(this, "chkUnicodeBE");
  chkUnicodeBE->hide();
  ClipbrdTntEdit = named<QLineEdit>(this, "ClipbrdTntEdit");
  ClipbrdTntEdit->hide();
  PhraseCheckBox =
      named<QCheckBox>(this, "PhraseCheckBox", QStringLiteral("Suche als Phrase (Satz)"));
  PhraseCheckBox->hide();
  OderCheckBox =
      named<QCheckBox>(this, "OderCheckBox",
                       QStringLiteral("die einen oder mehrere Suchbegriffe enthalten (ODER)."));
  OderCheckBox->hide();
  Image1 = named<QLabel>(this, "Image1");
  Image1->setPixmap(pictures::pixmap(pictures::SearchingAddress));
  Image1->hide();
  Image2 = named<QLabel>(this, "Image2");
  Image2->setPixmap(pictures::pixmap(pictures::PlainAddress));
  Image2->hide();
  Image3 = named<QLabel>(this, "Image3");
  Image3->setPixmap(pictures::pixmap(pictures::TopicPicture));
  Image3->hide();

  Search = new TKvStreamSearch(this);
  Search->setObjectName(QStringLiteral("Search"));
  // The stream search reads its options from the window's two check boxes at every step.
  Search->SetContext(std::make_unique<WindowSearchContext>(*this));
  Timer1 = new platform::TTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  Timer1->setEnabled(false);
  Timer2 = new platform::TTimer(this);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  Timer2->setInterval(1000);
  Timer2->setEnabled(false);
  MachPause1 = new TMachPause(this);
  MachPause1->setObjectName(QStringLiteral("MachPause1"));
  MachPause1->setInterval(1000);
}

QList<QWidget*> TSuchForm::hintColorControls() const {
  return {GrossKleinBeachten,
          NurGanzeWoerterCheckBox,
          nurWoerterButton,
          nurSaetzeButton,
          WoerterUndSaetzeButton,
          Label1,
          Label2,
          Label3,
          Label5,
          TntLabel1,
          Label8,
          OderCheckBox,
          PhraseCheckBox,
          SpeedButton1,
          SpeedButton2};
}

void TSuchForm::setViewerMemoHint(const QString& hint) {
  viewerMemoHint_ = hint;
  ViewerMemo->setToolTip(viewerMemoHintsShown_ ? hint : QString());
}

void TSuchForm::setViewerMemoHintsShown(bool shown) {
  viewerMemoHintsShown_ = shown;
  ViewerMemo->setToolTip(shown ? viewerMemoHint_ : QString());
}

void TSuchForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The main window keeps the stored size of this window only while it is not maximized.
  searchModuleState().SearchWindowMaximized = isMaximized();
  FormResize();
}
