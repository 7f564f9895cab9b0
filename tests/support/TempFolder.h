#pragma once
// A fresh host folder for one test, removed afterwards, with its Windows path through the
// drive map (under C:, which is the host root).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

class TempFolder {
 public:
  TempFolder() : dir_() {}
  QString hostPath() const { return dir_.path(); }
  QString hostPath(const QString& name) const { return dir_.path() + "/" + name; }
  // "C:\tmp\xyz\" with the trailing backslash, as the system writes folders
  QString windowsPath() const { return "C:" + QString(dir_.path()).replace('/', '\\') + "\\"; }
  QString windowsPath(const QString& name) const {
    return windowsPath() + QString(name).replace('/', '\\');
  }
  // Leaves the folder in place when this object goes: another process removes it.
  void keep() { dir_.setAutoRemove(false); }
  // Writes a file of the folder (the name may hold "/"); false when it cannot be written.
  bool writeFile(const QString& name, const QByteArray& bytes) const {
    QFile file(hostPath(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
  }

 private:
  QTemporaryDir dir_;
};

}  // namespace testing_support
