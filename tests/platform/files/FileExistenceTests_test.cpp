/*
 * Runs the shared existence cases against a host folder mapped as drive E:. It also checks that a
 * file written after the first part of the folder listing has been read is still reported.
 */
#include "platform/files/FileExistenceTests.h"

#include <gtest/gtest.h>

#include "platform/files/DriveMap.h"
#include "tests/platform/files/FileExistenceCases.h"
#include "tests/support/TempFolder.h"

using namespace platform;
using namespace file_existence_cases;
using testing_support::TempFolder;

namespace {

class FileExistenceTestsOnADrive : public ::testing::Test {
 protected:
  void SetUp() override {
    drive_ = temp_.hostPath("laufwerk");
    ASSERT_NO_FATAL_FAILURE(fillDrive(drive_, true));
    // Maps letter E to the filled folder, so the Windows paths of the shared cases resolve into
    // it.
    DriveMap::setEntry({u'E', drive_, ""});
  }

  TempFolder temp_;
  QString drive_;
};

}  // namespace

TEST_F(FileExistenceTestsOnADrive, AnswerAsFileExistsInEveryOrder) {
  expectAnswersOfFileExists(temp_.windowsPath("laufwerk\\wurzel.pdf"));
}

TEST_F(FileExistenceTestsOnADrive, AFileMadeWhileTheListingIsReadIsFound) {
  FileExistenceTests tests;
  EXPECT_TRUE(tests.fileExists("E:\\Akten\\Bericht 000.pdf"));
  EXPECT_TRUE(tests.fileExists("E:\\Akten\\Bericht 001.pdf"));  // the listing's first part read
  write(drive_, "Akten/neu.pdf");
  EXPECT_TRUE(tests.fileExists("E:\\Akten\\neu.pdf"));
}
