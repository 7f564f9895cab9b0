// The links of a written result page, opened by a real browser: each reaches its PDF, also
// for names with blanks, umlauts, "?", "#", "%", tabs and other control characters, "&", "<",
// quotes, a backslash and characters beyond 1252; the page's text shows characters above
// U+FFFF as themselves.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "engine/ResultPages.h"
#include "platform/files/DriveMap.h"
#include "tests/support/HeadlessBrowser.h"
#include "tests/support/TempFolder.h"

using namespace resultpages;

namespace {

// Never cancels and ignores page-done and browser start; writePage is left to the base class, so
// the page reaches the disk, where the browser reads it.
struct FileHost : ResultPageHost {
  bool searchCancelled() override { return false; }
  void pageDone() override {}
  void startBrowser(const QString&) override {}
};

// One file of the table: its name, and whether it lies on the drive whose host folder's name
// holds a backslash (a Windows path has no other place for one).
struct LinkCase {
  // Names the row in failure messages.
  const char* label;
  QString name;
  // False puts the file on E:, true on F:, whose host folder holds the backslash.
  bool onBackslashDrive = false;
};

// The order matters: the test compares the i-th probed link with the i-th file, and each PDF's
// content carries its index.
const LinkCase kLinkCases[] = {
    {"blank", u"Plan 1.pdf"_qs},
    {"umlauts", u"Müller Übersicht.pdf"_qs},
    {"hash", u"Nr#5.pdf"_qs},
    {"percent", u"100%.pdf"_qs},
    {"percent escape %41", u"a%41b.pdf"_qs},
    {"percent escape %20", u"a%20b.pdf"_qs},
    {"question mark", u"frage?zeichen.pdf"_qs},
    {"question mark and hash", u"?x=1#top%.pdf"_qs},
    {"tab", u"tab\tname.pdf"_qs},
    {"line feed", u"zeile\nzwei.pdf"_qs},
    {"control 01", u"a\u0001b.pdf"_qs},
    {"escape 1B", u"a\u001Bb.pdf"_qs},
    {"vertical tab and form feed", u"a\u000B\u000Cb.pdf"_qs},
    {"unit separator 1F", u"a\u001Fb.pdf"_qs},
    {"delete 7F", u"a\u007Fb.pdf"_qs},
    {"C1 control 85", u"a\u0085b.pdf"_qs},
    {"blank at the end", u"Ende.pdf "_qs},
    {"ampersand", u"x&y;z.pdf"_qs},
    {"less and greater", u"a<b>c.pdf"_qs},
    {"apostrophe", u"O'Brien.pdf"_qs},
    {"double quote", u"\"Zitat\".pdf"_qs},
    {"greek", u"\u03A9\u03BC\u03AD\u03B3\u03B1.pdf"_qs},
    {"cyrillic", u"\u041C\u043E\u0441\u043A\u0432\u0430.pdf"_qs},
    {"han", u"\u6771\u4EAC.pdf"_qs},
    {"above FFFF", u"Plan \U0001F4C4.pdf"_qs},
    {"1252's 80-9F", u"Preis \u20AC \u2013 \u201EB\u201C.pdf"_qs},
    {"backslash in the drive folder", u"Plan.pdf"_qs, true},
};

}  // namespace

