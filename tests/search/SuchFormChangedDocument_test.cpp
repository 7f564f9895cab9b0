// The shown document changed by another program while the pane shows it, on a real X server:
// shortened, replaced by a longer or a different file, or deleted. Paged with the keys of the
// viewer, the memo shows only lines that are in the file now and the page stays within the
// file; a deleted document leaves nothing in the memo or the viewer, also after a load.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <cstdio>
#include <optional>

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "platform/classlib/Dialogs.h"
#include "search/SuchForm.h"
#include "tests/support/StateWait.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XvfbServer.h"
#include "viewer/KvBinHex.h"

namespace {

constexpr int kLineBytes = 17;
constexpr int kOldLines = 2428;  // 41,276 bytes
constexpr int64_t kShortened = 20000;

// "Zeile 000000 alt" and a line feed, kLineBytes a line: the lines of every version of the
// document start at the same offsets.
QByteArray numberedLines(int count, const char* word) {
  QByteArray text;
  for (int i = 0; i < count; ++i)
    text += "Zeile " + QByteArray::number(i).rightJustified(6, '0') + " " + word + "\n";
  return text;
}

struct Change {
  const char* name;
  std::optional<QByteArray> now;  // the document afterwards; none: deleted
  bool renamedOver;               // written as a new file and renamed over the name
};

const Change kChanges[] = {
    {"Shortened", numberedLines(kOldLines, "alt").left(kShortened), false},
    {"ReplacedByALongerFile", numberedLines(2 * kOldLines, "neu"), true},
    {"RewrittenLongerInPlace", numberedLines(2 * kOldLines, "neu"), false},
    {"ReplacedByADifferentFile", numberedLines(kOldLines, "neu"), true},
    {"Deleted", std::nullopt, false},
};

const Change& changeNamed(const QString& name) {
  for (const Change& change : kChanges)
    if (name == QLatin1String(change.name)) return change;
  return kChanges[0];
}

void writeFile(const QString& hostPath, const QByteArray& bytes, bool truncate) {
  QFile file(hostPath);
  ASSERT_TRUE(file.open(truncate ? QIODevice::WriteOnly : QIODevice::ReadWrite));
  ASSERT_EQ(file.write(bytes), bytes.size());
  if (!truncate) {
    ASSERT_TRUE(file.resize(bytes.size()));
  }
}

void applyChange(const Change& change, const QString& document) {
  if (!change.now) {
    ASSERT_TRUE(QFile::remove(document));
  } else if (change.renamedOver) {
    writeFile(document + ".neu", *change.now, true);
    ASSERT_EQ(std::rename(QFile::encodeName(document + ".neu").constData(),
                          QFile::encodeName(document).constData()),
              0);
  } else {
    writeFile(document, *change.now, false);  // the same file, shortened or grown in place
  }
}

// What the pane shows must be in the file now: each memo line is one of its lines, and the
// page begins inside it.
void expectOnlyWhatIsThere(TSuchForm& form, const std::optional<QByteArray>& now,
                           const char* step) {
  SCOPED_TRACE(step);
  const QStringList memo = form.ViewerMemo->toPlainText().split(u'\n', Qt::SkipEmptyParts);
  if (!now) {
    EXPECT_TRUE(memo.isEmpty()) << memo.join(" | ").toStdString();
    EXPECT_EQ(form.Viewer->model().StrPositions().Count(), 0);
    return;
  }
  QSet<QString> lines;
  for (const QByteArray& line : now->split('\n')) lines.insert(QString::fromLatin1(line));
  ASSERT_FALSE(memo.isEmpty());
  for (const QString& line : memo) EXPECT_TRUE(lines.contains(line)) << line.toStdString();
  EXPECT_LT(form.Viewer->ViewPos(), now->size());
  EXPECT_LT(searchModuleState().ViewerPageOffset, now->size());
  EXPECT_EQ(form.Viewer->FileSize(), now->size());
}

// The old document of database "Akten" loaded into the pane of a search window on the screen.
struct ShownDocument {
  ShownDocument() {
    QDir(folder.hostPath()).mkpath("Datenbank/Suchwoerterlisten");
    writeFile(document, numberedLines(kOldLines, "alt"), true);
    MainModuleState& main = mainModuleState();
    main.BaseFolder = folder.windowsPath();
    main.CurrentDatabaseName = main.SelectedDatabaseName = "Akten";
    form.resize(1035, 536);
    form.show();
  }
  bool load() {
    if (!QTest::qWaitForWindowExposed(&form, testing_support::kStateWaitMs)) return false;
    form.UTF8LadenButtonClick();
    return true;
  }
  testing_support::TempFolder folder;
  const QString document = folder.hostPath("Datenbank/Akten_UTF8Dokument.txt");
  platform::DialogScript dialogs;
  TSuchForm form;
};

// Runs only as the child a test starts on the X server, for the change its argument names.
TEST(ChangedDocumentHelper, Run) {
  if (qEnvironmentVariable("VARNIK_TEST_HELPER") != u"changed-document") GTEST_SKIP() << "helper";
  const Change& change = changeNamed(qEnvironmentVariable("VARNIK_TEST_ARGUMENTS"));
  ShownDocument shown;
  ASSERT_TRUE(shown.load());
  TSuchForm& form = shown.form;
  const QString& document = shown.document;
  TKvBinHex* viewer = form.Viewer;
  // Near the end of the document, beyond where the shortened one ends.
  QTest::keyClick(viewer, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(viewer, Qt::Key_PageUp);
  ASSERT_GT(viewer->ViewPos(), kShortened);
  const int64_t oldSize = viewer->FileSize();

  applyChange(change, document);
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(viewer, Qt::Key_PageUp);
    expectOnlyWhatIsThere(form, change.now, "Page Up");
  }
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(viewer, Qt::Key_PageDown);
    expectOnlyWhatIsThere(form, change.now, "Page Down");
  }
  QTest::keyClick(viewer, Qt::Key_End, Qt::ControlModifier);
  expectOnlyWhatIsThere(form, change.now, "Ctrl+End");
  // The end is the end of the file now, wherever that lies.
  if (change.now) {
    EXPECT_GT(viewer->ViewPos() + viewer->model().PageBytes(), change.now->size() - kLineBytes);
    if (change.now->size() > oldSize) {
      EXPECT_GT(viewer->ViewPos(), oldSize);
    }
  }
  // The page title, a second after the page, names its offset inside the file.
  if (change.now) {
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !form.Timer2->enabled(); }, testing_support::kStateWaitMs));
    const QString digits =
        QString(form.Label2->text()).remove(QRegularExpression(QStringLiteral("[^0-9]")));
    EXPECT_EQ(digits.toLongLong(), searchModuleState().ViewerPageOffset);
    EXPECT_LT(digits.toLongLong(), change.now->size());
  }
  // The selection copies what the file holds now, never more.
  viewer->SelectAll();
  EXPECT_EQ(viewer->GetSelectedText(), change.now.value_or(QByteArray()));
  QTest::keyClick(viewer, Qt::Key_Home, Qt::ControlModifier);
  expectOnlyWhatIsThere(form, change.now, "Ctrl+Home");

  // "Textinhalt laden" shows the document as it is now, or nothing.
  form.UTF8LadenButtonClick();
  expectOnlyWhatIsThere(form, change.now, "load");
  if (!change.now) {
    EXPECT_EQ(form.Label8->text(), QStringLiteral("Lade Utf8-Dokument"));
    EXPECT_TRUE(viewer->FileName().isEmpty());
  }
  EXPECT_TRUE(shown.dialogs.shown().isEmpty()) << shown.dialogs.texts().join(" | ").toStdString();
}

