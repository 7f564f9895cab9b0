// The search window's frame: the title bar above, the splitter with the two panes, the bottom
// bar below.
#include <QVBoxLayout>

#include "app/DesignControls.h"
#include "app/Pictures.h"
#include "app/SearchWindowHost.h"
#include "app/TitleBar.h"
#include "search/SuchForm.h"
#include "search/SuchFormRegions.h"

using namespace design;
using namespace suchform;

void TSuchForm::CreateToolBarAndRegions() {
  const QString arialUnicode = QStringLiteral("Arial Unicode MS");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // Tool bar: title, separator, help and settings at the right edge.
  titleBar_ = new TTitleBar(this, pixelFont(arialUnicode, 18, true));
  ToolBar1 = titleBar_;
  SpeedButton3 = titleBar_->SpeedButton3;
  ToolButton1 = titleBar_->ToolButton1;
  SpeedButton1 = titleBar_->SpeedButton1;
  SpeedButton2 = titleBar_->SpeedButton2;
  ToolBar1->setFixedHeight(40);
  layout->addWidget(ToolBar1);
  setFontColor(SpeedButton1, platform::clWhite);
  connect(SpeedButton2, &QToolButton::clicked, this, &TSuchForm::SpeedButton2Click);

  Splitter1 = named<QSplitter>(this, "Splitter1", Qt::Horizontal);
  Splitter1->setHandleWidth(2);
  Splitter1->setChildrenCollapsible(false);
  Splitter1->setOpaqueResize(true);
  Splitter1->setStyleSheet(QStringLiteral("QSplitter::handle { background: silver; }"));
  layout->addWidget(Splitter1, 1);
  PanelLinks = named<QFrame>(Splitter1, "PanelLinks");
  PanelLinks->resize(kLeftPane);
  PanelLinks->setMinimumWidth(460);
  PanelRechts = named<QFrame>(Splitter1, "PanelRechts");
  PanelRechts->resize(kRightPane);
  PanelRechts->setMinimumWidth(100);
  Splitter1->addWidget(PanelLinks);
  Splitter1->addWidget(PanelRechts);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({483, 534});

  PanelUnten = named<QFrame>(this, "PanelUnten");
  PanelUnten->setFixedHeight(63);
  PanelUnten->resize(kBottomBar);
  layout->addWidget(PanelUnten);
}

void TSuchForm::SpeedButton2Click() {
  // Held while a search goes on: the sorted-list panel it opens would run inside the search.
  if (searchRunGoesOn()) return;
  platform::guarded([] {
    if (const SearchWindowHost& host = searchWindowHost()) host.showSettings();
  });
}

void TSuchForm::LayoutToolBar() {
  titleBar_->layoutFor(width());
}
