#pragma once
// Where a point of the viewer's drawn page lies in the file, and where an offset lies on the
// page, from the lines the page recorded (no window involved).
#include <cstdint>
#include <functional>
#include <vector>

namespace viewerhittest {

// One recorded line of the page: the file offset of its first character, its length in
// characters and where its text starts on the page (x already shifted by the horizontal scroll).
struct Line {
  int64_t position = 0;
  int length = 0;
  int x = 0;
  int y = 0;
};

// The character extents of line `index`: extents[j] is the pixel offset of the end of its j-th
// character from the line's start, extents[0] is 0; false when they cannot be measured.
using LineExtents = std::function<bool(int index, std::vector<int>& extents)>;

// The character boundary nearest the point: above the first line its start, below all lines
// the end of the last one, left of a line its start, otherwise the boundary before the first
// character whose middle lies right of the point. -1 without lines or without extents.
int64_t PosFromCoord(const std::vector<Line>& lines, int lineHeight, int charSize, int x, int y,
                     const LineExtents& extents);

// Where the offset lies on the page: the first line that holds it (its end included) and can
// be measured; false when no such line was drawn.
bool CoordFromPos(const std::vector<Line>& lines, int charSize, int64_t offset,
                  const LineExtents& extents, int& x, int& y);

}  // namespace viewerhittest
