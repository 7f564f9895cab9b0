// One find step: what the host hears, in which order, and what the step returns.
#include "engine/FindStep.h"

#include <gtest/gtest.h>
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <stdexcept>

#include "platform/classlib/ClassLib.h"
#include "tests/support/TempFolder.h"

namespace {

// Records each host call as text so the order can be compared; a failure to open is recorded with
// the document path, any other failure with its message.
struct RecordingHost : FindStepHost {
  QStringList events;
  void findStepStarts() override { events << "starts"; }
  void findStepEnds() override { events << "ends"; }
  void findStepFailed(const FindStepFailure& failure) override {
    events << (failure.reason == FindStepFailure::Reason::DocumentNotOpened
                   ? "not opened: " + failure.documentPath
                   : "failed: " + failure.message);
  }
};

// What the find passed to runFindStep does on its one call.
enum class Find { Hit, NoHit, ThrowsVclError, ThrowsOtherError };

struct StepCase {
  const char* name;
  bool first;          // the step opens the document
  bool documentThere;  // the document file exists
  Find find;
  bool found;
  QStringList events;  // "%1" stands for the document's path
};
// gtest prints a failing row by its name.
void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.name;
}

class FindStepEvents : public ::testing::TestWithParam<StepCase> {};

TEST_P(FindStepEvents, InOrder) {
  const StepCase& c = GetParam();
  testing_support::TempFolder folder;
  if (c.documentThere) {
    QFile file(folder.hostPath("Dokument.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#C:\\a.pdf\r\nText\r\n");
  }
  const QString path = folder.windowsPath("Dokument.txt");
  RecordingHost host;
  TKvStreamSearch search;
  hitlines::HitLineReader lines;
  const FindStepDocument document{path, lines, 1};
  int finds = 0;
  // A null document means a later step that opens nothing; the lambda stands for the find and
  // counts its calls.
  const bool found = runFindStep(host, search, c.first ? &document : nullptr, [&] {
    ++finds;
    switch (c.find) {
      case Find::Hit:
        return true;
      case Find::NoHit:
        return false;
      case Find::ThrowsVclError:
        throw platform::VclError(QStringLiteral("Lesefehler"));
      case Find::ThrowsOtherError:
        throw std::runtime_error("kaputt");
    }
    // Reached by no enumerator; it keeps every path of the lambda returning a bool.
    return false;
  });
  EXPECT_EQ(found, c.found);
  QStringList expected;
  for (const QString& event : c.events) expected << QString(event).replace("%1", path);
  EXPECT_EQ(host.events, expected);
  EXPECT_EQ(finds, c.first && !c.documentThere ? 0 : 1);  // no find after a failed open
  lines.close();
  // Both are closed before the TempFolder goes out of scope, so no handle on the document is left
  // when the folder is removed.
  search.FreeStream();
}

// The rows expect found to be false whenever anything fails; a VclError and any other exception
// are both reported after "ends", each with its own text, while a document that cannot be opened
// is reported before it and no find runs.
INSTANTIATE_TEST_SUITE_P(
    Table, FindStepEvents,
    ::testing::Values(
        StepCase{"FirstStepWithAHit", true, true, Find::Hit, true, {"starts", "ends"}},
        StepCase{"LaterStepWithoutAHit", false, true, Find::NoHit, false, {"starts", "ends"}},
        // The failed open is reported while the step is busy; an error of the search after.
        StepCase{"DocumentCannotBeOpened",
                 true,
                 false,
                 Find::Hit,
                 false,
                 {"starts", "not opened: %1", "ends"}},
        StepCase{"SearchRaisesAnError",
                 false,
                 true,
                 Find::ThrowsVclError,
                 false,
                 {"starts", "ends", "failed: Lesefehler"}},
        StepCase{"OtherErrorGivesItsText",
                 true,
                 true,
                 Find::ThrowsOtherError,
                 false,
                 {"starts", "ends", "failed: kaputt"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
