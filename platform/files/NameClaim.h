#pragma once
// A name that one process works on, claimed for as long as it does: a lock file in a folder,
// held with flock. A second claim of the same name, by this process or another, is refused
// while the first lasts, and a process that ends, however it ends, gives its claims up.
#include <QByteArray>
#include <QString>

namespace platform {

class NameClaim {
 public:
  enum class State {
    Claimed,           // this claim holds the name
    ClaimedElsewhere,  // another claim holds it
    Unavailable,       // the folder takes no lock file (read-only, missing): nothing is held
  };
  // Claims `name` in the folder (Windows path ending in "\").
  NameClaim(const QString& folderWindowsPath, const QString& name);
  ~NameClaim();  // gives the name up
  NameClaim(const NameClaim&) = delete;
  NameClaim& operator=(const NameClaim&) = delete;

  State state() const { return state_; }

 private:
  QByteArray hostPath_;
  int fd_ = -1;
  State state_ = State::Unavailable;
};

}  // namespace platform
