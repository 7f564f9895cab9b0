// A claimed name: one claim at a time, in this process or another; a claim that ends, or whose
// process is killed, frees the name; a folder that takes no lock file holds nothing.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>

#include "platform/files/NameClaim.h"
#include "tests/support/TempFolder.h"

namespace {

using platform::NameClaim;
using State = platform::NameClaim::State;
using testing_support::TempFolder;

// Another process holds the claim until it is killed; returns its id once it holds it.
pid_t claimInAnotherProcess(const QString& folder, const QString& name) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    NameClaim claim(folder, name);
    const char held = claim.state() == State::Claimed ? 'y' : 'n';
    if (::write(ready[1], &held, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char held = 0;
  const bool told = pid > 0 && ::read(ready[0], &held, 1) == 1 && held == 'y';
  ::close(ready[0]);
  return told ? pid : -1;
}

TEST(NameClaim, OneClaimOfANameAtATime) {
  TempFolder temp;
  {
    NameClaim first(temp.windowsPath(), "Gleich");
    EXPECT_EQ(first.state(), State::Claimed);
    NameClaim second(temp.windowsPath(), "Gleich");
    EXPECT_EQ(second.state(), State::ClaimedElsewhere);
    NameClaim other(temp.windowsPath(), u"Gleich und anders: <b>ä</b>"_qs);
    EXPECT_EQ(other.state(), State::Claimed);
  }
  NameClaim again(temp.windowsPath(), "Gleich");
  EXPECT_EQ(again.state(), State::Claimed);
}

TEST(NameClaim, AnotherProcessHoldsItUntilItIsKilled) {
  TempFolder temp;
  const pid_t holder = claimInAnotherProcess(temp.windowsPath(), "Gleich");
  ASSERT_GT(holder, 0);
  {
    NameClaim refused(temp.windowsPath(), "Gleich");
    EXPECT_EQ(refused.state(), State::ClaimedElsewhere);
  }
  ::kill(holder, SIGKILL);
  ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
  NameClaim freed(temp.windowsPath(), "Gleich");
  EXPECT_EQ(freed.state(), State::Claimed);
}

TEST(NameClaim, AFolderThatTakesNoLockFileHoldsNothing) {
  TempFolder temp;
  NameClaim missing(temp.windowsPath("fehlt\\"), "Gleich");
  EXPECT_EQ(missing.state(), State::Unavailable);
  {
    NameClaim claim(temp.windowsPath(), "Gleich");
    ASSERT_EQ(claim.state(), State::Claimed);
  }
  EXPECT_EQ(QDir(temp.hostPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList())
      << "a claim given up leaves nothing behind";
}

}  // namespace
