// The attribute walk over a FILE record under its two sets of rules: the lenient one of the
// table reader and the strict one of the volume access, on records that lie about lengths.
#include "platform/ntfs/NtfsRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Header {
  uint32_t type;
  uint32_t length;  // as written, all 32 bits
};

struct WalkCase {
  std::string name;
  std::vector<Header> attributes;  // each placed where the low 16 bits of the one before end
  uint32_t bytesInUse;             // 0: the whole record
  std::vector<uint32_t> lenient;   // the types each walk visits
  std::vector<uint32_t> strict;
};
void PrintTo(const WalkCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<uint8_t> recordOf(const WalkCase& c) {
  std::vector<uint8_t> record(1024, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    if (at + 4 <= record.size()) std::memcpy(record.data() + at, &v, 4);
  };
  std::memcpy(record.data(), "FILE", 4);
  record[0x14] = 0x38;
  put32(0x18, c.bytesInUse != 0 ? c.bytesInUse : uint32_t(record.size()));
  size_t at = 0x38;
  for (const Header& h : c.attributes) {
    put32(at, h.type);
    put32(at + 4, h.length);
    at += h.length & 0xFFFF;
  }
  // A last header of length 0 stays where it is, not covered by the end marker.
  if (c.attributes.empty() || (c.attributes.back().length & 0xFFFF) != 0)
    put32(at, platform::ntfs::kEndMarker);
  return record;
}

template <platform::ntfs::AttributeWalkRules Rules>
std::vector<uint32_t> visitedTypes(const std::vector<uint8_t>& record) {
  std::vector<uint32_t> types;
  platform::ntfs::walkAttributes<Rules>(record.data(), uint32_t(record.size()),
                                        [&](const platform::ntfs::Attribute& a) {
                                          types.push_back(a.type);
                                          return true;
                                        });
  return types;
}

class AttributeWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(AttributeWalk, VisitsWhatEachSetOfRulesTakes) {
  const std::vector<uint8_t> record = recordOf(GetParam());
  EXPECT_EQ(visitedTypes<platform::ntfs::kLenientWalk>(record), GetParam().lenient);
  EXPECT_EQ(visitedTypes<platform::ntfs::kStrictWalk>(record), GetParam().strict);
}

INSTANTIATE_TEST_SUITE_P(
    Records, AttributeWalk,
    ::testing::Values(
        WalkCase{"WellFormed",
                 {{0x10, 0x60}, {0x30, 0x68}, {0x80, 0x48}},
                 0,
                 {0x10, 0x30, 0x80},
                 {0x10, 0x30, 0x80}},
        WalkCase{"LengthWithHighBits", {{0x10, 0x10060}, {0x30, 0x68}}, 0, {0x10, 0x30}, {}},
        WalkCase{"ShortUnalignedLength", {{0x10, 0x14}, {0x30, 0x68}}, 0, {0x10, 0x30}, {}},
        WalkCase{"BeyondBytesInUse", {{0x10, 0x60}, {0x30, 0x68}}, 0xA0, {0x10, 0x30}, {0x10}},
        WalkCase{"ZeroLength", {{0x10, 0x60}, {0x30, 0}}, 0, {0x10}, {0x10}},
        WalkCase{"PastTheRecord", {{0x10, 0x60}, {0x30, 0x400}}, 0, {0x10}, {0x10}}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

}  // namespace
