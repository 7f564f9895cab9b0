#pragma once
// The model of the paged viewer TKvBinHex without a window: the loaded window of the file,
// positions, selection, line finding and wrapping, and the page drawn into an off-screen
// picture. The control (KvBinHex.h) gives it its size and font and shows the picture.
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/KvEncoding.h"
#include "engine/SharedViewerFile.h"
#include "platform/classlib/ClassLib.h"
#include "platform/files/WinFiles.h"
#include "viewer/ViewerHitTest.h"

class QPainter;
class TKvStreamSearch;

enum TKvBinHexMode : uint8_t {
  vbmodeText = 0,
  vbmodeBinary = 1,
  vbmodeHex = 2,
  vbmodeUnicode = 3,
  vbmodeUHex = 4,
};

enum TKvPopupCommand : uint8_t {
  vpCmdCopy = 1,
  vpCmdCopyHex = 2,
  vpCmdSelectLine = 4,
  vpCmdSelectAll = 8,
  vpCmdEncMenu = 16,
};
using TKvPopupCommands = uint8_t;

// One drawn line: its characters as read, where its text starts on the picture (x already
// shifted by the horizontal scroll) and the file offset of its first character.
struct TStrPosition {
  QString Text;
  QPoint Point;
  int64_t Position = 0;
};

// The table of the lines of the last drawn page (at most 200), for the mouse handling.
class TStrPositions {
 public:
  static constexpr int MaxCount = 200;
  void Clear(int charSize);
  void Add(const QString& text, QPoint point, int64_t position);
  int Count() const { return Count_; }
  int CharSize() const { return CharSize_; }
  const TStrPosition& Item(int index) const { return Items_[index]; }

 private:
  int Count_ = 0;
  int CharSize_ = 1;
  std::array<TStrPosition, MaxCount> Items_;
};

// A scroll bar as the page leaves it; hidden bars have all values 0.
struct BinHexScrollBar {
  bool visible = false;
  int minimum = 0;
  int maximum = 0;
  int page = 0;
  int position = 0;
};

// Where the search window later takes over the drawn lines (the overlay memo). The default
// draws each line on the picture and nothing else.
class BinHexPageHooks {
 public:
  virtual ~BinHexPageHooks() = default;
  // Output of one drawn line (and of the read-error line) at x, y (top of the line), with
  // tabs as they are in the file. painter is null while the picture is not painted (a hidden
  // viewer); the pen holds the text colour.
  virtual void OutputTextLine(QPainter* painter, int x, int y, const QString& line);
  // Before the first line of a text page, with the page's ViewPos.
  virtual void PageStarted(int64_t viewPos);
  // After the last line of a text page.
  virtual void PageFinished();
  // After the vertical bar was set up for a page (shown or hidden).
  virtual void VerticalBarUpdated(bool shown);
  // In place of a page when there is nothing to show (no file, or an empty one).
  virtual void NothingShown();
  // The viewer's TextTabSize, set before each page: the default output widens tabs with it,
  // as the line measuring does.
  int TabSize = 8;
};

class BinHexModel {
 public:
  static constexpr int MaxLength = 2048;
  static constexpr int MaxLinesPerPage = 200;
  static constexpr int CopyLimitMiB = 16;

  // file: the handle every viewer of its owner shares; it outlives the model.
  explicit BinHexModel(SharedViewerFile& file);
  ~BinHexModel();
  BinHexModel(const BinHexModel&) = delete;
  BinHexModel& operator=(const BinHexModel&) = delete;

  // --- file
  bool OpenFile(const QString& name, bool redraw);
  bool OpenSource(bool newFile);
  void CloseSource();
  void ReadBuffer();
  bool ReadSource(char* destination, int64_t count, int64_t offset);
  // Takes the file as it is now when it changed since the viewer last read it: a new size
  // (the view, window and selection kept within it), new bytes, or no file (nothing shown).
  // Every move, selection, copy and redraw asks first; true when anything was taken.
  bool FollowFile();
  bool SourceIsOpen() const;
  void DetectUnicodeOrder();

