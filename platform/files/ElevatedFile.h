#pragma once
// Writing a file into a user's folder from a program that runs elevated: the file is created
// beside its target without following any symbolic link (neither the target nor a folder on
// the way), handed to the user who started the program (PKEXEC_UID, SUDO_UID), and put in
// place of the target only when it is complete, so an older file stays on any failure.
#include <QString>
#include <cstdint>

namespace platform {

// The user who started an elevated program, from PKEXEC_UID or SUDO_UID; -1 when neither
// names one.
int64_t invokingUserId();

// Gives an open file or folder to that user, with the user's group (SUDO_GID under sudo, else
// the user's own group). False, with errno set, when it is refused.
bool handToUser(int fd, int64_t user);

class ElevatedFile {
 public:
  ElevatedFile() = default;
  ~ElevatedFile();  // removes the unfinished file unless commit() succeeded
  ElevatedFile(const ElevatedFile&) = delete;
  ElevatedFile& operator=(const ElevatedFile&) = delete;

  // Starts writing hostPath; false (errno-like reason in errorText()) when its folder cannot
  // be reached without a link or the file cannot be created there.
  bool create(const QString& hostPath);
  bool write(const void* data, int64_t size);
  // Stores the file under its name, replacing what was there (a link is replaced, never
  // followed).
  bool commit();
  QString errorText() const { return error_; }

 private:
  int folder_ = -1;
  int fd_ = -1;
  QString name_;
  QString temporaryName_;
  QString error_;
  bool failed_ = false;
};

}  // namespace platform
