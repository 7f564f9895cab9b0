#pragma once
// A real NTFS drive for whole-build tests: a mkntfs image filled through ntfs-3g, then mounted
// again with ntfs-3g (in the foreground, so its end can be waited for) and entered in the
// drive map under a letter with the image as its device. With an image folder of its own, the
// map names only the mounted folder, as for a user's USB drive whose device only root reads.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>

#include "platform/files/DriveMap.h"

#include "tests/support/StateWait.h"

namespace testing_support {

class MountedNtfsDrive {
 public:
  // Makes the image (megabytes large) in `folder`, lets fill() write the files below the
  // mount point, then mounts it for the test and maps it as `letter`.
  MountedNtfsDrive(const QString& folder, QChar letter, int megabytes,
                   const std::function<void(const QString& root)>& fill,
                   const QString& imageFolder = QString())
      : image_((imageFolder.isEmpty() ? folder : imageFolder) + "/drive.img"),
        mountPoint_(folder + "/mnt"),
        letter_(letter) {
    QDir().mkpath(mountPoint_);
    QFile file(image_);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(megabytes) << 20)) {
      error_ = "cannot create " + image_;
      return;
    }
    file.close();
    if (!run("mkntfs", {"-F", "-Q", "-q", "-L", "Testlaufwerk", image_})) return;
    if (!mount()) return;
    fill(mountPoint_);
    if (!unmount() || !mount()) return;
    platform::DriveMap::setEntry(
        {letter_.toUpper(), mountPoint_, imageFolder.isEmpty() ? image_ : QString()});
    ready_ = true;
  }
  ~MountedNtfsDrive() { unmount(); }

  bool ready() const { return ready_; }
  QString error() const { return error_; }
  QString root() const { return mountPoint_; }
  QString image() const { return image_; }
  QString hostPath(const QString& relative) const { return mountPoint_ + "/" + relative; }
  QString windowsPath(const QString& relative = QString()) const {
    return QString(letter_) + ":\\" + QString(relative).replace('/', '\\');
  }

 private:
  bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(kStateWaitMs) || process.exitCode() != 0) {
      error_ = program + ": " + QString::fromLocal8Bit(process.readAll());
      return false;
    }
    return true;
  }
  bool mounted() const {
    QFile file("/proc/self/mountinfo");
    return file.open(QIODevice::ReadOnly) &&
           file.readAll().contains(" " + QFile::encodeName(mountPoint_) + " ");
  }
  bool mount() {
    driver_ = std::make_unique<QProcess>();
    driver_->setProcessChannelMode(QProcess::MergedChannels);
    driver_->start("ntfs-3g", {"-o", "no_detach,big_writes", image_, mountPoint_});
    QElapsedTimer clock;
    clock.start();
    while (!mounted()) {
      if (driver_->state() == QProcess::NotRunning || clock.elapsed() > kStateWaitMs) {
        error_ = "ntfs-3g did not mount: " + QString::fromLocal8Bit(driver_->readAll());
        return false;
      }
      QThread::msleep(10);
    }
    return true;
  }
  bool unmount() {
    if (!driver_) return true;
    const bool ok = !mounted() || run("umount", {mountPoint_});
    driver_->waitForFinished(kStateWaitMs);
    driver_.reset();
    return ok;
  }

  QString image_, mountPoint_;
  QChar letter_;
  QString error_;
  bool ready_ = false;
  std::unique_ptr<QProcess> driver_;
};

}  // namespace testing_support