  // --- positions
  int CharSize() const { return IsUnicodeMode() ? 2 : 1; }
  bool IsUnicodeMode() const { return Mode_ == vbmodeUnicode || Mode_ == vbmodeUHex; }
  bool IsTextMode() const { return Mode_ == vbmodeText || Mode_ == vbmodeUnicode; }
  int64_t AlignPos(int64_t offset) const {
    return IsUnicodeMode() ? offset - (offset & 1) : offset;
  }
  int64_t LastPos() const {
    const int64_t last = AlignPos(FileSize_) - CharSize();
    return last > 0 ? last : 0;
  }
  int64_t NextPos(int64_t offset, bool forward, int64_t n) const {
    return forward ? offset + n * CharSize() : offset - n * CharSize();
  }
  bool FileIsEmpty() const { return FileSize_ < CharSize(); }
  bool OutOfBuffer(int64_t offset) const {
    return offset < 0 || offset > LastPos() || offset < BufferOffset_ ||
           offset >= BufferOffset_ + 3 * int64_t(BufferSize_);
  }
  char16_t CharAt(int64_t offset) const;
  void SetViewPos(int64_t offset, bool redraw);
  void GoToPosition(int64_t offset, bool redraw);
  void ScrollLinesUp(int n);
  void ScrollLinesDown(int n);

  // --- lines
  int ReadLineChars(bool forward, QString& text, int64_t offset);
  int64_t NextLinePos(bool forward, QString& text, int64_t offset);
  void SetPosTextLines(int n, bool forward, bool redraw, int64_t offset);
  void ScrollTextLines(int n, bool forward);
  void GoToStart(bool redraw);
  void GoToEnd(bool redraw);
  int LinesNum() const;
  void ScrollIntoView(int64_t offset, int linesAbove, int charsLeft);
  // Pixel x of the offset's character on the last page; false when it was not drawn.
  bool CoordFromPos(int64_t offset, QPoint& point) const;
  int64_t PosFromCoord(int x, int y) const;
  // The page's margins: the mouse handling takes the edges of the drawn text from them.
  int LeftMarginPixels() const { return LeftMargin(); }
  static constexpr int TopMarginPixels = 0;

  // --- selection
  void SetSelection(int64_t start, int64_t length, bool scroll, bool report);
  void SelectLineAt(bool word, int64_t offset);
  void SelectAll();
  void SelectNone(bool report);
  QByteArray GetSelectionBytes(int64_t limit);
  QByteArray GetSelectedText();
  QString GetSelectedTextWide();

  // --- drawing
  void Redraw();
  void DrawPage(int width, int height, TStrPositions& positions);
  void UpdateScrollBars();
  int MaxLineWidth() const;
  int MaxHScroll() const;
  void SetHScroll(int pixels, bool redraw);
  void Resize(int clientWidth, int clientHeight);  // the control's resize rule
  const QImage& Bitmap() const { return Bitmap_; }
  const TStrPositions& StrPositions() const { return StrPositions_; }
  const BinHexScrollBar& VerticalBar() const { return VerticalBar_; }
  const BinHexScrollBar& HorizontalBar() const { return HorizontalBar_; }

