// Large inputs are decoded in parts side by side; the parts must join to exactly what one pass
// over the whole input gives, whatever byte a part boundary falls on.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QRandomGenerator>
#include <vector>

#include "engine/Utf8Lenient.h"

namespace {

constexpr qsizetype MB = 1024 * 1024;

struct LargeCase {
  const char* name;
  qsizetype size;
  QByteArray (*make)(qsizetype size);
};
void PrintTo(const LargeCase& c, std::ostream* os) {
  *os << c.name << " " << c.size;
}

QByteArray randomBytes(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  QRandomGenerator generator(4711);
  generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
  return bytes;
}

QByteArray continuationBytes(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i) bytes[i] = char(0x80 + (i * 7) % 64);
  return bytes;
}

// Long runs of continuation bytes between short ASCII islands, so that part boundaries land
// deep inside a run.
QByteArray continuationRuns(qsizetype size) {
  QByteArray bytes(size, char(0xA5));
  for (qsizetype i = 0; i < size; i += 3 * MB + 17) bytes[i] = 'x';
  return bytes;
}

// Euro signs (three-byte sequences) and umlauts, ending inside a sequence.
QByteArray threeByteStartsCutAtTheEnd(qsizetype size) {
  QByteArray bytes;
  bytes.reserve(size);
  while (bytes.size() + 5 <= size) bytes.append("\xE2\x82\xAC\xC3\xA4");
  while (bytes.size() < size - 2) bytes.append('a');
  bytes.append("\xE2\x82");
  return bytes.left(size);
}

// Characters above U+FFFF (four bytes, two units) among ASCII, so part boundaries fall before
// and inside the sequences.
QByteArray fourByteCharacters(qsizetype size) {
  QByteArray bytes;
  bytes.reserve(size);
  while (bytes.size() + 5 <= size)
    bytes.append(
        "\xF0\x9D\x9C\x80"
        "a");
  while (bytes.size() < size) bytes.append('b');
  return bytes;
}

class LargeLenient : public ::testing::TestWithParam<LargeCase> {};

TEST_P(LargeLenient, PartsJoinToTheSequentialDecoding) {
  const QByteArray input = GetParam().make(GetParam().size);
  ASSERT_EQ(input.size(), GetParam().size);
  const qsizetype n = input.size();
  // Room for every unit: the large input is split into parts.
  std::vector<char16_t> whole(static_cast<size_t>(n) + 1);
  const qsizetype wholeCount = Utf8ToUnicodeLenient(whole.data(), n + 1, input.data(), n);
  // Room one unit short of the input: always the single pass (these inputs give fewer units
  // than bytes, so nothing is cut off).
  std::vector<char16_t> single(static_cast<size_t>(n));
  const qsizetype singleCount = Utf8ToUnicodeLenient(single.data(), n, input.data(), n);
  ASSERT_LT(singleCount, n);
  ASSERT_EQ(wholeCount, singleCount);
  EXPECT_TRUE(std::equal(single.begin(), single.begin() + singleCount, whole.begin()));
}

// Every input kind just below, at and just above the size from which the parts are decoded side
// by side, and at a few sizes well above it.
std::vector<LargeCase> largeCases() {
  const LargeCase kinds[] = {{"random", 0, randomBytes},
                             {"continuation", 0, continuationBytes},
                             {"runs", 0, continuationRuns},
                             {"threebyte", 0, threeByteStartsCutAtTheEnd},
                             {"fourbyte", 0, fourByteCharacters}};
  std::vector<LargeCase> cases;
  for (const LargeCase& kind : kinds)
    for (qsizetype offset : {-1, 0, 1})
      cases.push_back({kind.name, Utf8LenientParallelBytes + offset, kind.make});
  cases.push_back({"random", 40 * MB + 3, randomBytes});
  cases.push_back({"continuation", 37 * MB + 1, continuationBytes});
  cases.push_back({"runs", 33 * MB + 5, continuationRuns});
  cases.push_back({"threebyte", 32 * MB + 2, threeByteStartsCutAtTheEnd});
  cases.push_back({"threebyte", 41 * MB + 1, threeByteStartsCutAtTheEnd});
  cases.push_back({"fourbyte", 39 * MB + 3, fourByteCharacters});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Inputs, LargeLenient, ::testing::ValuesIn(largeCases()),
                         [](const auto& info) {
                           return std::string(info.param.name) + "_" +
                                  std::to_string(info.param.size);
                         });

}  // namespace
