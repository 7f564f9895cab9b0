#pragma once
// The candidate filter of the text searches: two units of the text sought are tested at 16
// bytes of the text at a time (SSE2), and only the places where both pass are compared in
// full. The stream search (bytes and UTF-16 units) and the in-document scan (bytes of a
// mapping of several GiB) both run on it.
#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace candidatefilter {

// Up to three values a unit may have to count as a given (lowered) character; count 0: more
// than three, so the unit is not filtered.
template <typename Unit>
struct Candidates {
  int count = 0;
  Unit values[3] = {};
  bool contains(Unit u) const {
    for (int k = 0; k < count; ++k)
      if (values[k] == u) return true;
    return false;
  }
};

// How a 16-byte filter tests one unit of the text sought: the unit ORed with a mask equals a value
// (one value, or two that differ in one bit, as the two cases of most letters do), or the unit
// is one of up to three values.
template <typename Unit>
struct EndTest {
  bool masked = false;
  Unit mask = 0, value = 0;
  Unit values[3] = {};
  explicit EndTest(const Candidates<Unit>& set) {
    const unsigned differ = set.count == 2 ? unsigned(set.values[0] ^ set.values[1]) : 0;
    if (set.count == 1 || (differ != 0 && (differ & (differ - 1)) == 0)) {
      masked = true;
      mask = Unit(differ);
      value = Unit(set.values[0] | mask);
    }
    for (int k = 0; k < 3; ++k) values[k] = set.values[k < set.count ? k : 0];
  }
};

// How often a unit stands in German or English text, per 10,000 units (letters by their
// share in German, capitals a tenth of that, a UTF-8 lead byte of the umlauts as often as
// they are): the filter tests the two rarest units of the text sought.
constexpr std::array<uint16_t, 256> makeUnitFrequencies() {
  std::array<uint16_t, 256> f{};
  for (auto& v : f) v = 5;
  const char* letters = "abcdefghijklmnopqrstuvwxyz";
  constexpr uint16_t german[26] = {651, 189, 306, 508, 1740, 166, 301, 476, 755,
                                   27,  121, 344, 253, 978,  251, 79,  2,   700,
                                   727, 615, 435, 67,  189,  3,   4,   113};
  for (int k = 0; k < 26; ++k) {
    f[static_cast<unsigned char>(letters[k])] = german[k];
    f[static_cast<unsigned char>(letters[k] - 32)] = uint16_t(german[k] / 10 + 1);
  }
  f[' '] = 1500;
  f['\r'] = f['\n'] = 150;
  f['.'] = f[','] = 100;
  for (int d = '0'; d <= '9'; ++d) f[d] = 30;
  for (int b = 0x80; b < 0x100; ++b) f[b] = 3;
  f[0xC3] = 100;
  return f;
}
inline constexpr std::array<uint16_t, 256> kUnitFrequencies = makeUnitFrequencies();

// The two units of a text sought that the filter tests, firstAt <= lastAt.
template <typename Unit>
struct FilterUnits {
  bool usable = false;  // false: every unit has more than three values, so nothing is filtered
  int firstAt = 0, lastAt = 0;
  EndTest<Unit> firstTest{Candidates<Unit>{}}, lastTest{Candidates<Unit>{}};
};

// The rarest unit of the n units, then the rarest not next to it (neighbours such as the two
// bytes of one UTF-8 character tend to come together), else the rarest other one. valuesAt(k)
// gives the Candidates of unit k.
template <typename Unit, typename ValuesAt>
FilterUnits<Unit> chooseFilterUnits(int n, const ValuesAt& valuesAt) {
  auto frequency = [&](const Candidates<Unit>& set) {
    int sum = 0;
    for (int v = 0; v < set.count; ++v)
      sum += set.values[v] < 256 ? kUnitFrequencies[set.values[v]] : 3;
    return sum;
  };
  auto rarest = [&](auto allowed) {
    int best = -1, bestFrequency = 0;
    for (int k = 0; k < n; ++k) {
      const Candidates<Unit> set = valuesAt(k);
      if (set.count == 0 || !allowed(k)) continue;
      const int f = frequency(set);
      if (best < 0 || f < bestFrequency) best = k, bestFrequency = f;
    }
    return best;
  };
  FilterUnits<Unit> units;
  const int one = rarest([](int) { return true; });
  if (one < 0) return units;
  int two = rarest([one](int k) { return k < one - 1 || k > one + 1; });
  if (two < 0) two = rarest([one](int k) { return k != one; });
  if (two < 0) two = one;
  units.usable = true;
  units.firstAt = one < two ? one : two;
  units.lastAt = one < two ? two : one;
  units.firstTest = EndTest<Unit>(valuesAt(units.firstAt));
  units.lastTest = EndTest<Unit>(valuesAt(units.lastAt));
  return units;
}