  // --- properties
  TKvBinHexMode Mode() const { return Mode_; }
  void SetMode(TKvBinHexMode mode);
  TKvEncoding TextEncoding = vEncANSI;
  int TextWidth = 80;
  int TextWidthHex = 16;
  int TextWidthUHex = 8;
  bool TextWidthFit = false;
  bool TextWidthFitHex = false;
  bool TextWidthFitUHex = false;
  bool TextWrap() const { return TextWrap_; }
  void SetTextWrap(bool on);
  bool TextNonPrintable = false;
  bool TextOemSpecial = false;
  bool TextGutter = false;
  int TextGutterWidth = 10;
  platform::TColor TextColorHex = platform::clNavy;
  platform::TColor TextColorHex2 = platform::clBlue;
  platform::TColor TextColorHexBack = 0xECECEC;
  platform::TColor TextColorLines = platform::clGray;
  platform::TColor TextColorError = platform::clRed;
  platform::TColor TextColorGutter = platform::clSilver;
  int TextSearchIndentVert() const { return TextSearchIndentVert_; }
  void SetTextSearchIndentVert(int lines);  // clamped to 0..80
  int TextSearchIndentHorz() const { return TextSearchIndentHorz_; }
  void SetTextSearchIndentHorz(int chars);  // clamped to 0..80
  int TextTabSize() const { return TextTabSize_; }
  void SetTextTabSize(int columns);  // clamped to 1..16
  TKvPopupCommands TextPopupCommands =
      vpCmdCopy | vpCmdCopyHex | vpCmdSelectLine | vpCmdSelectAll | vpCmdEncMenu;
  QFont Font;     // "Courier New", 10 points
  QFont FontOEM;  // "Terminal", 9 points
  QFont FontFooter;
  platform::TColor FontColor = platform::clWindowText;
  platform::TColor Color = platform::clWindow;  // background
  bool Enabled = true;

  // --- state
  QString FileName() const { return FileName_; }
  int64_t FileSize() const { return FileSize_; }
  bool ReadOK() const { return ReadOK_; }
  int UnicodeOrder() const { return UnicodeOrder_; }
  int64_t BufferOffset() const { return BufferOffset_; }
  int BufferSize() const { return BufferSize_; }
  int64_t ViewPos() const { return ViewPos_; }
  int64_t PageBytes() const { return PageBytes_; }
  bool AtEnd() const { return AtEnd_; }
  int HScrollPos() const { return HScrollPos_; }
  int64_t SelStart() const { return SelStart_; }
  int64_t SelLength() const { return SelLength_; }
  int HexDigits() const { return HexDigits_; }
  int LineHeight() const { return LineHeight_; }
  int CharWidth() const { return CharWidth_; }
  bool Monospaced() const { return Monospaced_; }
  int ClientWidth() const { return ClientWidth_; }
  int ClientHeight() const { return ClientHeight_; }
  void SetClientSize(int width, int height);
  TKvStreamSearch& StreamSearch() { return *StreamSearch_; }

  // --- notifications to the control
  std::function<void()> AfterRedraw;          // scroll bars and paint
  std::function<void()> SelectionChanged;     // OnSelectionChange
  std::function<void()> PopupItemsChanged;    // UpdatePopupItems
  std::function<void()> StopTimers;           // CloseSource and SetMode stop the auto-scroll
  void SetPageHooks(BinHexPageHooks* hooks);  // nullptr: the default drawing
  // Whether pages are painted into the picture; a hidden viewer only lays its lines out, and
  // paints the picture when it is shown again.
  void SetPaintPicture(bool on);
  bool PictureStale() const { return PictureStale_; }

  // Draws one line with the viewer's tab rule (tabs to the next multiple of TextTabSize).
  void DrawTextLine(QPainter& painter, int x, int y, const QString& line) const;

 private:
  void ResetFileState();
  void TakeFileSize(int64_t size);
  static int HexDigitsFor(int64_t size);
  std::vector<viewerhittest::Line> HitTestLines() const;
  void AllocBuffer();
  void ShowViewerError(const QString& format);
  QFont DrawingFont() const;
  QColor TextColor() const;
  QColor BackgroundColor() const;
  int LeftMargin() const { return TextGutter ? TextGutterWidth + 2 : 2; }
  void FillBackground(int width, int height);
  void FontMetrics(QPainter& painter);
  QString DisplayString(const QString& line, bool endsWithEol) const;
  int DisplayWidth(const QString& line) const;
  bool GetCharExtents(const QString& line, std::vector<int>& extents) const;
  bool LineEndsWithEol(const QString& text, int64_t p) const;
  bool LineStartsAfterEol(int64_t p) const;
  unsigned char BufferByte(int64_t index) const {
    const int64_t size = int64_t(Buffer_.size());
    if (index < 0 || index >= size) return 0;
    int64_t at = index + BufferRotation_;
    if (at >= size) at -= size;
    return static_cast<unsigned char>(Buffer_[size_t(at)]);
  }
  bool ReadWindow(int64_t offset);
  void DrawSelection(QPainter& painter, const QString& text, int x, int64_t p, int y);
  void DrawReadErrorLine(QPainter* painter);

