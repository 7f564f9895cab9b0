/*
 * Undoes NTFS update-sequence protection on a raw multi-sector record before its fields are read.
 */
#include "platform/ntfs/NtfsRecord.h"

namespace platform::ntfs {

bool applyUpdateSequence(uint8_t* record, int size) {
  const int offset = le16(record + 4), count = le16(record + 6);
  // A 1024-byte record needs count 3: the check value plus one saved pair for each 512-byte
  // sector.
  if (count < 2 || offset % 2 != 0 || (count - 1) * kUpdateSequenceStride != size ||
      offset + 2 * count > size)
    return false;
  const uint8_t* usa = record + offset;
  for (int i = 1; i < count; ++i) {
    // Each sector's last two bytes must hold the check value before the saved pair replaces them.
    uint8_t* tail = record + i * kUpdateSequenceStride - 2;
    if (tail[0] != usa[0] || tail[1] != usa[1]) return false;
    tail[0] = usa[2 * i];
    tail[1] = usa[2 * i + 1];
  }
  return true;
}

}  // namespace platform::ntfs