#if defined(__SSE2__)
inline __m128i splat(unsigned char v) {
  return _mm_set1_epi8(static_cast<char>(v));
}
inline __m128i splat(char16_t v) {
  return _mm_set1_epi16(static_cast<short>(v));
}
template <typename Unit>
inline __m128i equalUnits(__m128i a, __m128i b) {
  if constexpr (sizeof(Unit) == 1)
    return _mm_cmpeq_epi8(a, b);
  else
    return _mm_cmpeq_epi16(a, b);
}

// The splatted form of an EndTest, made once per scan.
template <typename Unit, bool Masked>
struct EndFilter {
  __m128i v0, v1, v2;  // masked: the mask and the value
  explicit EndFilter(const EndTest<Unit>& test) {
    if constexpr (Masked) {
      v0 = splat(test.mask);
      v1 = splat(test.value);
      v2 = v1;
    } else {
      v0 = splat(test.values[0]);
      v1 = splat(test.values[1]);
      v2 = splat(test.values[2]);
    }
  }
  __m128i operator()(__m128i data) const {
    if constexpr (Masked)
      return equalUnits<Unit>(_mm_or_si128(data, v0), v1);
    else
      return _mm_or_si128(_mm_or_si128(equalUnits<Unit>(data, v0), equalUnits<Unit>(data, v1)),
                          equalUnits<Unit>(data, v2));
  }
};

// Runs over text[from..lastIndex] 16 bytes at a time and hands every place where the units
// at firstAt and lastAt (within the text sought) both pass their test to accept (in ascending
// order) until it takes one; returns that place, or -1 with from set to the first place not yet
// looked at.
template <typename Unit, typename Index, bool FirstMasked, bool LastMasked, typename Accept>
Index scanCandidates(const Unit* text, Index& from, Index lastIndex, const FilterUnits<Unit>& units,
                     const Accept& accept) {
  constexpr int lanes = 16 / sizeof(Unit);
  const EndFilter<Unit, FirstMasked> first(units.firstTest);
  const EndFilter<Unit, LastMasked> last(units.lastTest);
  const Unit* head = text + units.firstAt;
  const Unit* tail = text + units.lastAt;
  auto candidates = [&](Index at) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(head + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tail + at));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(first(a), last(b))));
  };
  // The candidates of a mask in ascending order, until accept takes one (-1: none).
  auto take = [&](uint32_t mask, Index base) -> Index {
    while (mask != 0) {
      const int bit = __builtin_ctz(mask);
      const Index at = base + bit / static_cast<int>(sizeof(Unit));
      if (accept(at)) return at;
      mask &= ~((sizeof(Unit) == 1 ? 1u : 3u) << bit);
    }
    return -1;
  };
  Index i = from;
  // Two filters of 16 bytes at a time: one test of both covers the stretches without a
  // candidate.
  for (; i + 2 * lanes - 1 <= lastIndex; i += 2 * lanes)
    if (const uint32_t mask = candidates(i) | candidates(i + lanes) << 16; mask != 0)
      if (const Index at = take(mask, i); at >= 0) return at;
  for (; i + lanes - 1 <= lastIndex; i += lanes)
    if (const Index at = take(candidates(i), i); at >= 0) return at;
  from = i;
  return -1;
}
#endif

// The filtered scan over text[from..lastIndex] (lastIndex: the last place the text sought may
// start): the first place accept takes, or -1 with from set to the first place the filter has
// not looked at (the caller tests the rest one by one). Without SSE2 nothing is looked at.
// Inlined into each search, so that the values accept compares with stay in registers: a call
// per hit made dense chains of hits slower.
template <typename Unit, typename Index, typename Accept>
[[gnu::always_inline]] inline Index findFilteredCandidate(const Unit* text, Index& from,
                                                          Index lastIndex,
                                                          const FilterUnits<Unit>& units,
                                                          const Accept& accept) {
#if defined(__SSE2__)
  if (!units.usable) return -1;
  if (units.firstTest.masked && units.lastTest.masked)
    return scanCandidates<Unit, Index, true, true>(text, from, lastIndex, units, accept);
  if (units.firstTest.masked)
    return scanCandidates<Unit, Index, true, false>(text, from, lastIndex, units, accept);
  if (units.lastTest.masked)
    return scanCandidates<Unit, Index, false, true>(text, from, lastIndex, units, accept);
  return scanCandidates<Unit, Index, false, false>(text, from, lastIndex, units, accept);
#else
  (void)text, (void)from, (void)lastIndex, (void)units, (void)accept;
  return -1;
#endif
}

}  // namespace candidatefilter
