// The links of a written result page, opened by a real browser: each reaches its PDF, also
// for names with blanks, umlauts, "#", "%", "&" and characters beyond 1252; the page's text
// shows characters above U+FFFF as themselves.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "engine/ResultPages.h"
#include "platform/files/DriveMap.h"
#include "tests/support/HeadlessBrowser.h"
#include "tests/support/TempFolder.h"

using namespace resultpages;

namespace {

struct FileHost : ResultPageHost {
  bool searchCancelled() override { return false; }
  void stopPatienceDisplay() override {}
  void startBrowser(const QString&) override {}
};

}  // namespace

TEST(ResultPageLinks, EveryLinkReachesItsFileInChromium) {
  ASSERT_FALSE(testing_support::chromiumProgram().isEmpty())
      << "Chromium is needed (scripts/install-deps.sh installs it)";
  testing_support::TempFolder drive, base;
  platform::DriveMap::setEntry({u'E', drive.hostPath(), QString()});
  const QString folder = u"Akten #2 ä"_qs;
  QDir(drive.hostPath()).mkpath(folder);
  QDir(base.hostPath()).mkpath("Datenbank/Temp");
  const QStringList names = {u"Plan 1.pdf"_qs, u"Müller Übersicht.pdf"_qs, u"Nr#5.pdf"_qs,
                             u"100%.pdf"_qs, u"a%20b.pdf"_qs, u"x&y;z.pdf"_qs,
                             // characters that 1252 lacks, and 1252's of 80-9F
                             u"\u03A9\u03BC\u03AD\u03B3\u03B1.pdf"_qs,
                             u"\u041C\u043E\u0441\u043A\u0432\u0430.pdf"_qs, u"\u6771\u4EAC.pdf"_qs,
                             u"Plan \U0001F4C4.pdf"_qs, u"Preis \u20AC.pdf"_qs,
                             u"A \u2013 \u201EB\u201C.pdf"_qs};
  ResultPageInput in;
  in.searchText = "Plan";
  in.databaseName = "Akten";
  in.baseFolder = base.windowsPath();
  in.hostPathOf = [](const QString& path) { return platform::DriveMap::toHostPath(path); };
  for (qsizetype i = 0; i < names.size(); ++i) {
    QFile pdf(drive.hostPath(folder + "/" + names[i]));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4 Datei " + QByteArray::number(i));
    in.entries.append("E:\\" + folder + "\\" + names[i] + "##text##Plan<br>");
  }
  in.hitCount = int(names.size());
  int page = 1;
  FileHost host;
  writeResultPage(in, page, host);

  const QString rendered = testing_support::renderedPage(
      base.hostPath("Datenbank/Temp/QX_Ergebnis.htm"), testing_support::linkProbeScript());
  const QStringList links = testing_support::probedLinks(rendered);
  ASSERT_EQ(links.size(), names.size()) << rendered.toStdString();
  for (qsizetype i = 0; i < names.size(); ++i)
    EXPECT_EQ(links[i].toStdString(), ("file://" + drive.hostPath(folder + "/" + names[i]) +
                                       " => 200 %PDF-1.4 Datei " + QString::number(i))
                                          .toStdString());
}

// A search for "𝐀𝐁𝐂": the browser shows the term, the snippet and the link as those three
// characters, with no replacement character, and the link reaches the file.
TEST(ResultPageLinks, CharactersAboveFfffAreShownByChromium) {
  ASSERT_FALSE(testing_support::chromiumProgram().isEmpty())
      << "Chromium is needed (scripts/install-deps.sh installs it)";
  testing_support::TempFolder drive, base;
  platform::DriveMap::setEntry({u'E', drive.hostPath(), QString()});
  QDir(base.hostPath()).mkpath("Datenbank/Temp");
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
  int page = 1;
  FileHost host;
  writeResultPage(in, page, host);

  const QString rendered = testing_support::renderedPage(
      base.hostPath("Datenbank/Temp/QX_Ergebnis.htm"), testing_support::linkProbeScript());
  ASSERT_FALSE(rendered.isEmpty());
  EXPECT_FALSE(rendered.contains(QChar(0xFFFD))) << rendered.toStdString();
  EXPECT_TRUE(rendered.contains("<u>" + abc + "\"</u>")) << rendered.toStdString();
  EXPECT_TRUE(rendered.contains("Die Formel <b>" + abc + "</b> gilt"));
  EXPECT_EQ(testing_support::probedLinks(rendered),
            QStringList{"file://" + drive.hostPath(abc + ".pdf") + " => 200 %PDF-1.4 Formel"});
}
