// A whole build as a user makes it: the program's windows on a real X server (Xvfb), the
// new-database dialog filled through its controls, Koridex started by the build on a real NTFS
// drive (mkntfs image mounted with ntfs-3g), the real pdftotext; then the exact bytes of the
// database's four files, for a new database by the builder road, one by the existing list and a
// re-index. The windows run in a child process of this test program on the X server, which the
// test starts on a private Xvfb.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "engine/PdfConversion.h"
#include "main/NewDatabaseDialogLogic.h"
#include "platform/classlib/Dialogs.h"
#include "tests/support/BuildDriving.h"
#include "tests/support/MountedNtfsDrive.h"
#include "tests/support/NtfsTestImage.h"
#include "tests/support/StateWait.h"
#include "tests/support/XvfbServer.h"

using namespace newdatabasedialog;

using namespace testing_support;

namespace {

// PDFs with umlauts in names and texts, one named outside code page 1252, a damaged one, one
// without text, one whose text alone passes 2,000,000 characters, two that pass it together,
// one that will be locked, a text file, and a PDF outside the chosen folder.
void fillDrive(const QString& root) {
  writePdf(root + u"/Berichte/Prüfung Ä.pdf"_qs, u"Größe der Prüfung\nÄrger über Öl\tund ß"_qs);
  writePdf(root + u"/Berichte/Ελληνικά.pdf"_qs, "Griechischer Name");
  writePdf(root + u"/Berichte/groß.pdf"_qs, numberedLines(23000));
  writePdf(root + "/Berichte/Teil A.pdf", numberedLines(11500));
  writePdf(root + "/Berichte/Teil B.pdf", numberedLines(11500));
  writePdf(root + "/Berichte/gesperrt.pdf", "gesperrt");
  pdfmaker::TextDocument blank;
  blank.pages = {QString()};
  pdfmaker::writeFile(root + "/Berichte/leer.pdf", pdfmaker::textDocumentBytes(blank));
  pdfmaker::writeFile(root + "/Berichte/kaputt.pdf", pdfmaker::damagedDocumentBytes());
  writeHostFile(root + "/Berichte/notiz.txt", "kein PDF");
  writePdf(root + u"/Anderes/außen.pdf"_qs, "nicht gewählt");
}

// Runs the named test of this program again, as a child on a private X server; its output.
QByteArray runUnderX(const char* test, bool* passed) {
  XvfbServer server;
  if (!server.running()) return "Xvfb did not start";
  QProcess child;
  child.setProcessEnvironment(server.environment());
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {QString("--gtest_filter=") + test});
  // The builds inside wait for their own states; this bound only ends a child that hangs.
  const bool ended = child.waitForFinished(4 * kStateWaitMs);
  if (!ended) child.kill();
  const QByteArray output = child.readAll();
  *passed = ended && child.exitCode() == 0 && output.contains("[  PASSED  ] 1 test");
  return output;
}

QString utf16Text(const QByteArray& bytes) {
  if (!bytes.startsWith("\xFF\xFE")) return "<no mark>";
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                            (bytes.size() - 2) / 2);
}

}  // namespace