  SharedViewerFile& File_;
  TKvBinHexMode Mode_ = vbmodeText;
  bool TextWrap_ = false;
  int TextSearchIndentVert_ = 5;
  int TextSearchIndentHorz_ = 5;
  int TextTabSize_ = 8;

  QString FileName_;
  int64_t FileSize_ = 0;
  bool ReadOK_ = true;
  int UnicodeOrder_ = 0;
  bool SourceIsFile_ = false;
  // The loaded window as a ring: the byte of BufferOffset + i lies at (i + BufferRotation_)
  // modulo its size, so a move reads only the bytes the window did not hold yet.
  std::vector<char> Buffer_;
  int64_t BufferRotation_ = 0;
  uint64_t BufferHandleGeneration_ = 0;
  int64_t BufferFileSize_ = -1;
  std::optional<platform::FileStamp> BufferStamp_;  // of the file when the window was last read
  bool BufferTrusted_ = false;       // that stamp vouches for the bytes (platform::stampSettled)
  int64_t BufferLoadedOffset_ = -1;  // BufferOffset of the bytes the ring holds; -1: none
  // The lines of the last page laid out, kept while nothing they depend on has changed, so
  // that redrawing the same page (a new selection, a second redraw) lays nothing out again.
  struct PageLine {
    QString text;
    int64_t position = 0;
    int64_t next = -1;
    bool endsWithEol = false;
    bool startsAfterEol = false;
  };
  struct LayoutKey {
    int64_t viewPos = -1, bufferOffset = 0, fileSize = 0;
    uint64_t contentVersion = 0;
    int bitmapWidth = 0, lines = 0, lineHeight = 0, mode = 0, unicodeOrder = 0, tabSize = 0;
    int gutterWidth = 0;
    bool wrap = false, nonPrintable = false, gutter = false;
    QFont font;
    bool operator==(const LayoutKey&) const = default;
  };
  std::vector<PageLine> PageLines_;
  LayoutKey LayoutKey_;
  bool LayoutValid_ = false;
  uint64_t ContentVersion_ = 0;
  QFont MetricsFont_;
  bool MetricsValid_ = false;
  bool PaintPicture_ = true;
  bool PictureStale_ = false;
  int BitmapWidth_ = 0;
  int BitmapHeight_ = 0;
  int BufferSize_ = 0;
  int64_t BufferOffset_ = 0;
  int64_t ViewPos_ = 0;
  int64_t PageBytes_ = 0;
  bool AtEnd_ = false;
  int HScrollPos_ = 0;
  int WidestScrollWidth_ = 0;
  int64_t SelStart_ = 0;
  int64_t SelLength_ = 0;
  int HexDigits_ = 8;
  int LineHeight_ = 8;
  char16_t FirstChar_ = u' ';
  int CharWidth_ = 4;
  bool Monospaced_ = false;
  int ClientWidth_ = 200;
  int ClientHeight_ = 150;
  int LastClientHeight_ = 0;

  std::shared_ptr<std::vector<uchar>> BitmapMemory_;
  QImage Bitmap_;
  TStrPositions StrPositions_;
  BinHexScrollBar VerticalBar_;
  BinHexScrollBar HorizontalBar_;
  std::unique_ptr<TKvStreamSearch> StreamSearch_;
  BinHexPageHooks DefaultHooks_;
  BinHexPageHooks* Hooks_ = &DefaultHooks_;
};
