// The overlay memo's highlight of the in-document search on a real X server: a database of
// several documents from real PDFs, "Müller" once in each and four times in the last, searched
// by every road into a step (the button, Enter, the start over after the last occurrence, a
// new text, a page change by the user). Each step must highlight in the memo the occurrence the
// viewer selected.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "app/Settings.h"
#include "platform/classlib/Dialogs.h"
#include "search/SuchForm.h"
#include "tests/support/StateWait.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPdf.h"
#include "tests/support/XvfbServer.h"
#include "viewer/KvBinHex.h"

namespace {

constexpr char kHelper[] = "in-document-highlight";

// A line of text and the column (in characters) of a place in it.
struct Place {
  QString line;
  qsizetype column = -1;
  bool operator==(const Place&) const = default;
};
void PrintTo(const Place& place, std::ostream* os) {
  *os << "column " << place.column << " of \"" << place.line.toStdString() << "\"";
}

// The document's line that holds the offset, and the offset's column in it.
Place documentPlace(const QByteArray& document, int64_t offset) {
  const qsizetype start = offset > 0 ? document.lastIndexOf('\n', qsizetype(offset) - 1) + 1 : 0;
  const qsizetype end = document.indexOf("\r\n", qsizetype(offset));
  return {QString::fromUtf8(document.mid(start, end - start)),
          QString::fromUtf8(document.mid(start, qsizetype(offset) - start)).size()};
}

// The memo's line that holds the start of its selection, and that start's column in it.
Place memoPlace(const QPlainTextEdit* memo) {
  const QTextCursor cursor = memo->textCursor();
  const QTextBlock block = memo->document()->findBlock(cursor.selectionStart());
  return {block.text(), cursor.selectionStart() - block.position()};
}

// The documents: each names its "Müller" on a line of its own, close enough for the next
// one to show on its page, after lines that are shorter from one document to the next; the
// last one holds four on two lines.
QList<QStringList> documentLines() {
  QList<QStringList> documents;
  for (int n = 1; n <= 5; ++n) {
    QStringList lines{QStringLiteral("Akte %1").arg(n)};
    for (int k = 1; k <= 3; ++k)
      lines << QStringLiteral("Vorgang %1.%2 %3").arg(n).arg(k).arg(QString(4 * (6 - n), u'x'));
    lines << QStringLiteral("Nr. %1: Frau Müller aus Ort %1").arg(n)
          << QStringLiteral("Anlage %1").arg(n);
    documents << lines;
  }
  documents << QStringList{QStringLiteral("Akte 6"), QStringLiteral("Müller, Müller, Müller und"),
                           QStringLiteral("Herr Müller"), QStringLiteral("Schluss")};
  return documents;
}

// Runs only in the program that the test starts on the X server: one window a case, over the
// database the test built in the folder it names.
class InDocumentHighlightOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariable("VARNIK_TEST_HELPER") != QLatin1String(kHelper))
      GTEST_SKIP() << "helper";
    const QString base = qEnvironmentVariable("VARNIK_TEST_ARGUMENTS");
    searchModuleState() = SearchModuleState{};
    mainModuleState() = MainModuleState{};
    MainModuleState& main = mainModuleState();
    main.BaseFolder = "C:" + QString(base).replace('/', '\\') + "\\";
    main.CurrentDatabaseName = main.SelectedDatabaseName = "Akten";
    writeSetting(QStringLiteral("Lesezeichen_Utf8_Akten"), QString());
    QFile file(base + "/Datenbank/Akten_UTF8Dokument.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    document = file.readAll();
    for (qsizetype at = document.indexOf(muller); at >= 0; at = document.indexOf(muller, at + 1))
      occurrences.push_back(at);
    ASSERT_EQ(occurrences.size(), 9u);
    form = std::make_unique<TSuchForm>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), testing_support::kStateWaitMs));
    form->UTF8LadenButtonClick();
    form->TntEdit1->setText(QStringLiteral("Müller"));
  }
  void TearDown() override {
    form.reset();
    searchModuleState() = SearchModuleState{};
  }
  // After a step: the viewer selected the occurrence, and the memo highlights the same one.
  void expectHighlightOn(int64_t occurrence) {
    SCOPED_TRACE(testing::Message() << "occurrence at " << occurrence);
    ASSERT_EQ(form->Viewer->SelStart(), occurrence);
    const QTextCursor cursor = form->ViewerMemo->textCursor();
    EXPECT_EQ(cursor.selectedText().toLower(), form->TntEdit1->text().toLower());
    EXPECT_EQ(memoPlace(form->ViewerMemo), documentPlace(document, occurrence));
  }
  void clickSuchen() { QTest::mouseClick(form->WeiterSuche, Qt::LeftButton); }

  const QByteArray muller = QStringLiteral("Müller").toUtf8();
  QByteArray document;
  std::vector<int64_t> occurrences;
  platform::DialogScript dialogs;
  std::unique_ptr<TSuchForm> form;
};

