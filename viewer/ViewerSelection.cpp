/*
 * Window-free selection helpers for the viewer's mouse handlers: character classes, word and line
 * expansion through a charAt callback, edge detection, the middle-button scroll step and a small
 * click state machine. LeftPress, DoubleClick and LeftRelease update one MouseState in event
 * order, so a press after a double click arms the triple click and a prompt further press selects
 * the line.
 */
#include "viewer/ViewerSelection.h"

#include <cmath>
#include <cstdlib>

namespace viewerselection {

bool IsLineDelimiter(char16_t c) {
  return c == 13 || c == 10;
}

bool IsWordDelimiter(char16_t c) {
  return (c >= 32 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 94) || c == 96 ||
         (c >= 123 && c <= 127) || c == 13 || c == 10 || c == 9;
}

Range LineOrWordAround(int64_t p, bool word, int charSize, int maxLength,
                       const std::function<int(int64_t)>& charAt) {
  auto stops = [&](int64_t q) {
    const int c = charAt(q);
    if (c < 0) return true;
    return word ? IsWordDelimiter(char16_t(c)) : IsLineDelimiter(char16_t(c));
  };
  int64_t start = p, end = p;
  // Each side scans at most maxLength characters, so the range spans at most 2 * maxLength + 1
  // characters.
  for (int k = 1; k <= maxLength; ++k) {
    const int64_t q = p - int64_t(k) * charSize;
    if (stops(q)) break;
    start = q;
  }
  for (int k = 1; k <= maxLength; ++k) {
    const int64_t q = p + int64_t(k) * charSize;
    if (stops(q)) break;
    end = q;
  }
  // Example: p 10, charSize 2, scanning reaches 8 on the left and 14 on the right, giving start 8
  // and length 14 - 8 + 2 = 8.
  return Range{start, end - start + charSize};
}

Range Between(int64_t a, int64_t b) {
  return a <= b ? Range{a, b - a} : Range{b, a - b};
}

Direction EdgeDirection(int x, int y, int topMargin, int leftMargin, int clientWidth,
                        int clientHeight) {
  // Vertical edges are tested first, so a corner scrolls up or down.
  if (y <= topMargin) return Direction::Up;
  if (y >= clientHeight - 1) return Direction::Down;
  if (x <= leftMargin) return Direction::Left;
  if (x >= clientWidth - 1) return Direction::Right;
  return Direction::None;
}

AutoScrollStep AutoScrollStepFor(int dx, int dy) {
  AutoScrollStep step;
  // Within 16 pixels of the origin nothing scrolls and the cursor stays crAbMove.
  if (std::sqrt(double(dx) * dx + double(dy) * dy) <= 16) return step;
  const int ax = std::abs(dx), ay = std::abs(dy);
  // Example: dx 40, dy -70 gives ay 70, so 4 lines up; ties between ay and ax go vertical.
  const int lines = ay / 16, pixels = (ax / 16) * 8;
  if (dy <= 0 && ay >= ax) return AutoScrollStep{crAbMoveUp, -lines, 0};
  if (dy >= 0 && ay >= ax) return AutoScrollStep{crAbMoveDown, lines, 0};
  if (dx >= 0) return AutoScrollStep{crAbMoveRight, 0, pixels};
  return AutoScrollStep{crAbMoveLeft, 0, -pixels};
}

PressResult LeftPress(MouseState& state, int64_t p, int charSize, uint32_t now,
                      uint32_t doubleClickTime) {
  PressResult result;
  // The unsigned difference keeps the test right when the tick counter wraps.
  if (state.TripleClickArmed && uint32_t(now - state.TripleClickTick) <= doubleClickTime) {
    state.TripleClickArmed = false;
    state.DoubleClickPending = false;
    // ClickPos is read before it is overwritten below, so the line is the one around the earlier
    // click.
    result = PressResult{PressResult::SelectLine, state.ClickPos};
  } else if (state.DoubleClickPending) {
    state.DoubleClickPending = false;
    state.TripleClickArmed = true;
    state.TripleClickTick = now;
    result.kind = PressResult::KeepSelection;
  }
  state.MouseSelecting = true;
  state.SelAnchor = p;
  state.ShiftAnchor = p;
  // One character before the boundary; with p at 0 or -1 it is negative, so a following
  // DoubleClick refuses.
  state.ClickPos = p - charSize;
  state.DoubleClickPending = false;
  return result;
}

bool ShiftPress(const MouseState& state, int64_t p, Range& range) {
  if (p < 0) return false;
  range = Between(state.ShiftAnchor < 0 ? 0 : state.ShiftAnchor, p);
  return true;
}

bool DoubleClick(MouseState& state) {
  if (state.ClickPos < 0) return false;
  state.DoubleClickPending = true;
  state.TripleClickArmed = false;
  return true;
}

void LeftRelease(MouseState& state) {
  state.MouseSelecting = false;
  // Only the drag ends: ShiftAnchor and ClickPos stay for later shift-clicks and double clicks.
  state.SelAnchor = -1;
}

}  // namespace viewerselection
