// When a file's stamp vouches for the bytes read under it: both its times lie more than the
// file times' step (2 s) before the moment the read began.
#include <gtest/gtest.h>

#include "platform/files/WinFiles.h"

namespace {

constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kReadAt = 1'700'000'000 * kSecond;

struct SettledCase {
  const char* name;
  int64_t writeBefore, changeBefore;  // how long before the read each time lies
  int64_t step;                       // the file times' step in force
  bool settled;
};
void PrintTo(const SettledCase& c, std::ostream* out) {
  *out << c.name;
}

class FileStampSettled : public ::testing::TestWithParam<SettledCase> {
 protected:
  void TearDown() override { platform::setFileTimeStep(2 * kSecond); }
};

TEST_P(FileStampSettled, MatchesTheTable) {
  const SettledCase& c = GetParam();
  platform::setFileTimeStep(c.step);
  platform::FileStamp stamp;
  stamp.writeTime = kReadAt - c.writeBefore;
  stamp.changeTime = kReadAt - c.changeBefore;
  EXPECT_EQ(platform::stampSettled(stamp, kReadAt), c.settled);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileStampSettled,
    ::testing::Values(
        SettledCase{"LongAgo", 3600 * kSecond, 3600 * kSecond, 2 * kSecond, true},
        SettledCase{"JustOverTheStep", 2 * kSecond + 1, 2 * kSecond + 1, 2 * kSecond, true},
        SettledCase{"ExactlyTheStep", 2 * kSecond, 3 * kSecond, 2 * kSecond, false},
        SettledCase{"WrittenWithinTheStep", kSecond / 10, 3600 * kSecond, 2 * kSecond, false},
        SettledCase{"ChangedWithinTheStep", 3600 * kSecond, kSecond, 2 * kSecond, false},
        SettledCase{"InTheFuture", -kSecond, -kSecond, 2 * kSecond, false},
        SettledCase{"NoStepOneNanosecondBefore", 1, 1, 0, true},
        SettledCase{"NoStepSameMoment", 0, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
