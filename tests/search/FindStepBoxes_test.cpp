// The boxes of a failed find step.
#include "search/FindStepBoxes.h"

#include <gtest/gtest.h>
#include "tests/support/QtPrinters.h"

#include "platform/classlib/Dialogs.h"

namespace {

// One table row: the failure handed to showFindStepFailure and the single error box it must raise.
// An empty caption means no box at all, as in the SearchFailed row without a message.
struct BoxCase {
  const char* name;
  FindStepFailure failure;
  QString caption;  // empty: no box
  QString text;
};
// gtest finds this PrintTo through argument lookup, so a failing row is reported by its name
// instead of a dump of the struct's bytes.
void PrintTo(const BoxCase& c, std::ostream* os) {
  *os << c.name;
}

class FindStepBoxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(FindStepBoxes, CaptionAndText) {
  // The script records every box shown while it lives, so it must exist before the call it
  // watches.
  platform::DialogScript dialogs;
  searchwindow::showFindStepFailure(GetParam().failure);
  if (GetParam().caption.isEmpty()) {
    EXPECT_TRUE(dialogs.shown().isEmpty());
    return;
  }
  // This is an ASSERT, not an EXPECT, so that indexing [0] below never runs on an empty list.
  ASSERT_EQ(dialogs.shown().size(), 1);
  EXPECT_EQ(dialogs.shown()[0].caption, GetParam().caption);
  EXPECT_EQ(dialogs.shown()[0].text, GetParam().text);
  EXPECT_EQ(dialogs.shown()[0].kind, platform::DialogKind::Error);
  EXPECT_EQ(dialogs.shown()[0].buttons, unsigned(platform::mbOK));
}

using Reason = FindStepFailure::Reason;
INSTANTIATE_TEST_SUITE_P(
    Table, FindStepBoxes,
    ::testing::Values(BoxCase{"DocumentNotOpened",
                              {Reason::DocumentNotOpened, u"C:\\DB\\Probe_UTF8Dokument.txt"_qs, {}},
                              "Error",
                              u"C:\\DB\\Probe_UTF8Dokument.txt kann nicht geöffnet werden."_qs},
                      BoxCase{"SearchFailed",
                              {Reason::SearchFailed, {}, "Lesefehler"},
                              "Suche fehlgeschlagen",
                              "Lesefehler"},
                      BoxCase{
                          "SearchFailedWithoutAMessage", {Reason::SearchFailed, {}, {}}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
