#include "platform/text/SortKeys.h"

#include <QChar>
#include <QLocale>
#include <algorithm>
#include <vector>

#if VARNIK_HAVE_ICU
#include <unicode/ucol.h>
#include <unicode/uiter.h>
#endif

namespace platform {

struct IgnoreCaseSortKeys::State {
  // The C locale compares the case-folded UTF-16 units, not by a language's order.
  bool plainOrder = QLocale::system().language() == QLocale::C;
#if VARNIK_HAVE_ICU
  UCollator* collator = nullptr;
#endif
  // Folding of single units as the comparison of the C locale folds them; 0 while not looked
  // up (only 0 folds to 0, and it is handled with ASCII).
  std::vector<char16_t> folded;

  State() {
#if VARNIK_HAVE_ICU
    if (!plainOrder) {
      // The settings of the platform's locale comparison (QCollator over ICU, ignoring case).
      UErrorCode status = U_ZERO_ERROR;
      collator = ucol_open(QLocale::system().bcp47Name().toLatin1().constData(), &status);
      if (U_FAILURE(status)) {
        collator = nullptr;
      } else {
        ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
        ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
      }
    }
#endif
    if (plainOrder) folded.assign(0x10000, 0);
  }
  ~State() {
#if VARNIK_HAVE_ICU
    if (collator) ucol_close(collator);
#endif
  }
  char16_t foldUnit(char16_t unit) {
    char16_t& known = folded[unit];
    if (known == 0) known = char16_t(QChar::toCaseFolded(char32_t(unit)));
    return known;
  }
  // The C locale's key: the folded units, each written as UTF-8 writes a code point of that
  // value, which keeps the order of the units. A text with surrogates has none: the
  // comparison folds those as pairs.
  int64_t plainKey(QStringView text, uint8_t* out, int64_t capacity) {
    const int64_t needed = 3 * int64_t(text.size());
    if (needed > capacity) return needed;
    bool complete = false;
    return plainUnits<false>(text, out, capacity, complete);
  }
  // As many of the key's units as fit whole into `capacity` bytes.
  int64_t plainPrefix(QStringView text, uint8_t* out, int64_t capacity, bool& complete) {
    if (3 * int64_t(text.size()) <= capacity)
      return plainUnits<false>(text, out, capacity, complete);
    return plainUnits<true>(text, out, capacity, complete);
  }
  // The room is only looked at where it may not hold every unit.
  template <bool CheckRoom>
  int64_t plainUnits(QStringView text, uint8_t* out, int64_t capacity, bool& complete) {
    uint8_t* at = out;
    uint8_t* const end = out + capacity;
    complete = false;
    for (const QChar c : text) {
      char16_t unit = c.unicode();
      if (unit < 0x80) {
        if (CheckRoom && at == end) return at - out;
        *at++ = uint8_t(unit >= 'A' && unit <= 'Z' ? unit + ('a' - 'A') : unit);
        continue;
      }
      if (unit >= 0xD800 && unit < 0xE000) return -1;
      unit = foldUnit(unit);
      if (CheckRoom && end - at < (unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3)) return at - out;
      if (unit < 0x80) {
        *at++ = uint8_t(unit);
      } else if (unit < 0x800) {
        *at++ = uint8_t(0xC0 | (unit >> 6));
        *at++ = uint8_t(0x80 | (unit & 0x3F));
      } else {
        *at++ = uint8_t(0xE0 | (unit >> 12));
        *at++ = uint8_t(0x80 | ((unit >> 6) & 0x3F));
        *at++ = uint8_t(0x80 | (unit & 0x3F));
      }
    }
    complete = true;
    return at - out;
  }
};

IgnoreCaseSortKeys::IgnoreCaseSortKeys() : state_(std::make_unique<State>()) {}
IgnoreCaseSortKeys::~IgnoreCaseSortKeys() = default;

int64_t IgnoreCaseSortKeys::keyOf(QStringView text, uint8_t* out, int64_t capacity) {
  if (state_->plainOrder) return state_->plainKey(text, out, capacity);
#if VARNIK_HAVE_ICU
  if (!state_->collator || text.size() > INT32_MAX / 4) return -1;
  const int32_t room = int32_t(std::min<int64_t>(capacity, INT32_MAX));
  const int32_t size =
      ucol_getSortKey(state_->collator, reinterpret_cast<const UChar*>(text.utf16()),
                      int32_t(text.size()), out, room);
  if (size <= 0) return -1;
  // Without the terminating zero: the shorter of two keys that agree is the smaller.
  return size > room ? int64_t(size) : int64_t(size) - 1;
#else
  return -1;
#endif
}

int64_t IgnoreCaseSortKeys::keyPrefixOf(QStringView text, uint8_t* out, int64_t capacity,
                                        bool& complete) {
  complete = false;
  if (state_->plainOrder) return state_->plainPrefix(text, out, capacity, complete);
#if VARNIK_HAVE_ICU
  if (!state_->collator || text.size() > INT32_MAX / 4 || capacity < 0) return -1;
  // The key in parts, which are the bytes of the whole key without its terminating zero:
  // only the part asked for is worked out, not the rest of a long text.
  const int32_t room = int32_t(std::min<int64_t>(capacity, INT32_MAX - 1));
  UCharIterator iterator;
  uiter_setString(&iterator, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
  uint32_t state[2] = {0, 0};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t size = ucol_nextSortKeyPart(state_->collator, &iterator, state, out, room, &status);
  if (U_FAILURE(status) || size < 0) return -1;
  if (size < room) {
    complete = true;
  } else {
    uint8_t more = 0;
    const int32_t next =
        ucol_nextSortKeyPart(state_->collator, &iterator, state, &more, 1, &status);
    if (U_FAILURE(status)) return -1;
    complete = next == 0;
  }
  return size;
#else
  return -1;
#endif
}

}  // namespace platform