TEST(BuildUnderX, NewDatabaseExistingListAndReindex) {
  if (QGuiApplication::platformName() != u"xcb") {
    bool passed = false;
    const QByteArray output = runUnderX("BuildUnderX.NewDatabaseExistingListAndReindex", &passed);
    EXPECT_TRUE(passed) << output.toStdString();
    return;
  }
  TempFolder driveFolder;
  MountedNtfsDrive drive(driveFolder.hostPath(), u'E', 96, fillDrive);
  ASSERT_TRUE(drive.ready()) << drive.error().toStdString();
  QProcess holder;  // holds one PDF open for writing during the builds
  holder.start("/bin/sh", {"-c", "exec 3>>\"$0\"; echo ready; exec sleep 600",
                           drive.hostPath("Berichte/gesperrt.pdf")});
  ASSERT_TRUE(holder.waitForReadyRead(kStateWaitMs));

  ProgramWindows windows;
  platform::DialogScript boxes;
  platform::FolderBrowserScript folders;
  newDatabaseDialogState() = NewDatabaseDialogState();
  windows.start();

  // 1. A new database by the builder road: Koridex lists the drive.
  {
    DialogFiller filler(windows, folders, u"Prüfungen"_qs, drive.hostPath("Berichte"), true);
    QTest::mouseClick(windows.mainForm->NeuErstellenBtn, Qt::LeftButton);
    ASSERT_TRUE(windows.finished(kStateWaitMs)) << windows.mainForm->Label1->text().toStdString();
  }
  ASSERT_EQ(windows.mainForm->Label1->text(), "Fertig mit der Indizierung.");

  // What the build must have written, from Koridex's list and the real pdftotext.
  bool listOk = false;
  const QStringList listed = ntfs_test::expandLines(ntfs_test::listLines(
      readHostFile(windows.databaseFile("Haupt_Dateinamen_Liste_Laufwerk_E.txt")), &listOk));
  ASSERT_TRUE(listOk);
  QByteArray info = "PFAD_UND_ENDUNGEN= E:\\Berichte *.pdf    \r\n";
  QByteArray document;
  qint64 totalSize = 0;
  int selected = 0, indexed = 0;
  for (const QString& path : listed) {
    if (!path.startsWith("E:\\Berichte\\") || !path.endsWith(".pdf")) continue;
    ++selected;
    info += twiceUtf8(path.toUtf8()) + "\r\n";
    if (path.endsWith("gesperrt.pdf")) continue;
    ++indexed;
    const QString host = drive.hostPath(path.mid(3).replace('\\', '/'));
    const Extracted text = extractText(host);
    document += documentEntry(path, text.text);
    totalSize += QFileInfo(host).size() + text.size;
  }
  EXPECT_EQ(selected, 8);
  EXPECT_GT(document.size(), 3000000);
  EXPECT_TRUE(document.contains(u"#E:\\Berichte\\Ελληνικά.pdf\r\n"_qs.toUtf8()));
  EXPECT_TRUE(document.contains("\f"));
  EXPECT_EQ(readHostFile(windows.databaseFile(u"Prüfungen.dat"_qs)), info);
  EXPECT_EQ(readHostFile(windows.databaseFile(u"Prüfungen_UTF8Dokument.txt"_qs)), document);
  EXPECT_EQ(readHostFile(windows.databaseFile(u"Prüfungen_Utf8_TitelPositionen.txt"_qs)),
            titlePositionsOf(document, u'E'));
  const QStringList log =
      utf16Text(readHostFile(windows.databaseFile(u"Prüfungen.log"_qs))).split("\r\n");
  ASSERT_EQ(log.size(), 5);
  EXPECT_EQ(log[0], " ");
  EXPECT_EQ(log[1], "Dateien insgesamt: 8");
  EXPECT_EQ(log[2], "Konnten nicht indiziert werden: 1");
  EXPECT_TRUE(QRegularExpression("^7 PDF-Dateien wurden indiziert\\.   Zeit: \\d+:\\d+:\\d+  "
                                 "Gesamtgröße der Datei\\(en\\) : " +
                                 QRegularExpression::escape(ConvertBytes(totalSize)) + "$")
                  .match(log[3])
                  .hasMatch())
      << log[3].toStdString();
  EXPECT_EQ(log[4], "");
  EXPECT_TRUE(boxes.texts().contains(" Error opening a PDF file."))
      << boxes.texts().join('|').toStdString();

  // 2. A second database by the existing list (Nein to the question): the same bytes.
  {
    DialogFiller filler(windows, folders, "Zweite", drive.hostPath("Berichte"), false);
    QTest::mouseClick(windows.mainForm->NeuErstellenBtn, Qt::LeftButton);
    ASSERT_TRUE(windows.finished(kStateWaitMs));
    EXPECT_EQ(filler.questionsAnswered(), 1);
  }
  EXPECT_EQ(readHostFile(windows.databaseFile("Zweite.dat")), info);
  EXPECT_EQ(readHostFile(windows.databaseFile("Zweite_UTF8Dokument.txt")), document);

  // 3. A re-index of the first database.
  QFile::remove(windows.databaseFile(u"Prüfungen_UTF8Dokument.txt"_qs));
  for (int i = 0; i < windows.mainForm->ListBox1->count(); ++i)
    if (windows.mainForm->ListBox1->item(i)->text() == u"Prüfungen"_qs)
      windows.mainForm->ListBox1->setCurrentRow(i);
  {
    DialogFiller filler(windows, folders, QString(), QString(), false);
    QTest::mouseClick(windows.mainForm->ErneutIndiziereBtn, Qt::LeftButton);
    ASSERT_TRUE(windows.finished(kStateWaitMs));
  }
  EXPECT_EQ(readHostFile(windows.databaseFile(u"Prüfungen.dat"_qs)), info);
  EXPECT_EQ(readHostFile(windows.databaseFile(u"Prüfungen_UTF8Dokument.txt"_qs)), document);
  EXPECT_EQ(windows.mainForm->Label1->text(), "Fertig mit der Indizierung.");
  holder.kill();
  holder.waitForFinished();
}
