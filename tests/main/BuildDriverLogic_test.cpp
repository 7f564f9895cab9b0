/*
 * Checks the pure logic behind driving the external builder: the time and progress texts, the
 * window title, the split of the source path, the poll-by-poll watch for the builder's window with
 * its time limit and the answer to the request for rights, the comparison that decides whether the
 * list was written, and the tick steps of the note shown while files are scanned. Each function is
 * fed plain values and its result is compared exactly, mostly through parameter tables.
 */
#include "main/BuildDriverLogic.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/classlib/ClassLib.h"

using namespace builddriver;

struct TimeCase {
  int64_t seconds;
  const char* text;
};
class TimeText : public ::testing::TestWithParam<TimeCase> {};
TEST_P(TimeText, HoursMinutesSeconds) {
  // No field is zero-padded and hours do not wrap: 3725 s is 1 h 2 min 5 s, giving "1:2:5", and
  // 90000 s gives "25:0:0".
  EXPECT_EQ(SecondsToTimeText(GetParam().seconds), QString(GetParam().text));
}
INSTANTIATE_TEST_SUITE_P(Table, TimeText,
                         ::testing::Values(TimeCase{0, "0:0:0"}, TimeCase{59, "0:0:59"},
                                           TimeCase{61, "0:1:1"}, TimeCase{3725, "1:2:5"},
                                           TimeCase{90000, "25:0:0"}));

TEST(ProgressLine, CountAndTime) {
  // The count sits between fixed runs of five spaces; 1234 goes through formatThousands, so the
  // test builds the expected text with the same call.
  EXPECT_EQ(progressLineText(12, "1:2:5"), "Anzahl Dateien:     12     Zeit: 1:2:5");
  EXPECT_EQ(progressLineText(1234, "0:0:1"),
            "Anzahl Dateien:     " + platform::formatThousands(1234) + "     Zeit: 0:0:1");
  EXPECT_EQ(builderWindowTitle(u'd'), "Koridex - von Laufwerk d");
}

TEST(SourcePath, SplitAtTheFirstMask) {
  // The leading space is dropped, the folder is the text before the mask, and the extension text
  // keeps its trailing spaces. A path with no mask, such as " E:\\", gives the bare drive as the
  // folder.
  const SourcePathParts parts = splitSourcePath(u" E:\\Müller *.pdf    "_qs);
  EXPECT_EQ(parts.folder, u"E:\\Müller"_qs);
  EXPECT_EQ(parts.extensionText, "*.pdf    ");
  EXPECT_EQ(splitSourcePath(" E:\\").folder, "E:\\");
}

