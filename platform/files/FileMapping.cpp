/*
 * Maps a whole file read-only through WinFile and lets reads of such a mapping survive the file
 * being shortened meanwhile. map() opens the file, rejects an empty or unsized one, maps it and
 * advises sequential reading. unmap() releases the view and closes the file, so map() can be
 * called again on the same object. A SIGBUS handler, installed once for the process, jumps back to
 * the innermost guardedMappedRead of the faulting thread and otherwise hands the signal to the
 * handler that was there before.
 */
#include "platform/files/FileMapping.h"

#include <errno.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>

#include <mutex>

namespace platform {

ReadOnlyFileMapping::~ReadOnlyFileMapping() {
  unmap();
}

bool ReadOnlyFileMapping::map(const QString& windowsPath) {
  unmap();
  if (!file_.open(windowsPath, Access::Read, ShareRead | ShareWrite, Disposition::OpenExisting)) {
    SetLastError(uint32_t(file_.lastError()));
    return false;
  }
  const int64_t size = file_.size();
  if (size <= 0) {
    // A mapping of an empty file fails on Windows too (ERROR_FILE_INVALID).
    SetLastError(size == 0 ? 1006 : 5);
    file_.close();
    return false;
  }
  void* view = mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, file_.descriptor(), 0);
  if (view == MAP_FAILED) {
    SetLastError(windowsErrorFromErrno(errno));
    file_.close();
    return false;
  }
  madvise(view, size_t(size), MADV_SEQUENTIAL);
  data_ = static_cast<const unsigned char*>(view);
  size_ = size;
  return true;
}

void ReadOnlyFileMapping::unmap() {
  if (data_) munmap(const_cast<unsigned char*>(data_), size_t(size_));
  data_ = nullptr;
  size_ = 0;
  file_.close();
}

namespace {

thread_local sigjmp_buf* activeGuard = nullptr;
struct sigaction previousBusAction;

void onMappedReadFault(int signal, siginfo_t* info, void* context) {
  // The jump lands in that guard's sigsetjmp, which also restores the signal mask saved there.
  if (activeGuard) siglongjmp(*activeGuard, 1);
  // Not inside a guarded read: what was installed before decides.
  const struct sigaction& previous = previousBusAction;
  if (previous.sa_flags & SA_SIGINFO) {
    previous.sa_sigaction(signal, info, context);
    return;
  }
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
    return;
  }
  ::signal(signal, SIG_DFL);
  raise(signal);
}

void installFaultHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action = {};
    action.sa_sigaction = onMappedReadFault;
    // SA_NODEFER keeps SIGBUS unblocked inside the handler, so the raise at its end is delivered
    // at once.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previousBusAction);
  });
}

}  // namespace

bool guardedMappedRead(void (*read)(void* context), void* context) {
  installFaultHandler();
  sigjmp_buf guard;
  sigjmp_buf* outer = activeGuard;
  // A nonzero return means the handler jumped back here; restoring the outer guard lets nested
  // guarded reads unwind one level at a time.
  if (sigsetjmp(guard, 1) != 0) {
    activeGuard = outer;
    return false;
  }
  activeGuard = &guard;
  read(context);
  activeGuard = outer;
  return true;
}

}  // namespace platform
