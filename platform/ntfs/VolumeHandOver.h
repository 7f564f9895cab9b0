#pragma once
// How the drive reader's root part hands its answer to the reader: one byte, the outcome, on a
// local socket, with the open volume passed along when there is one. Free of Qt, as the root
// part is.
#include "platform/ntfs/MountedVolume.h"

namespace platform {

// False when the socket does not take it.
bool sendMountedVolume(int socket, const MountedVolume& volume);

// What came on the socket: NoVolume with a reason when nothing or something else came.
// Does not wait: the sender has ended or written its answer before this is asked.
MountedVolume receiveMountedVolume(int socket);

}  // namespace platform
