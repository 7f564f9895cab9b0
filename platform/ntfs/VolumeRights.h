#pragma once
// Administrator rights for the drive reader: what a program elevated on Windows reads from a
// volume device, the reader here reads from a volume that the root part (a small root-owned
// program that pkexec runs, with a polkit action of its own) opened for it. The reader itself
// keeps the user's rights throughout. Root runs no question and opens the volume itself.
#include <QChar>
#include <QString>

namespace platform {

enum class VolumeRightsAnswer {
  Held,        // the drive's mounted volume is open for the reader
  NotNeeded,   // the drive map names the drive's device: the reader opens it itself
  NoVolume,    // no NTFS volume of the system's is mounted for the drive (or not for this user)
  Declined,    // the password question was dismissed
  NotGranted,  // the rights were refused, or nobody could be asked
  CannotAsk,   // pkexec or the root part is not installed
};

// Where the install step puts the root part.
QString rootPartPath();

// Whether rights can be had at all: the process runs as root, or pkexec and the root part are
// installed.
bool canObtainVolumeRights();

// Opens the volume of a drive for this process, asking through pkexec unless it runs as root;
// a held volume answers the volume functions of Volumes.h for its letter.
VolumeRightsAnswer obtainDriveVolume(QChar letter);

// The open volume held for a drive letter, -1 when none.
int heldVolume(QChar letter);
// Takes an open volume for a letter (the process's own, or tests'); a volume held before for
// it is closed.
void holdVolume(QChar letter, int fd);
void releaseHeldVolume(QChar letter);
void releaseHeldVolumes();

}  // namespace platform
