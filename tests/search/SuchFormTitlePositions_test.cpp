// The search window's title-position handlers on a real TSuchForm.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/CurrentTitlePositions.h"
#include "app/MainModuleState.h"
#include "app/SearchModuleState.h"
#include "common/MachPause.h"
#include "common/WriteToStream.h"
#include "engine/StreamSearch.h"
#include "engine/Utf8ByteText.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/WideStringList.h"
#include "search/SuchForm.h"
#include "tests/support/TempFolder.h"
#include "viewer/KvBinHex.h"

// Button4Click scans the UTF-8 document file for title markers, writes each marker's byte offset
// and line to the title-positions file, and GetPfadFromTitleFile then maps any offset to the
// marker at or before it.
TEST(SuchFormTitlePositions, Button4ClickWritesTheTitleFileAndLookupsUseIt) {
  testing_support::TempFolder folder;
  platform::DialogScript dialogs;
  // The settings file, the document file and the title file all sit in Datenbank under BaseFolder;
  // the handler reads and writes them there by database name.
  QDir(folder.hostPath()).mkdir("Datenbank");
  MainModuleState& main = mainModuleState();
  main.BaseFolder = folder.windowsPath();
  main.CurrentDatabaseName = "Fenster";
  WriteToStream("PFAD_UND_ENDUNGEN= " + makeUtf8ByteText(u"D:\\Akten") + " *.pdf    \r\n",
                folder.windowsPath("Datenbank\\Fenster.dat"), 65001);
  // Each entry begins with three " \r\n" lines (3 bytes each), so the first '#' sits at offset 9,
  // the first number the title file must show.
  const QByteArray doc =
      " \r\n \r\n \r\n#D:\\Akten\\eins.pdf\r\n=========\r\nText\r\n"
      " \r\n \r\n \r\n#D:\\Akten\\zwei.pdf\r\n=========\r\nmehr Text\r\n";
  QFile file(folder.hostPath("Datenbank/Fenster_UTF8Dokument.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(doc);
  file.close();

  TSuchForm form;
  form.GrossKleinBeachten->setChecked(true);
  // A non-empty caption set beforehand makes the empty caption below prove that the scan cleared
  // it.
  form.setWindowTitle("Suche läuft...");
  form.Button4Click();
  // The step that finds no more markers empties the search window's caption.
  EXPECT_EQ(form.windowTitle(), "");
  // On failure, the texts of any dialogs shown are printed, so an unexpected message can be read.
  EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join("|").toStdString();
  EXPECT_TRUE(form.isEnabled());
  EXPECT_FALSE(searchModuleState().SearchModeActive);
  // The drive letter comes from the folder D:\Akten in the settings line.
  EXPECT_EQ(searchModuleState().DocumentMarkerPrefix, "#D:\\");
  QFile titles(folder.hostPath("Datenbank/Fenster_Utf8_TitelPositionen.txt"));
  ASSERT_TRUE(titles.open(QIODevice::ReadOnly));
  EXPECT_EQ(titles.readAll(), "9 #D:\\Akten\\eins.pdf\r\n" +
                                  QByteArray::number(doc.lastIndexOf('#')) +
                                  " #D:\\Akten\\zwei.pdf\r\n");
  // Offset 20 lies after the first marker (9) and before the second, so it resolves to eins.pdf;
  // doc.size() - 2 lies past the second marker.
  EXPECT_EQ(GetPfadFromTitleFile(databasefiles::DocumentKind::Utf8, 20), "D:\\Akten\\eins.pdf");
  EXPECT_EQ(GetPfadFromTitleFile(databasefiles::DocumentKind::Utf8, doc.size() - 2),
            "D:\\Akten\\zwei.pdf");
  // No Unicode document or title file was written, so that lookup finds nothing.
  EXPECT_EQ(GetPfadFromTitleFile(databasefiles::DocumentKind::Unicode, 20), "");
  // The scan releases its stream once it is done.
  EXPECT_EQ(form.Search->Stream(), nullptr);
}

// The window's stream search takes case and whole-word options from its two check boxes at
// every step, not from the last FindFirst.
TEST(SuchFormStreamSearch, FindNextFollowsTheCheckBoxes) {
  testing_support::TempFolder folder;
  QFile file(folder.hostPath("text.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("Haus haus Hausboot");
  file.close();
  searchModuleState().SearchModeActive = false;
  searchModuleState().StreamSearchText.clear();  // no document-start search pending

  TSuchForm form;
  form.Search->SetFileName(folder.windowsPath("text.txt"));
  // With case off, "haus" matches "Haus" at 0.
  ASSERT_TRUE(form.Search->FindFirst("haus", vEncANSI, 0, 0));
  EXPECT_EQ(form.Search->FoundStart(), 0);
  form.GrossKleinBeachten->setChecked(true);
  ASSERT_TRUE(form.Search->FindNext());
  // With case on, the next hit skips nothing before "haus" at 5; the option was read at this step,
  // not at FindFirst.
  EXPECT_EQ(form.Search->FoundStart(), 5);
  form.GrossKleinBeachten->setChecked(false);
  form.NurGanzeWoerterCheckBox->setChecked(true);
  EXPECT_FALSE(form.Search->FindNext());  // "Hausboot" is no whole word "haus"
  form.Search->FreeStream();
}

namespace {

// Uses a good deal of stack, as the handlers that run after a build do.
int deepCall(int depth) {
  // volatile keeps the 4 KB frame from being optimised away, and writing every 512th byte makes
  // each call really use it.
  volatile char room[4096];
  for (int i = 0; i < 4096; i += 512) room[i] = char(depth + i);
  // At depth 64 there are 65 frames, about 260 KB of stack.
  return depth == 0 ? room[0] : deepCall(depth - 1) + room[512];
}

}  // namespace

// After the title scan the window's stream search still follows the window's check boxes
// (the scan leaves the search as it found it).
TEST(SuchFormStreamSearch, SearchAfterTheTitleScanFollowsTheCheckBoxes) {
  testing_support::TempFolder folder;
  platform::DialogScript dialogs;
  QDir(folder.hostPath()).mkdir("Datenbank");
  MainModuleState& main = mainModuleState();
  main.BaseFolder = folder.windowsPath();
  main.CurrentDatabaseName = "Nachher";
  WriteToStream("PFAD_UND_ENDUNGEN= " + makeUtf8ByteText(u"D:\\Akten") + " *.pdf    \r\n",
                folder.windowsPath("Datenbank\\Nachher.dat"), 65001);
  QFile document(folder.hostPath("Datenbank/Nachher_UTF8Dokument.txt"));
  ASSERT_TRUE(document.open(QIODevice::WriteOnly));
  const QByteArray marker = " \r\n \r\n \r\n#D:\\Akten\\eins.pdf\r\n=========\r\n";
  // The second marker follows the first marker, the 6 bytes of "Haus\r\n" and the 9 bytes of the
  // blank lines, giving the second offset below.
  document.write(marker + "Haus\r\n" + marker);
  document.close();
  QFile text(folder.hostPath("text.txt"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("Haus haus Hausboot");
  text.close();

  TSuchForm form;
  form.NurGanzeWoerterCheckBox->setChecked(true);  // the marker search never asks whole words
  form.Button4Click();
  ASSERT_FALSE(searchModuleState().SearchModeActive);
  QFile titles(folder.hostPath("Datenbank/Nachher_Utf8_TitelPositionen.txt"));
  ASSERT_TRUE(titles.open(QIODevice::ReadOnly));
  EXPECT_EQ(titles.readAll(), "9 #D:\\Akten\\eins.pdf\r\n" +
                                  QByteArray::number(marker.size() + 6 + 9) +
                                  " #D:\\Akten\\eins.pdf\r\n");
  form.NurGanzeWoerterCheckBox->setChecked(false);
  // The deep calls overwrite the stack the scan's handlers used before the search runs on the same
  // form.
  EXPECT_GT(deepCall(64), -1000000);
  searchModuleState().StreamSearchText.clear();
  form.Search->SetFileName(folder.windowsPath("text.txt"));
  ASSERT_TRUE(form.Search->FindFirst("haus", vEncANSI, 0, 0));
  EXPECT_EQ(form.Search->FoundStart(), 0);
  form.GrossKleinBeachten->setChecked(true);
  ASSERT_TRUE(form.Search->FindNext());
  EXPECT_EQ(form.Search->FoundStart(), 5);
  form.GrossKleinBeachten->setChecked(false);
  form.NurGanzeWoerterCheckBox->setChecked(true);
  EXPECT_FALSE(form.Search->FindNext());  // "Hausboot" is no whole word "haus"
  form.NurGanzeWoerterCheckBox->setChecked(false);
  // The test expects the search to start over after the failed step: with whole words off, the
  // next hit is "Haus" at 0, not "Hausboot" at 10.
  ASSERT_TRUE(form.Search->FindNext());
  EXPECT_EQ(form.Search->FoundStart(), 0);
  form.Search->FreeStream();
  EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join("|").toStdString();
}

// The window's second pause component, which nothing calls.
TEST(SuchForm, HasItsOwnPauseComponent) {
  TSuchForm form;
  // Only a direct child named MachPause1 counts, so a pause component of a nested widget cannot
  // satisfy the test.
  const auto* pause = form.findChild<TMachPause*>("MachPause1", Qt::FindDirectChildrenOnly);
  ASSERT_NE(pause, nullptr);
  // The interval is in milliseconds, as with QTimer.
  EXPECT_EQ(pause->Interval(), 1000);
}
