#pragma once
// TKvBinHex: the paged text viewer control. It shows a file of any size page by page from its
// model (BinHexModel.h), which draws each page into an off-screen picture; the control copies
// that picture to the screen and drives the two scroll bars.
#include <QByteArray>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "platform/ClassLib.h"
#include "search/BinHexModel.h"
#include "search/StreamSearch.h"

class QScrollBar;
class TKvStreamSearch;

class TKvBinHex : public QWidget {
  Q_OBJECT
 public:
  explicit TKvBinHex(QWidget* parent = nullptr);
  ~TKvBinHex() override;

  BinHexModel& model() { return *model_; }
  const BinHexModel& model() const { return *model_; }

  // An empty name closes the file; the name already open returns true at once.
  bool OpenFile(const QString& name, bool redraw = true);
  TKvBinHexMode Mode() const { return model_->Mode(); }
  void SetMode(TKvBinHexMode mode);
  void GoToPosition(int64_t offset, bool redraw = true);
  void GoToStart(bool redraw = true);
  void GoToEnd(bool redraw = true);
  void ScrollLinesUp(int n);
  void ScrollLinesDown(int n);
  void SetSelection(int64_t start, int64_t length, bool scroll = true, bool report = true);
  void SelectLineAt(bool word, int64_t offset);
  void SelectAll();
  void SelectNone(bool report = true);
  QByteArray GetSelectionBytes(int64_t limit = 0);
  QByteArray GetSelectedText();
  QString GetSelectedTextWide();
  void Redraw();
  int LinesNum() const { return model_->LinesNum(); }

  QString FileName() const { return model_->FileName(); }
  int64_t FileSize() const { return model_->FileSize(); }
  int64_t ViewPos() const { return model_->ViewPos(); }
  int64_t SelStart() const { return model_->SelStart(); }
  int64_t SelLength() const { return model_->SelLength(); }
  bool AtEnd() const { return model_->AtEnd(); }

  bool TextWrap() const { return model_->TextWrap(); }
  void SetTextWrap(bool on);
  bool TextWidthFit() const { return model_->TextWidthFit; }
  void SetTextWidthFit(bool on);
  TKvPopupCommands TextPopupCommands() const { return model_->TextPopupCommands; }
  void SetTextPopupCommands(TKvPopupCommands commands);
  platform::TColor Color() const { return model_->Color; }
  void SetColor(platform::TColor color);      // background
  void SetFontColor(platform::TColor color);  // text colour of the drawing font
  void SetFontOEM(const QFont& font) { model_->FontOEM = font; }
  TKvStreamSearch& StreamSearch() { return model_->StreamSearch(); }
  // OnSearchProgress: handed to the viewer's own stream search.
  void SetOnSearchProgress(TKvStreamSearchProgress handler);
  // The search window's coupling (memo feed); nullptr restores the plain drawing.
  void SetPageHooks(BinHexPageHooks* hooks) { model_->SetPageHooks(hooks); }

 signals:
  void OnScroll();
  void OnSelectionChange();
  void OnOptionsChange();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ApplyScrollBars();
  void PrepareScrollBars();
  void LayoutScrollBars();
  void VerticalScrolled(int action);
  void HorizontalScrolled(int value);
  QRect ClientRect() const;

  std::unique_ptr<BinHexModel> model_;
  QScrollBar* vertical_ = nullptr;
  QScrollBar* horizontal_ = nullptr;
  bool applyingBars_ = false;
};
