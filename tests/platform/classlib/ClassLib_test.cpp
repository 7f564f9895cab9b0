/*
 * Exercises the helpers the class library offers: colour values converted to and from text and
 * QColor, a timer whose enable and interval setters decide when it restarts, the guard that turns
 * exceptions into error dialogs, and locale formatting, case-insensitive comparison, tick counts
 * and event processing. The tests that expect a dialog hold a DialogScript, which records each
 * dialog shown so its caption, text and kind can be checked. Timing tests wait through QTest, with
 * kStateWaitMs as the upper bound for waiting on a state.
 */
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/GuardedEvents.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <QTest>
#include <QTimer>

#include "platform/classlib/Dialogs.h"
#include "tests/support/StateWait.h"

using namespace platform;
using testing_support::kStateWaitMs;

struct ColorCase {
  TColor color;
  const char* text;
};
void PrintTo(const ColorCase& c, std::ostream* os) {
  *os << c.text;
}
class ColorTexts : public ::testing::TestWithParam<ColorCase> {};
// Each case is checked in both directions. Named constants print as their names; any other value
// prints as "$" and eight hex digits, so 37119, which is 0x90FF, gives "$000090FF", and a value
// with the top bit set keeps all eight digits.
TEST_P(ColorTexts, BothDirections) {
  EXPECT_EQ(ColorToString(GetParam().color), GetParam().text);
  EXPECT_EQ(StringToColor(GetParam().text), GetParam().color);
}
INSTANTIATE_TEST_SUITE_P(
    Colors, ColorTexts,
    ::testing::Values(ColorCase{37119, "$000090FF"}, ColorCase{clBlack, "clBlack"},
                      ColorCase{clWhite, "clWhite"}, ColorCase{clRed, "clRed"},
                      ColorCase{clMoneyGreen, "clMoneyGreen"}, ColorCase{clBtnFace, "clBtnFace"},
                      ColorCase{clHighlight, "clHighlight"}, ColorCase{clNone, "clNone"},
                      ColorCase{clDefault, "clDefault"}, ColorCase{0x00123456, "$00123456"},
                      ColorCase{int32_t(0x80000040), "$80000040"}));

struct ParseCase {
  const char* text;
  TColor color;
};
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.text;
}
class ColorParsing : public ::testing::TestWithParam<ParseCase> {};
// Names match in any case, and numbers may be decimal, "$" hex or "0x" hex. "$FFFFFFFF" parsing to
// -1 shows the value is taken as a 32-bit signed integer.
TEST_P(ColorParsing, AcceptsNamesInAnyCaseAndNumbers) {
  TColor color = -1;
  ASSERT_TRUE(tryStringToColor(GetParam().text, color)) << GetParam().text;
  EXPECT_EQ(color, GetParam().color);
}
INSTANTIATE_TEST_SUITE_P(Texts, ColorParsing,
                         ::testing::Values(ParseCase{"CLBLACK", clBlack},
                                           ParseCase{"clwindowtext", clWindowText},
                                           ParseCase{"$90ff", 0x90FF}, ParseCase{"37119", 37119},
                                           ParseCase{"-1", -1}, ParseCase{"0x10", 16},
                                           ParseCase{"$FFFFFFFF", -1}));

// A refused text leaves the output untouched, which is why the value 5 is still there.
// "99999999999" is refused because it does not fit in 32 bits. The throwing StringToColor instead
// raises VclError with its German message.
TEST(ColorText, RefusesWhatIsNoColour) {
  for (const char* text : {"", "clBlau", "$", "12a", "$1G", "99999999999", " "}) {
    TColor color = 5;
    EXPECT_FALSE(tryStringToColor(text, color)) << text;
    EXPECT_EQ(color, 5);
  }
  try {
    StringToColor("Blau");
    FAIL();
  } catch (const VclError& error) {
    EXPECT_EQ(error.message(), QString::fromUtf8("'Blau' ist kein gültiger Integerwert"));
  }
}

// The low byte holds red: 0x0090FF gives red FF, green 90, blue 00. System colours such as
// clHighlight resolve through the application palette.
TEST(ColorValues, ByteOrderIsBlueGreenRed) {
  EXPECT_EQ(toQColor(37119), QColor(0xFF, 0x90, 0x00));
  EXPECT_EQ(fromQColor(QColor(0xFF, 0x90, 0x00)), 37119);
  EXPECT_EQ(toQColor(clHighlight), QGuiApplication::palette().color(QPalette::Highlight));
}

