// Every test program runs inside a Qt application, on the offscreen platform unless the
// environment names another, with its own registry file and drive map in a fresh folder,
// so no test reads or writes the settings of the person running it. Tests of logic get a
// QGuiApplication (fonts and pictures, no widgets); window tests a QApplication.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#ifdef VARNIK_TEST_WINDOWS
#include <QApplication>

#include "platform/classlib/MessageBoxes.h"
#else
#include <QGuiApplication>
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  if (qEnvironmentVariableIsEmpty("VARNIK_REGISTRY"))
    qputenv("VARNIK_REGISTRY", (home.path() + "/HKCU.reg").toUtf8());
  if (qEnvironmentVariableIsEmpty("VARNIK_DRIVE_MAP"))
    qputenv("VARNIK_DRIVE_MAP", (home.path() + "/Laufwerke.txt").toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
#ifdef VARNIK_TEST_WINDOWS
  QApplication app(argc, argv);
  platform::installMessageBoxes();
#else
  QGuiApplication app(argc, argv);
#endif
  return RUN_ALL_TESTS();
}
