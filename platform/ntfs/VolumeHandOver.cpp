/*
 * Passes a MountedVolume across a local socket as one outcome byte, with the open descriptor
 * attached as SCM_RIGHTS ancillary data only when the outcome is Opened. The receiver reads
 * without blocking, keeps at most the first descriptor that arrives and closes any others.
 * Whenever the byte, the outcome or the descriptor does not line up, it answers NoVolume with a
 * reason.
 */
#include "platform/ntfs/VolumeHandOver.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

bool sendMountedVolume(int socket, const MountedVolume& volume) {
  char outcome = char(volume.outcome);
  iovec part{&outcome, 1};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  // The alignas lets the CMSG macros place a cmsghdr at the start of this buffer; it holds exactly
  // one descriptor.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  if (volume.outcome == MountedVolumeOutcome::Opened) {
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &volume.fd, sizeof(int));
  }
  ssize_t sent;
  // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE; only the single
  // payload byte counts as sent.
  do sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
  while (sent < 0 && errno == EINTR);
  return sent == 1;
}

MountedVolume receiveMountedVolume(int socket) {
  MountedVolume volume;
  volume.outcome = MountedVolumeOutcome::NoVolume;
  char outcome = 0;
  iovec part{&outcome, 1};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  // Room for more descriptors than are sent: any beyond the first are closed, never kept.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 8)] = {};
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got;
  // MSG_CMSG_CLOEXEC marks received descriptors close-on-exec at once, so none leak into programs
  // this process later spawns.
  do got = ::recvmsg(socket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
  while (got < 0 && errno == EINTR);
  int passed = -1;
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
    // For one descriptor, CMSG_LEN(4) minus CMSG_LEN(0) leaves 4 bytes, which gives a count of 1.
    const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; ++i) {
      int fd;
      std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
      if (passed < 0)
        passed = fd;
      else
        ::close(fd);
    }
  }
  // A truncated control part may have dropped descriptors, so the answer is refused even if one
  // came through.
  if (got == 1 && outcome == char(MountedVolumeOutcome::Opened) && passed >= 0 &&
      !(message.msg_flags & MSG_CTRUNC)) {
    volume.outcome = MountedVolumeOutcome::Opened;
    volume.fd = passed;
    return volume;
  }
  if (passed >= 0) ::close(passed);
  if (got == 1 && outcome == char(MountedVolumeOutcome::Denied)) {
    volume.outcome = MountedVolumeOutcome::Denied;
    volume.reason = "refused by the root part";
  } else {
    volume.reason = got == 1 ? "no volume there" : "no answer";
  }
  return volume;
}

}  // namespace platform
