#pragma once
// The work of the drive reader's root part, free of Qt: the mounted NTFS volume at a folder,
// found in the system's mount table, its source opened read-only with the caller's rights, and
// the checks made with the rights of the user it is opened for. Nothing of what the user names
// is opened but the folder the table has a mount on; the source is the table's.
#include <sys/types.h>

#include <functional>
#include <string>

namespace platform {

// Also the bytes the root part answers with.
enum class MountedVolumeOutcome : char {
  Opened = 'V',    // the volume's source is open
  NoVolume = 'N',  // no NTFS volume of the system's is mounted there
  Denied = 'D',    // there is one, but it is not the user's to read
};

struct MountedVolume {
  MountedVolumeOutcome outcome = MountedVolumeOutcome::NoVolume;
  int fd = -1;         // read-only, close-on-exec; the caller owns it (Opened only)
  std::string reason;  // why not, in a few words
};

// mountFolder: the exact mount point, absolute, without "." or ".." parts. mountTable: the text
// of /proc/self/mountinfo. becomeUser is called once the source is open and before any check
// that must be the user's; false refuses the volume.
MountedVolume openMountedVolume(const std::string& mountFolder, const std::string& mountTable,
                                const std::function<bool()>& becomeUser);

// The user a root part run by pkexec works for: PKEXEC_UID when the process runs as root and
// pkexec named one, else the process's own user.
uid_t invokingUser();

// Gives up root for good: the user's groups, group and user id, real, effective and saved,
// and makes sure they cannot be taken back. False when any step fails.
bool becomeUserForGood(uid_t user);

// The mounted volume of a drive as the caller has the rights to open it: when the caller is
// root, with no question. Reads the system's mount table.
MountedVolume openMountedVolumeAsCaller(const std::string& mountFolder);

}  // namespace platform