// The load right after the document was deleted, before any key: nothing is left shown.
TEST(ChangedDocumentHelper, LoadAfterDelete) {
  if (qEnvironmentVariable("VARNIK_TEST_HELPER") != u"changed-document") GTEST_SKIP() << "helper";
  ShownDocument shown;
  ASSERT_TRUE(shown.load());
  TSuchForm& form = shown.form;
  const QString& document = shown.document;
  ASSERT_FALSE(form.ViewerMemo->toPlainText().isEmpty());
  ASSERT_TRUE(QFile::remove(document));
  form.UTF8LadenButtonClick();
  expectOnlyWhatIsThere(form, std::nullopt, "load");
  EXPECT_EQ(form.Label8->text(), QStringLiteral("Lade Utf8-Dokument"));
  EXPECT_FALSE(searchModuleState().ViewerPageDrawn);
  EXPECT_TRUE(shown.dialogs.shown().isEmpty()) << shown.dialogs.texts().join(" | ").toStdString();
}

struct HelperRun {
  const char* name;
  const char* filter;
  const char* argument;
};

void PrintTo(const HelperRun& run, std::ostream* out) {
  *out << run.name;
}

class ChangedDocument : public ::testing::TestWithParam<HelperRun> {};

TEST_P(ChangedDocument, PaneShowsTheFileAsItIsNow) {
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.running()) << "Xvfb did not start";
  QProcess child;
  QProcessEnvironment environment = server.environment();
  environment.insert("VARNIK_TEST_HELPER", "changed-document");
  environment.insert("VARNIK_TEST_ARGUMENTS", GetParam().argument);
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=ChangedDocumentHelper.") + GetParam().filter});
  ASSERT_TRUE(child.waitForFinished(2 * testing_support::kStateWaitMs));
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChangedDocument,
    ::testing::Values(HelperRun{"Shortened", "Run", "Shortened"},
                      HelperRun{"ReplacedByALongerFile", "Run", "ReplacedByALongerFile"},
                      HelperRun{"RewrittenLongerInPlace", "Run", "RewrittenLongerInPlace"},
                      HelperRun{"ReplacedByADifferentFile", "Run", "ReplacedByADifferentFile"},
                      HelperRun{"Deleted", "Run", "Deleted"},
                      HelperRun{"LoadAfterDelete", "LoadAfterDelete", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
