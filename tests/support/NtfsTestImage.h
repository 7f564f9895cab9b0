#pragma once
// Real NTFS image files for the tests: made with mkntfs, filled through an ntfs-3g mount
// (FUSE, as root), unmounted again before anyone reads them.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QThread>
#include <filesystem>
#include <functional>

#include "tests/support/StateWait.h"

namespace ntfs_test {

// Runs a program with an argument vector; true when it exited with 0 in time.
inline bool runProgram(const QString& program, const QStringList& arguments,
                       QString* output = nullptr, int timeoutMs = testing_support::kStateWaitMs) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForStarted(testing_support::kStateWaitMs)) {
    if (output) *output = program + ": cannot start";
    return false;
  }
  const bool finished = process.waitForFinished(timeoutMs);
  if (!finished) {
    process.kill();
    process.waitForFinished(5000);
  }
  if (output) *output = QString::fromLocal8Bit(process.readAll());
  return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

inline bool isMounted(const QString& mountPoint) {
  QFile file("/proc/self/mountinfo");
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray wanted = " " + QFile::encodeName(QFileInfo(mountPoint).absoluteFilePath()) + " ";
  return file.readAll().contains(wanted);
}

// mkntfs on a fresh sparse file of the given size.
inline bool makeImage(const QString& image, int megabytes, int sectorSize, int clusterSize,
                      QString* error) {
  QFile::remove(image);
  QFile file(image);
  if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(megabytes) << 20)) {
    *error = "cannot create " + image;
    return false;
  }
  file.close();
  QString output;
  if (!runProgram("mkntfs",
                  {"-F", "-Q", "-q", "-s", QString::number(sectorSize), "-c",
                   QString::number(clusterSize), image},
                  &output)) {
    *error = "mkntfs: " + output;
    return false;
  }
  return true;
}

// Mounts the image with ntfs-3g in the foreground, lets fill() create the tree below the
// mount point, unmounts and waits until ntfs-3g has written everything and ended.
inline bool fillImage(const QString& image, const QString& mountPoint,
                      const std::function<void(const QString& root)>& fill, QString* error) {
  QDir().mkpath(mountPoint);
  QProcess driver;
  driver.setProcessChannelMode(QProcess::MergedChannels);
  driver.start("ntfs-3g", {"-o", "no_detach,big_writes", image, mountPoint});
  if (!driver.waitForStarted(testing_support::kStateWaitMs)) {
    *error = "ntfs-3g cannot start";
    return false;
  }
  QElapsedTimer clock;
  clock.start();
  while (!isMounted(mountPoint)) {
    if (driver.state() == QProcess::NotRunning || clock.elapsed() > testing_support::kStateWaitMs) {
      driver.kill();
      driver.waitForFinished(5000);
      *error = "ntfs-3g did not mount: " + QString::fromLocal8Bit(driver.readAll());
      return false;
    }
    QThread::msleep(10);
  }
  fill(mountPoint);
  QString output;
  const bool unmounted = runProgram("umount", {mountPoint}, &output);
  if (!unmounted || !driver.waitForFinished(testing_support::kStateWaitMs)) {
    *error = "umount: " + output;
    driver.kill();
    driver.waitForFinished(5000);
    return false;
  }
  return true;
}

inline void writeFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(content);
}

inline void hardLink(const QString& existing, const QString& link) {
  QDir().mkpath(QFileInfo(link).path());
  std::error_code ignored;
  std::filesystem::create_hard_link(QFile::encodeName(existing).toStdString(),
                                    QFile::encodeName(link).toStdString(), ignored);
}

}  // namespace ntfs_test

