/*
 * Maps page points to file offsets and back using only the recorded lines and a callback that
 * measures character extents; both functions scale character columns by charSize, the bytes per
 * character.
 */
#include "viewer/ViewerHitTest.h"

namespace viewerhittest {

int64_t PosFromCoord(const std::vector<Line>& lines, int lineHeight, int charSize, int x, int y,
                     const LineExtents& extents) {
  if (lines.empty()) return -1;
  if (y < lines.front().y) return lines.front().position;
  int index = -1;
  for (int i = 0; i < int(lines.size()); ++i) {
    // A line owns the band [y, y + lineHeight); a point in a gap between lines, or below them all,
    // falls through to the end of the last line.
    if (lines[size_t(i)].y <= y && y < lines[size_t(i)].y + lineHeight) {
      index = i;
      break;
    }
  }
  if (index < 0) return lines.back().position + int64_t(lines.back().length) * charSize;
  const Line& line = lines[size_t(index)];
  if (x <= line.x) return line.position;
  std::vector<int> e;
  // length + 1 extents are needed so that every character has both a start and an end.
  if (!extents(index, e) || int(e.size()) < line.length + 1) return -1;
  for (int j = 1; j <= line.length; ++j) {
    // The boundary before character j while the point lies left of that character's middle.
    if ((e[size_t(j - 1)] + e[size_t(j)]) / 2 + line.x > x)
      return line.position + int64_t(j - 1) * charSize;
  }
  return line.position + int64_t(line.length) * charSize;
}

bool CoordFromPos(const std::vector<Line>& lines, int charSize, int64_t offset,
                  const LineExtents& extents, int& x, int& y) {
  std::vector<int> e;
  for (int i = 0; i < int(lines.size()); ++i) {
    const Line& line = lines[size_t(i)];
    if (offset < line.position || offset > line.position + int64_t(line.length) * charSize)
      continue;
    // Example: charSize 2, a line at 100 and offset 106 give column 3, so x is extents[3], the end
    // of the third character.
    const int64_t column = (offset - line.position) / charSize;
    if (!extents(i, e) || column >= int64_t(e.size())) continue;
    x = e[size_t(column)] + line.x;
    y = line.y;
    return true;
  }
  return false;
}

}  // namespace viewerhittest
