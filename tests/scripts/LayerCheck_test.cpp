// The build's layer check (scripts/check-layers.cmake) on one file of engine/ in a tree of its
// own: a project include above the layer stops it in quotes and in angle brackets alike, and a
// system header that merely has a folder in its name passes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "tests/support/TempFolder.h"

using namespace testing_support;

namespace {

struct IncludeCase {
  const char* name;
  const char* line;
  bool stops;
};
void PrintTo(const IncludeCase& c, std::ostream* out) {
  *out << c.name;
}

class LayerCheck : public ::testing::TestWithParam<IncludeCase> {};

}  // namespace

TEST_P(LayerCheck, StopsAnIncludeAboveTheLayerInEitherForm) {
  TempFolder tree;
  ASSERT_TRUE(QDir(tree.hostPath()).mkpath("engine"));
  ASSERT_TRUE(QDir(tree.hostPath()).mkpath("app"));
  ASSERT_TRUE(tree.writeFile("engine/Probe.cpp",
                             QByteArray("#include <QString>\n\n") + GetParam().line + "\n"));
  const QString stamp = tree.hostPath("checked");
  QProcess check;
  check.start("cmake", {"-DSOURCE_DIR=" + tree.hostPath(), "-DOWNER=probe",
                        "-DFILES=engine/Probe.cpp", "-DALLOWED=engine,common", "-DSTAMP=" + stamp,
                        "-P", VARNIK_SOURCE_DIR "/scripts/check-layers.cmake"});
  ASSERT_TRUE(check.waitForFinished(60000));
  const QString told = QString::fromUtf8(check.readAllStandardError());
  EXPECT_EQ(check.exitCode() != 0, GetParam().stops) << told.toStdString();
  EXPECT_EQ(QFile::exists(stamp), !GetParam().stops);
  if (GetParam().stops) {
    EXPECT_TRUE(told.contains("engine/Probe.cpp:3: error: includes")) << told.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Includes, LayerCheck,
    ::testing::Values(IncludeCase{"QuotedAbove", "#include \"app/MainModuleState.h\"", true},
                      IncludeCase{"AngledAbove", "#include <app/MainModuleState.h>", true},
                      IncludeCase{"AngledAboveSpaced", "#  include  <app/MainModuleState.h>", true},
                      IncludeCase{"QuotedOwnLayer", "#include \"engine/DatabaseFiles.h\"", false},
                      IncludeCase{"AngledOwnLayer", "#include <engine/DatabaseFiles.h>", false},
                      IncludeCase{"SystemFolder", "#include <sys/types.h>", false},
                      IncludeCase{"QtFolder", "#include <QtCore/QString>", false}),
    [](const auto& info) { return std::string(info.param.name); });
