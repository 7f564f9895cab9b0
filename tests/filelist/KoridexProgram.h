#pragma once
// A program folder of its own for each run of the builder: a copy of Koridex, its
// Datenbank folder and a drive map, so runs never share a list file.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/support/StateWait.h"

namespace koridex_test {

// A program folder of its own: Koridex, its Datenbank folder and a drive map.
struct ProgramFolder {
  QTemporaryDir dir;
  QString program;
  QString mapFile;
  explicit ProgramFolder(bool withDatabaseFolder = true) {
    program = dir.path() + "/Koridex";
    QFile::copy(VARNIK_BIN_DIR "/Koridex", program);
    QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                  QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                  QFile::ExeOther);
    if (withDatabaseFolder) QDir(dir.path()).mkdir("Datenbank");
    mapFile = dir.path() + "/Laufwerke.txt";
  }
  void mapDrive(const QString& letter, const QString& folder, const QString& device) {
    QFile file(mapFile);
    file.open(QIODevice::Append);
    file.write((letter + ": " + folder + " | " + device + "\n").toUtf8());
  }
  QString listPath(const QString& letter) const {
    return dir.path() + "/Datenbank/Haupt_Dateinamen_Liste_Laufwerk_" + letter + ".txt";
  }
  QProcessEnvironment environment(
      const QProcessEnvironment& base = QProcessEnvironment::systemEnvironment()) const {
    QProcessEnvironment env = base;
    env.insert("VARNIK_DRIVE_MAP", mapFile);
    env.insert("VARNIK_REGISTRY", dir.path() + "/HKCU.reg");
    env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
    if (!env.contains("DISPLAY") || env.value("QT_QPA_PLATFORM") != "xcb")
      env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
  }
  // Runs the program to its end; false when it did not end by itself within the time.
  bool run(const QStringList& arguments, int* exitCode = nullptr,
           const QProcessEnvironment& env = QProcessEnvironment(),
           int timeoutMs = testing_support::kStateWaitMs) {
    QProcess process;
    process.setProcessEnvironment(env.isEmpty() ? environment() : env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(testing_support::kStateWaitMs)) return false;
    if (!process.waitForFinished(timeoutMs)) {
      process.kill();
      process.waitForFinished(5000);
      return false;
    }
    if (exitCode) *exitCode = process.exitCode();
    return process.exitStatus() == QProcess::NormalExit;
  }
};

}  // namespace koridex_test
