#pragma once
// Finding a record by its number in a list sorted by record number, as the reader and the
// drive file list both look up the parent of every record.
#include <cstddef>
#include <cstdint>

namespace filelist {

// The index of the item whose record number (recordOf(item)) is record, in items sorted by
// ascending record number; -1 when none has it. The last item is compared first, then the
// list is halved.
template <typename Items, typename RecordOf>
int indexOfRecord(const Items& items, uint64_t record, const RecordOf& recordOf) {
  if (items.empty()) return -1;
  if (recordOf(items.back()) == record) return int(items.size() - 1);
  int64_t low = 0, high = int64_t(items.size()) - 1;
  while (low <= high) {
    const int64_t middle = low + (high - low) / 2;
    const uint64_t value = recordOf(items[size_t(middle)]);
    if (value < record)
      low = middle + 1;
    else if (value > record)
      high = middle - 1;
    else
      return int(middle);
  }
  return -1;
}

}  // namespace filelist
