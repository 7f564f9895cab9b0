// FileExistenceTests on a real NTFS drive through ntfs-3g, whose listing the drive's own driver
// writes: the same answers as FileExists.
#include <gtest/gtest.h>

#include "tests/platform/files/FileExistenceCases.h"
#include "tests/support/MountedNtfsDrive.h"
#include "tests/support/TempFolder.h"

using namespace file_existence_cases;

TEST(FileExistenceTestsOnNtfs, AnswerAsFileExistsInEveryOrder) {
  testing_support::TempFolder temp;
  testing_support::MountedNtfsDrive drive(temp.hostPath(), u'E', 16,
                                          [](const QString& root) { fillDrive(root, true); });
  ASSERT_TRUE(drive.ready()) << drive.error().toStdString();
  expectAnswersOfFileExists("E:\\Andere\\a.pdf");
}
