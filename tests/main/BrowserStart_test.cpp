#include "main/BrowserStart.h"

#include <gtest/gtest.h>
#include "tests/support/QtPrinters.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include "app/Settings.h"
#include "platform/classlib/Dialogs.h"
#include "tests/support/StateWait.h"
#include "tests/support/TempFolder.h"

using namespace browserstart;

namespace {

// A folder of stand-in programs that write their argument vector, one argument a line, to
// <record folder>/<program name>, and a PATH that holds only them.
class FakePrograms {
 public:
  // The old PATH is read in the initializer, before PATH is replaced; only PATH is put back by the
  // destructor.
  explicit FakePrograms(const QStringList& names) : oldPath_(qgetenv("PATH")) {
    QDir().mkpath(bin_.hostPath());
    QDir().mkpath(records_.hostPath());
    for (const QString& name : names) add(name);
    qputenv("PATH", bin_.hostPath().toUtf8());
    qputenv("FAKE_RECORDS", records_.hostPath().toUtf8());
  }
  ~FakePrograms() { qputenv("PATH", oldPath_); }

  void add(const QString& name) {
    QFile script(bin_.hostPath(name));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "#!/bin/sh\n"
        "out=\"$FAKE_RECORDS/$(/usr/bin/basename \"$0\")\"\n"
        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\"\n"
        "/bin/mv \"$out.part\" \"$out\"\n");
    script.close();
    // The shell can run the script only with the owner's execute bit set.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  // The programs that ran and their arguments; waits until the expected number has written
  // (the shell does not wait for what it starts).
  QMap<QString, QStringList> started(int expected) const {
    QDeadlineTimer deadline(testing_support::kStateWaitMs);
    QMap<QString, QStringList> runs;
    while (true) {
      // The map is rebuilt on each round, so a record that was finished since the last scan is
      // picked up.
      runs.clear();
      for (const QString& name : QDir(records_.hostPath()).entryList(QDir::Files)) {
        if (name.endsWith(".part")) continue;
        QFile file(records_.hostPath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        QStringList args = QString::fromUtf8(file.readAll()).split('\n');
        // The output ends with a newline, so split leaves an empty last item: "a\n" gives ["a",
        // ""]. An empty record gives [""], which becomes an empty list.
        args.removeLast();
        runs.insert(name, args);
      }
      // With expected 0, this returns after the first scan; otherwise it waits until enough
      // records are present or the deadline has passed, and then returns whatever it has.
      if (runs.size() >= expected || deadline.hasExpired()) return runs;
      QThread::msleep(10);
    }
  }

 private:
  QByteArray oldPath_;
  testing_support::TempFolder bin_, records_;
};

}  // namespace

struct BrowserRow {
  const char* name;
  const char* choice;   // the value "Browser"; empty: missing
  const char* program;  // the stand-in that must run; empty: none
  const char* warning;  // the box shown, empty: none
};
class BrowserRows : public ::testing::TestWithParam<BrowserRow> {};
TEST_P(BrowserRows, StartTheFamilyWithTheTargetAsOneArgument) {
  const BrowserRow& row = GetParam();
  FakePrograms fakes({"xdg-open", "firefox-esr", "chromium", "microsoft-edge"});
  testing_support::TempFolder folder;
  // The folder name has a space and a non-ASCII letter, to check that the path reaches the program
  // as a single argument.
  QDir().mkpath(folder.hostPath(u"Mein Ordner ä/Temp"_qs));
  QFile page(folder.hostPath(u"Mein Ordner ä/Temp/QX_Ergebnis.htm"_qs));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.close();
  writeSetting("Browser", row.choice);
  platform::DialogScript dialogs;
  StarteInternetBrowser(folder.windowsPath(u"Mein Ordner ä\\Temp\\QX_Ergebnis.htm"_qs));
  EXPECT_EQ(dialogs.texts(),
            row.warning[0] ? QStringList{QString::fromUtf8(row.warning)} : QStringList{});
  const auto runs = fakes.started(row.program[0] ? 1 : 0);
  if (row.program[0]) {
    EXPECT_EQ(runs.keys(), QStringList{row.program});
    EXPECT_EQ(runs.value(row.program),
              QStringList{folder.hostPath(u"Mein Ordner ä/Temp/QX_Ergebnis.htm"_qs)});
  } else {
    EXPECT_TRUE(runs.isEmpty());
  }
  // A missing value is written as "standard"; any other stays as it was.
  EXPECT_EQ(readSetting("Browser"), row.choice[0] ? QString(row.choice) : "standard");
}
INSTANTIATE_TEST_SUITE_P(
    Table, BrowserRows,
    ::testing::Values(BrowserRow{"Missing", "", "xdg-open", ""},
                      BrowserRow{"Standard", "standard", "xdg-open", ""},
                      BrowserRow{"Firefox", "firefox", "firefox-esr", ""},
                      BrowserRow{"InternetExplorer", "internet explorer", "",
                                 "Datei: iexplore.exe kann nicht geöffnet werden"},
                      BrowserRow{"Edge", "edge", "microsoft-edge", ""},
                      BrowserRow{"Chrome", "chrome", "chromium", ""},
                      BrowserRow{"Opera", "opera", "xdg-open", ""},
                      BrowserRow{"Safari", "safari", "xdg-open", ""},
                      BrowserRow{"FirefoxTestedFirst", "firefox chrome", "firefox-esr", ""},
                      BrowserRow{"LetterCaseCounts", "Chrome", "xdg-open", ""},
                      BrowserRow{"StandardBeatsTheRest", "chrome standard", "xdg-open", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Firefox and chrome get the target in one pair of quotes, internet explorer gets it bare, and
// edge gets it in tripled quotes. Standard and safari go through a shell open instead.
TEST(BrowserStartFor, ParameterQuotingOfEachRow) {
  const QString t = "C:\\a b\\QX_Ergebnis.htm";
  EXPECT_TRUE(browserStartFor("standard", t).shellOpen);
  EXPECT_EQ(browserStartFor("firefox", t).parameters, "\"" + t + "\"");
  EXPECT_EQ(browserStartFor("internet explorer", t).parameters, t);
  EXPECT_EQ(browserStartFor("edge", t).program,
            "shell:AppsFolder\\Microsoft.MicrosoftEdge_8wekyb3d8bbwe!MicrosoftEdge");
  EXPECT_EQ(browserStartFor("edge", t).parameters, "\"\"\"" + t + "\"\"\"");
  EXPECT_EQ(browserStartFor("chrome", t).parameters, "\"" + t + "\"");
  EXPECT_TRUE(browserStartFor("safari", t).shellOpen);
}

// Only a program named "firefox" is on PATH here, and it is the one expected to run for the
// "firefox" setting.
TEST(BrowserStart, ReadsTheChoiceAtEveryCallAndKeepsAnAddressWhole) {
  FakePrograms fakes({"xdg-open", "firefox", "chromium"});
  // A quote in an address must not split it into further arguments of the browser.
  const QString address = "https://suche.invalid/?q=\"a b\" --new-instance";
  writeSetting("Browser", "firefox");
  StarteInternetBrowser(address);
  writeSetting("Browser", "chrome");
  StarteInternetBrowser(address);
  const auto runs = fakes.started(2);
  // The quotes arrive as %22, and " --new-instance" stays inside the same single argument, so the
  // browser cannot take it as an option.
  const QStringList expected{"https://suche.invalid/?q=%22a b%22 --new-instance"};
  EXPECT_EQ(runs.value("firefox"), expected);
  EXPECT_EQ(runs.value("chromium"), expected);
}

// Only xdg-open exists, so the firefox choice finds no program. The result is one Warning box with
// an OK button that names the missing file.
TEST(ShellExecuteChecked, WarnsWhenTheBrowserIsNotInstalled) {
  FakePrograms fakes({"xdg-open"});
  platform::DialogScript dialogs;
  writeSetting("Browser", "firefox");
  StarteInternetBrowser("https://suche.invalid/");
  EXPECT_EQ(dialogs.texts(), QStringList{u"Datei: firefox.exe kann nicht geöffnet werden"_qs});
  ASSERT_EQ(dialogs.shown().size(), 1);
  EXPECT_EQ(dialogs.shown()[0].kind, platform::DialogKind::Warning);
  EXPECT_EQ(dialogs.shown()[0].buttons, unsigned(platform::mbOK));
  // A direct call for a missing program returns a value of 32 or less, the shell-execute error
  // range, and adds a second box.
  EXPECT_LE(ShellExecuteChecked("chrome.exe", "x", QString(), 5), 32);
  EXPECT_EQ(dialogs.texts().size(), 2);
  // A failed shell open is silent.
  writeSetting("Browser", "standard");
  StarteInternetBrowser("C:\\gibt\\es\\nicht.htm");
  EXPECT_EQ(dialogs.texts().size(), 2);
}

// Ω is not in code page 1252. Both the chrome path and the standard path must still hand the
// file's host path over unchanged.
TEST(BrowserStart, APathOutside1252ReachesTheBrowserWhole) {
  FakePrograms fakes({"xdg-open", "chromium"});
  testing_support::TempFolder folder;
  QDir().mkpath(folder.hostPath(u"Ordner Ω"_qs));
  QFile page(folder.hostPath(u"Ordner Ω/QX_Ergebnis.htm"_qs));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.close();
  writeSetting("Browser", "chrome");
  StarteInternetBrowser(folder.windowsPath(u"Ordner Ω\\QX_Ergebnis.htm"_qs));
  writeSetting("Browser", "standard");
  StarteInternetBrowser(folder.windowsPath(u"Ordner Ω\\QX_Ergebnis.htm"_qs));
  const auto runs = fakes.started(2);
  const QStringList expected{folder.hostPath(u"Ordner Ω/QX_Ergebnis.htm"_qs)};
  EXPECT_EQ(runs.value("chromium"), expected);
  EXPECT_EQ(runs.value("xdg-open"), expected);
}