// One poll per entry: window found, list written since the start; the steps expected.
struct WatchCase {
  const char* name;
  std::vector<std::pair<bool, bool>> polls;
  std::vector<WatchStep> steps;
  int ticksAfter;
};
class BuilderWatchTable : public ::testing::TestWithParam<WatchCase> {};
TEST_P(BuilderWatchTable, Steps) {
  BuilderWatch watch;
  std::vector<WatchStep> steps;
  // Each pair is one poll, in order, on the same watch, so the state carries over from poll to
  // poll.
  for (const auto& [found, written] : GetParam().polls)
    steps.push_back(pollBuilderWatch(watch, found, written));
  EXPECT_EQ(steps, GetParam().steps);
  EXPECT_EQ(watch.WatchTicks, GetParam().ticksAfter);
}
std::vector<std::pair<bool, bool>> withoutWindow(int count) {
  return std::vector<std::pair<bool, bool>>(count, {false, false});
}
std::vector<WatchStep> waiting(int count) {
  return std::vector<WatchStep>(count, WatchStep::Waiting);
}
// Joins two vectors, so that the table rows can be built from the helpers above.
template <typename T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Without a window, the 120th poll gives TimeLimit and sets WatchTicks to -1. A window first seen
// at that poll still counts and resets the ticks to 0, and after it has been seen there is no
// limit: 300 polls all give WindowSeen. A written list ends the watch even if the window was never
// seen.
INSTANTIATE_TEST_SUITE_P(
    Table, BuilderWatchTable,
    ::testing::Values(
        WatchCase{"SeenThenGone",
                  {{false, false}, {true, false}, {true, false}, {false, true}},
                  {WatchStep::Waiting, WatchStep::WindowSeen, WatchStep::WindowSeen,
                   WatchStep::BuilderDone},
                  0},
        WatchCase{"GoneWithoutWritingAList",
                  {{true, false}, {false, false}},
                  {WatchStep::WindowSeen, WatchStep::BuilderDone},
                  0},
        WatchCase{"FasterThanTheWatch",
                  {{false, false}, {false, true}},
                  {WatchStep::Waiting, WatchStep::BuilderDone},
                  0},
        WatchCase{"NeverAppears", withoutWindow(120),
                  waiting(119) + std::vector{WatchStep::TimeLimit}, -1},
        WatchCase{
            "FirstSeenAtTheLastPoll",
            withoutWindow(119) + std::vector<std::pair<bool, bool>>{{true, false}, {false, true}},
            waiting(119) + std::vector{WatchStep::WindowSeen, WatchStep::BuilderDone}, 0},
        WatchCase{"NoLimitOnceSeen", std::vector<std::pair<bool, bool>>(300, {true, false}),
                  std::vector<WatchStep>(300, WatchStep::WindowSeen), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The start with rights ended with pkexec's refusal before the builder's window came: the
// watch ends at that poll instead of after 120; once the builder was seen, the end is its own.
struct RightsCase {
  const char* name;
  bool ended;
  uint32_t exitCode;
  RightsAnswer answer;
  bool seenBefore;
  WatchStep step;
};
class RightsTable : public ::testing::TestWithParam<RightsCase> {};
TEST_P(RightsTable, EndsTheWatchWhenNoRightsCame) {
  const RightsCase& row = GetParam();
  // An exit code of 126 means Declined and 127 means NotGranted. A start that has not ended (code
  // 259), or one that ended with any other code such as 3, stays Pending.
  EXPECT_EQ(rightsAnswerOf(row.ended, row.exitCode), row.answer);
  BuilderWatch watch;
  EXPECT_EQ(pollBuilderWatch(watch, row.seenBefore, false),
            row.seenBefore ? WatchStep::WindowSeen : WatchStep::Waiting);
  // The answer counts only while the window has not been seen. Once the window has been seen, its
  // disappearance gives BuilderDone, whatever the answer is.
  EXPECT_EQ(pollBuilderWatch(watch, false, false, row.answer), row.step);
  // NoRights sets WatchTicks to -1. Otherwise two polls without a window leave it at 2, and a poll
  // with the window resets it to 0.
  EXPECT_EQ(watch.WatchTicks, row.step == WatchStep::NoRights ? -1 : row.seenBefore ? 0 : 2);
}
INSTANTIATE_TEST_SUITE_P(
    Table, RightsTable,
    ::testing::Values(
        RightsCase{"StillAsking", false, 259, RightsAnswer::Pending, false, WatchStep::Waiting},
        RightsCase{"Declined", true, 126, RightsAnswer::Declined, false, WatchStep::NoRights},
        RightsCase{"NoOneCouldAsk", true, 127, RightsAnswer::NotGranted, false,
                   WatchStep::NoRights},
        RightsCase{"BuilderEndedByItself", true, 3, RightsAnswer::Pending, false,
                   WatchStep::Waiting},
        RightsCase{"EndAfterTheWindowIsTheBuilders", true, 127, RightsAnswer::NotGranted, true,
                   WatchStep::BuilderDone}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RightsTexts, SayWhatBecameOfTheQuestion) {
  EXPECT_EQ(noRightsStatusText(),
            u"\"Koridex.exe\" hat keine Adminrechte erhalten und wurde nicht gestartet!"_qs);
  EXPECT_EQ(noRightsMessage(RightsAnswer::Declined),
            u"Die Abfrage der Adminrechte für \"Koridex.exe\" wurde abgelehnt. Das aktuelle "
            u"Indizieren ist gescheitert!"_qs);
  EXPECT_TRUE(noRightsMessage(RightsAnswer::NotGranted)
                  .startsWith(u"\"Koridex.exe\" hat keine Adminrechte erhalten: "_qs));
}

// The list counts as written only if its time is valid and later than the start: an equal time is
// false, and an invalid start time with a valid list time is true.
TEST(ListWritten, ComparesWithTheTimeAtTheStart) {
  const QDateTime before = QDateTime::fromMSecsSinceEpoch(1000000);
  const QDateTime after = before.addMSecs(5);
  EXPECT_FALSE(listWrittenSince(before, before));
  EXPECT_TRUE(listWrittenSince(before, after));
  EXPECT_TRUE(listWrittenSince(QDateTime(), after));
  EXPECT_FALSE(listWrittenSince(QDateTime(), QDateTime()));
  EXPECT_FALSE(listWrittenSince(before, QDateTime()));
}

TEST(TimeLimitTexts, Exact) {
  EXPECT_EQ(timeLimitStatusText(),
            u"\"Koridex.exe\" wurde abgebrochen, Vorgabezeit überschritten oder noch nicht mit "
            u"\"JA\" bestätigt!"_qs);
  EXPECT_TRUE(timeLimitMessage().startsWith(u"Die Vorgabezeit ist überschritten! Sie hätten"_qs));
  EXPECT_TRUE(
      timeLimitMessage().endsWith(u"denn das aktuelle Indizieren ist leider gescheitert!"_qs));
}

// When the engine flag is false, the caption becomes "-", the tick count stays at 0 and the timer
// keeps running.
TEST(DefenderNote, WithoutTheEngineTheCaptionIsADash) {
  int ticks = 0;
  const DefenderNoteView view =
      defenderNoteStep(ticks, false, {"3 Größe: 1 KB  Datei:  x", "", false}, false);
  EXPECT_EQ(view.caption, "-");
  EXPECT_FALSE(view.stopTimer);
  EXPECT_EQ(ticks, 0);
}

TEST(DefenderNote, ShowsFromTheSecondToTheFourthSecondAndEndsInTheFifth) {
  int ticks = 0;
  std::vector<QString> captions;
  DefenderNoteView view{"Varnik", "Datenbank wird neu erstellt.", false};
  // The first tick leaves the caption as it is, the second to fourth ticks show the note, and the
  // fifth clears the caption, stops the timer and sets the ticks back to 0.
  for (int second = 1; second <= 5; ++second) {
    view = defenderNoteStep(ticks, true, view, false);
    captions.push_back(view.caption);
    if (second < 5) {
      EXPECT_FALSE(view.stopTimer);
    }
  }
  EXPECT_TRUE(view.stopTimer);
  EXPECT_EQ(captions[0], "Varnik");
  EXPECT_EQ(captions[1], u"Bitte Geduld! Windows Defender überprüft gerade Varnik."_qs);
  EXPECT_EQ(captions[4], "");
  EXPECT_EQ(view.status, "Datenbank wird neu erstellt.");
  EXPECT_EQ(ticks, 0);
  // The conversion's own caption is left alone.
  ticks = 2;
  view = defenderNoteStep(ticks, true, {"7   UTF8-Datei:  E:\\a.pdf", "x", false}, true);
  EXPECT_EQ(view.caption, "7   UTF8-Datei:  E:\\a.pdf");
  ticks = 2;
  view = defenderNoteStep(ticks, true, {"Warten", "x", false}, true);
  EXPECT_EQ(
      view.status,
      u"Datenbank wird aktualisiert. Bitte Geduld! Windows Defender überprüft gerade Varnik."_qs);
}
