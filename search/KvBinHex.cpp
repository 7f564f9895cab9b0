/*
 * Defines TKvBinHex: the constructor creates the model that the header's accessors read through,
 * so model() can be used from construction on. Every other operation defined here does nothing:
 * OpenFile reports false, the selection getters return empty bytes and text, and the paint, resize
 * and change events draw and lay out nothing.
 */
#include "search/KvBinHex.h"

TKvBinHex::TKvBinHex(QWidget* parent) : QWidget(parent), model_(std::make_unique<BinHexModel>()) {}
TKvBinHex::~TKvBinHex() = default;
// Returns false for every name, the empty one included.
bool TKvBinHex::OpenFile(const QString&, bool) {
  return false;
}
void TKvBinHex::SetMode(TKvBinHexMode) {}
void TKvBinHex::GoToPosition(int64_t, bool) {}
void TKvBinHex::GoToStart(bool) {}
void TKvBinHex::GoToEnd(bool) {}
void TKvBinHex::ScrollLinesUp(int) {}
void TKvBinHex::ScrollLinesDown(int) {}
void TKvBinHex::SetSelection(int64_t, int64_t, bool, bool) {}
void TKvBinHex::SelectLineAt(bool, int64_t) {}
void TKvBinHex::SelectAll() {}
void TKvBinHex::SelectNone(bool) {}
QByteArray TKvBinHex::GetSelectionBytes(int64_t) {
  return {};
}
QByteArray TKvBinHex::GetSelectedText() {
  return {};
}
QString TKvBinHex::GetSelectedTextWide() {
  return {};
}
void TKvBinHex::Redraw() {}
void TKvBinHex::SetTextWrap(bool) {}
void TKvBinHex::SetTextWidthFit(bool) {}
void TKvBinHex::SetTextPopupCommands(TKvPopupCommands) {}
void TKvBinHex::SetColor(platform::TColor) {}
void TKvBinHex::SetFontColor(platform::TColor) {}
void TKvBinHex::paintEvent(QPaintEvent*) {}
void TKvBinHex::resizeEvent(QResizeEvent*) {}
void TKvBinHex::changeEvent(QEvent*) {}