// A loaded machine fires every timer late, so a restart is told apart by the order of two
// timers, which lateness keeps: overdue timers fire in the order of their deadlines.
TEST(Timer, SecondEnableDoesNotRestartIt) {
  // The first enable sets a deadline at 1000 ms. At 500 ms a reference shot is set for 1250 ms,
  // and the second enable would, if it restarted the timer, move the deadline to 1500 ms. With a 5
  // % margin the timer fires between 950 and 1050 ms if left alone, or between 1425 and 1575 ms if
  // restarted, so 1250 lies between the two windows.
  TTimer timer;
  timer.setInterval(1000);
  int fired = 0;
  qint64 firstAt = -1;
  bool referenceFired = false, referenceBeforeFirst = true;
  QElapsedTimer clock;
  QObject::connect(&timer, &TTimer::OnTimer, [&] {
    if (++fired == 1) {
      firstAt = clock.elapsed();
      referenceBeforeFirst = referenceFired;
    }
    // Disabling the timer after it first fires lets the extra 50 ms wait below show whether
    // anything fires again.
    timer.setEnabled(false);
  });
  clock.start();
  timer.setEnabled(true);
  QTest::qWait(500);
  // Its deadline lies after the timer's own (1 s from the first enable, coarse timers within
  // 5 %) and before the one a restart would give it (1 s from now, less 5 %).
  QTimer::singleShot(750, Qt::PreciseTimer, &timer, [&referenceFired] { referenceFired = true; });
  timer.setEnabled(true);   // running: leaves it alone
  timer.setInterval(1000);  // the same interval: no restart either
  ASSERT_TRUE(QTest::qWaitFor([&] { return fired > 0 && referenceFired; }, kStateWaitMs));
  QTest::qWait(50);
  EXPECT_EQ(fired, 1);
  EXPECT_GE(firstAt, 900);             // coarse timers may fire a little early
  EXPECT_FALSE(referenceBeforeFirst);  // a restart would have fired after the reference
}

// Setting an interval does not start a disabled timer. An interval of 0 keeps it enabled but idle,
// a new non-zero interval on an enabled timer starts it, and disabling it stops it.
TEST(Timer, NewIntervalRestartsAndDisabledNeverFires) {
  TTimer timer;
  int fired = 0;
  QObject::connect(&timer, &TTimer::OnTimer, [&] { ++fired; });
  timer.setInterval(50);
  QTest::qWait(120);
  EXPECT_EQ(fired, 0);  // never enabled
  timer.setEnabled(true);
  timer.setInterval(0);  // interval 0: it does not run
  QTest::qWait(120);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(timer.enabled());
  timer.setInterval(40);
  EXPECT_TRUE(QTest::qWaitFor([&] { return fired >= 2; }, kStateWaitMs));
  timer.setEnabled(false);
  const int stopped = fired;
  QTest::qWait(100);
  EXPECT_EQ(fired, stopped);
}

// An exception thrown from the handler is shown exactly once as an error dialog, captioned with
// the application title, and the timer keeps firing, since fired reaches 2.
TEST(Timer, ExceptionInHandlerIsShownAndTimerGoesOn) {
  DialogScript script;
  setApplicationTitle("Varnik-PDF");
  TTimer timer;
  int fired = 0;
  QObject::connect(&timer, &TTimer::OnTimer, [&] {
    if (++fired == 1) throw VclError("Datei x kann nicht erstellt werden");
  });
  timer.setInterval(20);
  timer.setEnabled(true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return fired >= 2; }, kStateWaitMs));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].caption, "Varnik-PDF");
  EXPECT_EQ(script.shown()[0].text, "Datei x kann nicht erstellt werden");
  EXPECT_EQ(script.shown()[0].kind, DialogKind::Error);
}

// The handler that does not throw shows nothing, so exactly one text is recorded: the what() of
// the std::exception.
TEST(Guarded, ShowsEveryStandardException) {
  DialogScript script;
  setApplicationTitle("Koridex");
  guarded([] { throw std::runtime_error("kaputt"); });
  guarded([] {});
  EXPECT_EQ(script.texts(), QStringList({"kaputt"}));
  EXPECT_EQ(script.shown()[0].caption, "Koridex");
}

// Separator and minus sign come from the system locale, so the expected strings are built from it
// too. 0.4 prints as "0", with no decimals.
TEST(Numbers, ThousandsThroughTheLocale) {
  const QString separator = QLocale::system().groupSeparator();
  EXPECT_EQ(formatThousands(1234567), "1" + separator + "234" + separator + "567");
  EXPECT_EQ(formatThousands(999), "999");
  EXPECT_EQ(formatThousands(0.4), "0");
  EXPECT_EQ(formatThousands(-1500), QLocale::system().negativeSign() + "1" + separator + "500");
}

// The result follows the usual sign convention: 0 for equal, negative when the first sorts before
// the second.
TEST(Collation, IgnoresCase) {
  EXPECT_EQ(compareTextIgnoreCase("Akte", "aKTE"), 0);
  EXPECT_LT(compareTextIgnoreCase("apfel", "Birne"), 0);
  EXPECT_GT(compareTextIgnoreCase("Zebra", "affe"), 0);
}

TEST(TickCount, Advances) {
  const uint32_t before = GetTickCount();
  QTest::qWait(30);
  const uint32_t elapsed = GetTickCount() - before;  // wraps at 2^32, as a 32-bit count does
  // The lower bound allows a coarse clock to report slightly under the 30 ms waited. The upper
  // bound catches a count that went backwards, which the unsigned subtraction would turn into a
  // huge value.
  EXPECT_GE(elapsed, 25u);
  EXPECT_LT(elapsed, 5000u);
}

TEST(ProcessMessages, HandlesPendingEvents) {
  bool ran = false;
  // The queued call only posts an event, so ran stays false until ProcessMessages handles pending
  // events.
  QMetaObject::invokeMethod(
      qApp, [&] { ran = true; }, Qt::QueuedConnection);
  ProcessMessages();
  EXPECT_TRUE(ran);
}
