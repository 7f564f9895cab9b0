// A whole database search through the real windows on a real X server: a database built from
// real PDFs, the word typed into the search field, Enter on "Lokale Suche"; the browser chosen
// in the settings is asked to open the first page, which headless Chromium then renders.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "app/SearchWindowServices.h"
#include "app/Settings.h"
#include "assets/tools/PdfMaker.h"
#include "common/Utf8ByteText.h"
#include "common/WriteToStream.h"
#include "main/MainForm.h"
#include "platform/classlib/Dialogs.h"
#include "search/SuchForm.h"
#include "tests/support/HeadlessBrowser.h"
#include "tests/support/ProgramTestFiles.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/StateWait.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XvfbServer.h"

namespace {

QString windowsPathOf(const QString& hostPath) {
  return "C:" + QString(hostPath).replace('/', '\\');
}

// The text pdftotext extracts, as the build runs it ("-layout -enc UTF-8").
QByteArray pdfText(const QString& hostPath) {
  QProcess pdftotext;
  pdftotext.start("pdftotext", {"-layout", "-enc", "UTF-8", hostPath, "-"});
  if (!pdftotext.waitForFinished(testing_support::kStateWaitMs) || pdftotext.exitCode() != 0)
    return {};
  return pdftotext.readAllStandardOutput();
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The documents: names with blanks, umlauts, "#" and "%"; "Plan" in all but the last, twice in
// the first, so that 26 hits make a full first page and a second one.
struct Document {
  QString name;
  QStringList lines;
};
QList<Document> documents() {
  QList<Document> list = {
      {u"Übersicht Straße.pdf"_qs, {u"Der Plan für die Straße"_qs, u"und noch ein Plan dazu"_qs}},
      {u"Nr#5 Bericht.pdf"_qs, {u"Bericht mit Plan"_qs}},
      {u"100% Müller.pdf"_qs, {u"Müller liest den Plan"_qs}},
  };
  for (int i = 4; i <= 26; ++i)
    list.append(
        Document{QString("Dokument %1.pdf").arg(i), {QString("Seite %1 mit dem Plan").arg(i)}});
  list.append(Document{"Ohne.pdf", {"Hier steht nichts"}});
  return list;
}

}  // namespace

// Runs only in the program that the test starts on the X server: the windows, the title scan,
// the typed word and Enter.
TEST(SearchRunHelper, Run) {
  if (qEnvironmentVariable("VARNIK_TEST_HELPER") != u"searchrun") GTEST_SKIP() << "helper";
  const QString work = qEnvironmentVariable("VARNIK_TEST_ARGUMENTS");
  platform::DialogScript dialogs;
  StartEnvironment environment;
  environment.currentWindowsDirectory = windowsPathOf(work + "/base") + "\\";
  environment.programWindowsPath = windowsPathOf(work + "/base/VARNIK_PDF");
  environment.screenWidth = 1280;
  TMainForm_QX_PDF mainForm(environment);
  TSuchForm suchForm;
  mainForm.show();
  mainForm.FormPaint();
  settings::Browser.write("chrome");
  mainModuleState().CurrentDatabaseName = "Akten";
  suchForm.runTitleScan();

  // Typed once the window shows and its first paint's set-up has run.
  QTimer ready;
  QObject::connect(&ready, &QTimer::timeout, &suchForm, [&] {
    if (!suchForm.isVisible() || searchModuleState().SearchFirstPaintPending) return;
    ready.stop();
    suchForm.activateWindow();
    suchForm.TntEdit2->setFocus();
    QTest::keyClicks(suchForm.TntEdit2, "Plan");
    suchForm.OKBtn->setFocus();
    QTest::keyClick(suchForm.OKBtn, Qt::Key_Return);
  });
  ready.start(20);
  const int result = suchForm.showModalForSearch();
  QFile out(work + "/result.txt");
  if (out.open(QIODevice::WriteOnly))
    out.write(QByteArray::number(result) + "\n" + dialogs.texts().join("\n").toUtf8());
  out.close();
  ::_exit(result == platform::mrOk ? 0 : 5);
}

TEST(SearchRunWindows, TypedWordEnterAndTheFirstPageRendered) {
  ASSERT_FALSE(testing_support::chromiumProgram().isEmpty()) << "Chromium is needed";
  testing_support::XvfbServer server;
  ASSERT_TRUE(server.running()) << "Xvfb did not start";
  testing_support::TempFolder work;
  const QString base = work.hostPath("base");
  const QString docs = work.hostPath(u"Akten #1 ä"_qs);
  ASSERT_TRUE(QDir().mkpath(base + "/Datenbank/Temp"));
  ASSERT_TRUE(QDir().mkpath(docs));
  ASSERT_TRUE(QDir().mkpath(work.hostPath("bin")));

  // The database as the build leaves it: the information file and the document file of the
  // texts pdftotext extracts, each after its marker block.
  QString info = "PFAD_UND_ENDUNGEN= " + makeUtf8ByteText(windowsPathOf(docs)) + " *.pdf    \r\n";
  QByteArray documentFile;
  for (const Document& document : documents()) {
    const QString pdf = docs + "/" + document.name;
    ASSERT_TRUE(pdfmaker::writeFile(
        pdf, pdfmaker::textDocumentBytes({{document.lines.join('\n')}, document.name, {}})));
    const QByteArray text = pdfText(pdf);
    ASSERT_FALSE(text.isEmpty()) << "pdftotext failed on " << pdf.toStdString();
    const QString path = windowsPathOf(pdf);
    info += makeUtf8ByteText(path) + "\r\n";
    documentFile += " \r\n \r\n \r\n#" + path.toUtf8() + "\r\n" + QByteArray(path.size() / 2, '=') +
                    "\r\n" + text;
  }
  WriteToStream(info, windowsPathOf(base + "/Datenbank/Akten.dat"), 65001);
  QFile document(base + "/Datenbank/Akten_UTF8Dokument.txt");
  ASSERT_TRUE(document.open(QIODevice::WriteOnly));
  document.write(documentFile);
  document.close();

  // The browser of the settings is a stand-in that writes down what it was asked to open.
  QFile browser(work.hostPath("bin/chromium"));
  ASSERT_TRUE(browser.open(QIODevice::WriteOnly));
  browser.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.opened\"\n");
  browser.close();
  browser.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  QProcessEnvironment environment = server.environment();
  environment.insert("VARNIK_TEST_HELPER", "searchrun");
  environment.insert("VARNIK_TEST_ARGUMENTS", work.hostPath());
  environment.insert("PATH", work.hostPath("bin") + ":" + qEnvironmentVariable("PATH"));
  environment.insert("VARNIK_REGISTRY", work.hostPath("HKCU.reg"));
  environment.insert("VARNIK_DRIVE_MAP", work.hostPath("Laufwerke.txt"));
  QProcess program;
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=SearchRunHelper.Run", "--gtest_brief=1"});
  ASSERT_TRUE(program.waitForFinished(3 * testing_support::kStateWaitMs));
  EXPECT_EQ(program.exitCode(), 0) << readFile(work.hostPath("result.txt")).toStdString();

