#pragma once
// The selection rules of the viewer's mouse handling without a window: word and line bounds,
// the press, double-click and triple-click state, the edge that starts the selection
// auto-scroll and the step of the middle-button auto-scroll.
#include <cstdint>
#include <functional>

namespace viewerselection {

// LineDelimiters: CR and LF.
bool IsLineDelimiter(char16_t c);
// WordDelimiters: 32-47, 58-64, 91-94, 96, 123-127, CR, LF and TAB; letters, digits, the
// underscore and every character from 128 on belong to words.
bool IsWordDelimiter(char16_t c);

struct Range {
  int64_t start = 0;
  int64_t length = 0;
  bool operator==(const Range&) const = default;
};

// The line (word false) or the word around the character at p, as SelectLineAt selects it:
// up to maxLength characters to either side, stopping before a delimiter or where charAt gives
// -1 (outside the loaded window). The character at p always belongs to it.
Range LineOrWordAround(int64_t p, bool word, int charSize, int maxLength,
                       const std::function<int(int64_t offset)>& charAt);

// The range between two boundaries, in either order (the character at the larger end is not
// part of it).
Range Between(int64_t a, int64_t b);

enum class Direction : uint8_t { None, Up, Down, Left, Right };

// The edge a dragging pointer has reached: up at or above the top margin, down on the last
// row, left at or before the left margin, right on the last column.
Direction EdgeDirection(int x, int y, int topMargin, int leftMargin, int clientWidth,
                        int clientHeight);

// Cursor numbers of the middle-button auto-scroll.
enum AutoScrollCursor : int {
  crAbMove = -30,
  crAbMoveUp = -31,
  crAbMoveDown = -32,
  crAbMoveLeft = -33,
  crAbMoveRight = -34,
};

// One tick of the middle-button auto-scroll for the pointer at (dx, dy) from the origin: the
// cursor, and lines to scroll (negative up) or pixels to scroll (negative left).
struct AutoScrollStep {
  AutoScrollCursor cursor = crAbMove;
  int lines = 0;
  int pixels = 0;
  bool operator==(const AutoScrollStep&) const = default;
};
AutoScrollStep AutoScrollStepFor(int dx, int dy);

// The mouse state of one viewer; every field starts as after ResetFileState.
struct MouseState {
  bool MouseSelecting = false;
  int64_t SelAnchor = -1;
  int64_t ShiftAnchor = -1;  // the fixed end of a shift-click, kept after the button came up
  int64_t ClickPos = -1;     // the character a double or triple click selects around
  bool DoubleClickPending = false;
  bool TripleClickArmed = false;
  uint32_t TripleClickTick = 0;
  Direction AutoSelectDirection = Direction::None;
  bool AutoScrollMode = false;
  int AutoScrollOriginX = 0;
  int AutoScrollOriginY = 0;
};

// What a left press without Shift does to the selection before it starts a drag.
struct PressResult {
  enum Kind { SelectLine, KeepSelection, ClearSelection } kind = ClearSelection;
  int64_t lineAt = -1;  // SelectLine: the character whose line is selected
};

// A left press at boundary p (-1: none) at tick `now`: a press within the double-click time
// after the press that followed a double click selects the line; the press that follows a
// double click arms that; any other press clears the selection. Then the drag starts at p.
PressResult LeftPress(MouseState& state, int64_t p, int charSize, uint32_t now,
                      uint32_t doubleClickTime);

// A shift-left press at p: the range between the first click's point and p. A shift-click
// before any press since the file opened runs from the start of the file. False when p is -1.
bool ShiftPress(const MouseState& state, int64_t p, Range& range);

// A double click: true when a word is to be selected around state.ClickPos.
bool DoubleClick(MouseState& state);

// The left button came up.
void LeftRelease(MouseState& state);

}  // namespace viewerselection