// All 27 rows go on one page, because writeResultPage is called directly and not through
// handOverInPages.
TEST(ResultPageLinks, EveryLinkReachesItsFileInChromium) {
  ASSERT_FALSE(testing_support::chromiumProgram().isEmpty())
      << "Chromium is needed (scripts/install-deps.sh installs it)";
  testing_support::TempFolder drive, base;
  // The host folder's name holds a backslash, a "?", a "#" and a blank, so these reach the host
  // path only through the drive map.
  const QString backslashDrive = drive.hostPath(u"Band\\2 ?#"_qs);
  ASSERT_TRUE(QDir().mkpath(backslashDrive));
  // E: maps to the plain temp folder and F: to the odd one.
  platform::DriveMap::setEntry({u'E', drive.hostPath(), QString()});
  platform::DriveMap::setEntry({u'F', backslashDrive, QString()});
  // Every file lies in this folder, so each link also carries a "#", a blank and an umlaut before
  // the file name.
  const QString folder = u"Akten #2 ä"_qs;
  QDir(drive.hostPath()).mkpath(folder);
  QDir(backslashDrive).mkpath(folder);
  // The page is written to Datenbank/Temp under the base folder, which must exist beforehand.
  QDir(base.hostPath()).mkpath("Datenbank/Temp");
  ResultPageInput in;
  in.searchText = "Plan";
  in.databaseName = "Akten";
  in.baseFolder = base.windowsPath();
  // Links are built from host paths, so a browser on this machine can open the files.
  in.hostPathOf = [](const QString& path) { return platform::DriveMap::toHostPath(path); };
  QStringList hostPaths;
  for (const LinkCase& row : kLinkCases) {
    const QString root = row.onBackslashDrive ? backslashDrive : drive.hostPath();
    hostPaths.append(root + "/" + folder + "/" + row.name);
    QFile pdf(hostPaths.last());
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly)) << row.label;
    // The content names the row's index, so the probe's answer shows which file a link actually
    // reached.
    pdf.write("%PDF-1.4 Datei " + QByteArray::number(hostPaths.size() - 1));
    // Each entry has the search format: the Windows path, "##text##", then the context ending in
    // "<br>".
    in.entries.append(QString(row.onBackslashDrive ? "F:\\" : "E:\\") + folder + "\\" + row.name +
                      "##text##Plan<br>");
  }
  in.hitCount = int(hostPaths.size());
  FileHost host;
  writeResultPage(in, host);

  // The page is loaded with a script that follows every link, and probedLinks reads back one
  // result per link.
  const QString rendered = testing_support::renderedPage(
      base.hostPath("Datenbank/Temp/QX_Ergebnis.htm"), testing_support::linkProbeScript());
  const QStringList links = testing_support::probedLinks(rendered);
  ASSERT_EQ(links.size(), hostPaths.size()) << rendered.toStdString();
  for (qsizetype i = 0; i < hostPaths.size(); ++i)
    EXPECT_EQ(
        links[i].toStdString(),
        ("file://" + hostPaths[i] + " => 200 %PDF-1.4 Datei " + QString::number(i)).toStdString())
        << kLinkCases[i].label;
}

// A search for "𝐀𝐁𝐂": the browser shows the term, the snippet and the link as those three
// characters, with no replacement character, and the link reaches the file.
TEST(ResultPageLinks, CharactersAboveFfffAreShownByChromium) {
  ASSERT_FALSE(testing_support::chromiumProgram().isEmpty())
      << "Chromium is needed (scripts/install-deps.sh installs it)";
  testing_support::TempFolder drive, base;
  platform::DriveMap::setEntry({u'E', drive.hostPath(), QString()});
  QDir(base.hostPath()).mkpath("Datenbank/Temp");
  // Each of the three characters is a surrogate pair in the QString, so any cut or conversion that
  // splits a pair would show up here.
  const QString abc = u"\U0001D400\U0001D401\U0001D402"_qs;
  QFile pdf(drive.hostPath(abc + ".pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
  pdf.write("%PDF-1.4 Formel");
  pdf.close();
  ResultPageInput in;
  in.searchText = abc;
  in.databaseName = "Formeln";
  in.baseFolder = base.windowsPath();
  in.hostPathOf = [](const QString& path) { return platform::DriveMap::toHostPath(path); };
  in.entries = {"E:\\" + abc + ".pdf##text##Die Formel " + abc + " gilt<br>"};
  in.hitCount = 1;
  FileHost host;
  writeResultPage(in, host);

  const QString rendered = testing_support::renderedPage(
      base.hostPath("Datenbank/Temp/QX_Ergebnis.htm"), testing_support::linkProbeScript());
  ASSERT_FALSE(rendered.isEmpty());
  // A replacement character would mean that a surrogate half or invalid UTF-8 reached the browser.
  EXPECT_FALSE(rendered.contains(QChar(0xFFFD))) << rendered.toStdString();
  // The page format closes the quote inside the underline: "<u>term\"</u>".
  EXPECT_TRUE(rendered.contains("<u>" + abc + "\"</u>")) << rendered.toStdString();
  EXPECT_TRUE(rendered.contains("Die Formel <b>" + abc + "</b> gilt"));
  // Only one link, and it must open the file whose name holds the three characters.
  EXPECT_EQ(testing_support::probedLinks(rendered),
            QStringList{"file://" + drive.hostPath(abc + ".pdf") + " => 200 %PDF-1.4 Formel"});
}