  // Page 1 was opened, by the name it was written under.
  const QString page1 = base + "/Datenbank/Temp/QX_Ergebnis.htm";
  QByteArray opened;
  testing_support::waitFor(
      [&] {
        opened = readFile(work.hostPath("bin/chromium.opened"));
        return opened.endsWith('\n');
      },
      testing_support::kStateWaitMs);
  EXPECT_EQ(opened, page1.toUtf8() + "\n");
  ASSERT_TRUE(QFile::exists(page1));
  EXPECT_TRUE(QFile::exists(base + "/Datenbank/Temp/QX_Ergebnis2.htm"));

  const QString rendered =
      testing_support::renderedPage(page1, testing_support::linkProbeScript() +
                                               "var c = document.createElement('pre');"
                                               "c.id = 'bold';"
                                               "c.textContent = Array.from("
                                               "document.querySelectorAll('b'), "
                                               "b => b.textContent).join('|');"
                                               "document.body.appendChild(c);");
  ASSERT_FALSE(rendered.isEmpty());
  EXPECT_TRUE(
      rendered.contains(u"Datenbankname: \"Akten\"<br>Sucheinstellung: Gross/klein <u>egal</u>"_qs))
      << rendered.toStdString();
  EXPECT_TRUE(rendered.contains("wurde bisher in 25 Dateien gefunden.")) << rendered.toStdString();
  // One bold "Plan" per entry: the last one of each snippet.
  EXPECT_TRUE(rendered.contains("<pre id=\"bold\">" + QStringList(25, "Plan").join('|') + "</pre>"))
      << rendered.toStdString();
  const QStringList links = testing_support::probedLinks(rendered);
  ASSERT_EQ(links.size(), 26);  // 25 entries and the next page
  const QList<Document> all = documents();
  for (int i = 0; i < 25; ++i) {
    const QString pdf = docs + "/" + all[i].name;
    // The link shows the file's address and its target answers with that PDF.
    EXPECT_TRUE(links[i].startsWith("file://" + pdf + " => 200 %PDF-1.")) << links[i].toStdString();
  }
  EXPECT_TRUE(links[25].startsWith(u"Zur nächsten Steite hier klicken => 200 <html>"_qs))
      << links[25].toStdString();
}