namespace ntfs_test {

// The tree most tests list: root files, folder changes, names equal but for case, a
// $-folder at the root and a $-file below it, names outside 1252, a file with hard links in
// two folders, a large (non-resident) and a small (resident) file, an empty folder.
inline void fillStandardTree(const QString& root) {
  writeFile(root + "/a.pdf", "a");
  writeFile(root + "/b.pdf", "b");
  writeFile(root + "/x/a.txt", "1");
  writeFile(root + "/x/y/b.txt", "2");
  writeFile(root + "/x/c.txt", "3");
  writeFile(root + "/daten/a.pdf", "lower first");
  writeFile(root + "/Daten/A.pdf", "upper later");
  writeFile(root + "/Daten/b.pdf", "b");
  writeFile(root + "/$Recycle.Bin/x.pdf", "gone");
  writeFile(root + "/Ordner/$x.pdf", "kept");
  writeFile(root + QString::fromUtf8("/Übersicht/Straße.pdf"), "s");
  writeFile(root + QString::fromUtf8("/Übersicht/Ελληνικά.pdf"), "g");
  writeFile(root + QString::fromUtf8("/Übersicht/日本.txt"), "j");
  writeFile(root + QString::fromUtf8("/Übersicht/\U0001F600.pdf"), "e");
  writeFile(root + "/links/one/eins.pdf", "linked");
  hardLink(root + "/links/one/eins.pdf", root + "/links/two/zwei.pdf");
  writeFile(root + "/big.bin", QByteArray(200000, 'B'));
  writeFile(root + "/small.txt", QByteArray(300, 's'));
  QDir().mkpath(root + "/leer");
}

// Every path of the standard tree the list must hold, but the hard-linked file, which is
// listed under exactly one of its two names.
inline QStringList standardTreeListed(const QString& letter) {
  QStringList paths;
  for (const char* p :
       {"a.pdf", "b.pdf", "x\\a.txt", "x\\y\\b.txt", "x\\c.txt", "daten\\a.pdf", "Daten\\b.pdf",
        "Ordner\\$x.pdf", "Übersicht\\Straße.pdf", "Übersicht\\Ελληνικά.pdf", "Übersicht\\日本.txt",
        "Übersicht\\\U0001F600.pdf", "big.bin", "small.txt"})
    paths << letter + ":\\" + QString::fromUtf8(p);
  return paths;
}

}  // namespace ntfs_test

namespace ntfs_test {

// The lines of a drive file list: UTF-8 in which every UTF-16 unit is encoded by itself,
// CR LF after every line. Fails (empty list and ok false) on anything else.
inline QStringList listLines(const QByteArray& bytes, bool* ok) {
  *ok = bytes.isEmpty() || bytes.endsWith("\r\n");
  QStringList lines;
  QString line;
  for (qsizetype i = 0; i < bytes.size();) {
    const auto b = uchar(bytes[i]);
    char16_t unit;
    int length;
    if (b < 0x80)
      unit = b, length = 1;
    else if ((b & 0xE0) == 0xC0 && i + 1 < bytes.size())
      unit = char16_t(((b & 0x1F) << 6) | (uchar(bytes[i + 1]) & 0x3F)), length = 2;
    else if ((b & 0xF0) == 0xE0 && i + 2 < bytes.size())
      unit = char16_t(((b & 0x0F) << 12) | ((uchar(bytes[i + 1]) & 0x3F) << 6) |
                      (uchar(bytes[i + 2]) & 0x3F)),
      length = 3;
    else {
      *ok = false;
      return {};
    }
    i += length;
    if (unit == '\r' && i < bytes.size() && bytes[i] == '\n') {
      lines << line;
      line.clear();
      ++i;
    } else {
      line += QChar(unit);
    }
  }
  if (!line.isEmpty()) *ok = false;
  return lines;
}

// The full paths behind the lines: a same-folder line takes the folder of the path before.
inline QStringList expandLines(const QStringList& lines) {
  QStringList paths;
  for (const QString& line : lines) {
    if (line.startsWith("\" ") && !paths.isEmpty()) {
      const QString& previous = paths.last();
      const qsizetype cut = std::max(previous.lastIndexOf('\\'), previous.lastIndexOf(':')) + 1;
      paths << previous.left(cut) + line.mid(2);
    } else {
      paths << line;
    }
  }
  return paths;
}

}  // namespace ntfs_test
