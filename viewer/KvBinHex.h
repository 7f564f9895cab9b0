#pragma once
// TKvBinHex: the paged text viewer control. It shows a file of any size page by page from its
// model (BinHexModel.h), which draws each page into an off-screen picture; the control copies
// that picture to the screen and drives the two scroll bars.
#include <QByteArray>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "engine/StreamSearch.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/GuardedEvents.h"
#include "viewer/BinHexModel.h"
#include "viewer/ViewerSelection.h"

class QAction;
class QMenu;
class QScrollBar;
class TKvStreamSearch;
namespace platform {
class TTimer;
}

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

  // --- mouse, keys, popup and clipboard (KvBinHexInput.cpp, KvBinHexPopup.cpp)
  // Offsets and points in client coordinates (the drawn page's own, inside the frame).
  QRect ClientArea() const { return ClientRect(); }
  int64_t PosFromCoord(int x, int y) const { return model_->PosFromCoord(x, y); }
  bool CoordFromPos(int64_t offset, QPoint& point) const {
    return model_->CoordFromPos(offset, point);
  }
  void ScrollIntoView(int64_t offset, int linesAbove, int charsLeft);
  // Ctrl+C and Ctrl+Insert: the selection as text (at most the copy limit of 16 MiB).
  void CopyToClipboard(bool asHexadecimal = false);
  void SetAutoScroll(bool on);
  bool AutoScrollMode() const { return mouse_.AutoScrollMode; }
  // Ctrl+wheel: one size up or down; true when the line height changed.
  bool ZoomFont(bool larger);
  // The key-down handling (the search window forwards keys of its memo here); true when the
  // key was consumed.
  bool KeyDown(int key, Qt::KeyboardModifiers modifiers);
  void ExtendSelectionTo(int x, int y);
  void UpdatePopupItems();
  // The action of "Text in Suchleiste links übertragen": in a Unicode mode the selected text,
  // characters 0 as blanks, goes out through SearchFieldText.
  void CopySelectionToSearchField();
  QMenu* PopupMenu() const { return popupMenu_; }
  QAction* TextToSearchFieldItem() const { return textToSearchFieldItem_; }
  QAction* EncodingItem() const { return encodingItem_; }
  const viewerselection::MouseState& MouseState() const { return mouse_; }
  platform::TTimer* SelectionTimer() const { return selectionTimer_; }
  platform::TTimer* AutoScrollTimer() const { return autoScrollTimer_; }
  // The timers' ticks, with the cursor where QCursor::pos() says.
  void SelectionTimerTick();
  void AutoScrollTimerTick();
  // The cursor shape the auto-scroll shows now (viewerselection::AutoScrollCursor, or 0 for
  // the I-beam).
  int AutoScrollCursorShape() const { return autoScrollCursor_; }
  // GetTickCount for the triple click (tests set their own clock); nullptr: the system's.
  static void SetTickSource(uint32_t (*tickCount)());

 signals:
  void OnScroll();
  void OnSelectionChange();
  void OnOptionsChange();
  // Before the viewer handles a mouse move over it (the search window shows its memo).
  void MouseMoving();
  // The text the popup item hands to the search window's left search field.
  void SearchFieldText(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetUpInput();
  void SetUpPopupMenu();
  void ResetMouseState();
  void LeftButtonDown(QPoint client, Qt::KeyboardModifiers modifiers);
  void PaintAutoScrollSymbol(QPainter& painter);
  void SetAutoScrollCursor(int shape);
  void ScrollHorizontally(int pixels);
  QPoint ClientPoint(QPoint widgetPoint) const;
  QPoint CursorClientPoint() const;
  void ApplyScrollBars();
  void PrepareScrollBars();
  void LayoutScrollBars();
  void VerticalScrolled(int action);
  void HorizontalScrolled(int action);
  QRect ClientRect() const;

  std::unique_ptr<BinHexModel> model_;
  QScrollBar* vertical_ = nullptr;
  QScrollBar* horizontal_ = nullptr;
  bool applyingBars_ = false;

  viewerselection::MouseState mouse_;
  platform::TTimer* selectionTimer_ = nullptr;   // 50 ms: selecting beyond an edge
  platform::TTimer* autoScrollTimer_ = nullptr;  // 100 ms: the middle-button auto-scroll
  int autoScrollCursor_ = 0;
  int wheelRemainder_ = 0;  // wheel units short of one notch
  QMenu* popupMenu_ = nullptr;
  QAction* textToSearchFieldItem_ = nullptr;
  QAction* encodingItem_ = nullptr;
};
