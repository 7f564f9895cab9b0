// The drive-letter probe as a table: which files exist, the rest of the path, the letter found.
#include "engine/DriveLetters.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include "tests/support/QtPrinters.h"

namespace {

// One row: the paths that exist, the rest of the path joined to each letter, and the letter
// expected, empty when no letter holds the file.
struct ProbeCase {
  QStringList files;
  QString rest;
  QString letter;
};
void PrintTo(const ProbeCase& c, std::ostream* os) {
  *os << c.files.join(' ').toStdString() << " / " << c.rest.toStdString();
}

class DriveLetterProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(DriveLetterProbe, MatchesTheTable) {
  // The probe asks the lambda whether a path exists, and it answers from the row's files.
  const QSet<QString> files(GetParam().files.begin(), GetParam().files.end());
  EXPECT_EQ(LastDriveLetterHolding(GetParam().rest,
                                   [&](const QString& path) { return files.contains(path); }),
            GetParam().letter);
}

// The rows expect the last letter holding the file to win (B, D and Z give Z), no answer for a
// file on C alone, and the letter joined to the rest without any separator ("F" with "x" is "Fx");
// G is skipped when its file has another name.
INSTANTIATE_TEST_SUITE_P(
    Files, DriveLetterProbe,
    ::testing::Values(ProbeCase{{}, ":\\a.dat", ""}, ProbeCase{{"A:\\a.dat"}, ":\\a.dat", "A"},
                      ProbeCase{{"C:\\a.dat"}, ":\\a.dat", ""},
                      ProbeCase{{"B:\\a.dat", "D:\\a.dat", "Z:\\a.dat"}, ":\\a.dat", "Z"},
                      ProbeCase{{"E:\\a.dat", "G:\\b.dat"}, ":\\a.dat", "E"},
                      ProbeCase{{"Fx"}, "x", "F"}));

}  // namespace