TEST_F(InDocumentHighlightOnScreen, TheButtonHighlightsEachOccurrenceAndStartsOver) {
  for (const int64_t occurrence : occurrences) {
    clickSuchen();
    expectHighlightOn(occurrence);
  }
  EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Dies ist die letzte Fundstelle.")});
  // The next click scans again and shows the first one, coming from the last page.
  clickSuchen();
  expectHighlightOn(occurrences[0]);
  clickSuchen();
  expectHighlightOn(occurrences[1]);
}

TEST_F(InDocumentHighlightOnScreen, EnterInTheFieldAndANewText) {
  form->TntEdit1->setFocus();
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(form->TntEdit1, Qt::Key_Return);
    expectHighlightOn(occurrences[size_t(i)]);
  }
  // Another text starts from its first occurrence, in other case.
  form->TntEdit1->setText(QStringLiteral("müller"));
  QTest::keyClick(form->TntEdit1, Qt::Key_Return);
  expectHighlightOn(occurrences[0]);
  form->TntEdit1->setText(QStringLiteral("Müller, "));
  QTest::keyClick(form->TntEdit1, Qt::Key_Return);
  expectHighlightOn(occurrences[5]);
  QTest::keyClick(form->TntEdit1, Qt::Key_Return);
  expectHighlightOn(occurrences[6]);
}

TEST_F(InDocumentHighlightOnScreen, AfterThePageChangedByTheUser) {
  clickSuchen();
  expectHighlightOn(occurrences[0]);
  // Pages forward with the keyboard: the next step still goes to the next occurrence.
  const int64_t page = form->Viewer->ViewPos();
  form->Viewer->setFocus();
  for (int i = 0; i < 3; ++i) QTest::keyClick(form->Viewer, Qt::Key_PageDown);
  ASSERT_NE(form->Viewer->ViewPos(), page);
  clickSuchen();
  expectHighlightOn(occurrences[1]);
  clickSuchen();
  expectHighlightOn(occurrences[2]);
  // Back to the start with the scroll bar, which hides the memo and clears the selection.
  QScrollBar* bar = nullptr;
  for (QScrollBar* candidate :
       form->Viewer->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly))
    if (candidate->orientation() == Qt::Vertical) bar = candidate;
  ASSERT_NE(bar, nullptr);
  bar->triggerAction(QAbstractSlider::SliderToMinimum);
  ASSERT_EQ(form->Viewer->ViewPos(), 0);
  EXPECT_FALSE(form->ViewerMemo->isVisible());
  clickSuchen();
  EXPECT_TRUE(form->ViewerMemo->isVisible());
  expectHighlightOn(occurrences[3]);
  // The four occurrences of the last document, three of them on one line, one after another.
  for (size_t i = 4; i < occurrences.size(); ++i) {
    clickSuchen();
    expectHighlightOn(occurrences[i]);
  }
}

// The database as the build leaves it (the documents' texts from pdftotext, each after its
// marker block), the program on a private X server.
TEST(InDocumentHighlight, MemoHighlightsTheViewersOccurrence) {
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.running()) << "Xvfb did not start";
  testing_support::TempFolder work;
  ASSERT_TRUE(QDir().mkpath(work.hostPath("Datenbank/Suchwoerterlisten")));
  ASSERT_TRUE(QDir().mkpath(work.hostPath("Dokumente")));
  QByteArray documentFile;
  const QList<QStringList> documents = documentLines();
  for (int n = 0; n < documents.size(); ++n) {
    const QString name = QStringLiteral("dok%1.pdf").arg(n + 1, 3, 10, QLatin1Char('0'));
    const QString pdf = work.hostPath("Dokumente/" + name);
    ASSERT_TRUE(testing_support::writeTestPdf(pdf, documents[n]));
    QByteArray text = testing_support::pdfText(pdf);
    ASSERT_TRUE(text.contains(documents[n].last().toUtf8())) << text.toStdString();
    const QByteArray path = work.windowsPath("Dokumente\\" + name).toUtf8();
    documentFile += " \r\n \r\n \r\n#" + path + "\r\n" + QByteArray(path.size() / 2, '=') + "\r\n" +
                    text.replace("\n", "\r\n");
  }
  QFile file(work.hostPath("Datenbank/Akten_UTF8Dokument.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(documentFile);
  file.close();

  QProcessEnvironment environment = server.environment();
  environment.insert("VARNIK_TEST_HELPER", kHelper);
  environment.insert("VARNIK_TEST_ARGUMENTS", work.hostPath());
  QProcess program;
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=InDocumentHighlightOnScreen.*", "--gtest_brief=1"});
  ASSERT_TRUE(program.waitForFinished(3 * testing_support::kStateWaitMs));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
