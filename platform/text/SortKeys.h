#pragma once
// LCMapStringW with LCMAP_SORTKEY | NORM_IGNORECASE: byte strings that compare (memcmp, the
// shorter first when one is the start of the other) exactly as compareTextIgnoreCase compares
// the texts, so a long list is sorted and freed of equal texts without a locale comparison
// per pair.
#include <QStringView>
#include <cstdint>
#include <memory>

namespace platform {

class IgnoreCaseSortKeys {
 public:
  IgnoreCaseSortKeys();  // the user's locale at the time of construction
  ~IgnoreCaseSortKeys();
  IgnoreCaseSortKeys(const IgnoreCaseSortKeys&) = delete;
  IgnoreCaseSortKeys& operator=(const IgnoreCaseSortKeys&) = delete;

  // Writes the key of `text` to `out` (room for `capacity` bytes) and returns its length; when
  // the room is too small, nothing usable is written and the needed length is returned. -1
  // when this text has no key here: the caller then compares with compareTextIgnoreCase.
  int64_t keyOf(QStringView text, uint8_t* out, int64_t capacity);
  // The first bytes of the same key, at most `capacity` of them, and how many; `complete`
  // tells whether they are the whole key. Costs about what the bytes written cost, however
  // long the text. -1 as above.
  int64_t keyPrefixOf(QStringView text, uint8_t* out, int64_t capacity, bool& complete);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
