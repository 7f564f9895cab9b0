#pragma once
// The Windows error numbers of the platform layer and the calling thread's last error.
#include <cstdint>

namespace platform {

// GetLastError/SetLastError of the calling thread: every file function of WinFiles.h (and the
// process start of Shell.h) leaves the Windows error number of its failure here.
uint32_t GetLastError();
void SetLastError(uint32_t error);
// The Windows error number that matches an errno value (ENOENT 2, ENOTDIR 3, EACCES 5,
// EBUSY 32, EEXIST 183, ENOSPC 112 ...).
uint32_t windowsErrorFromErrno(int error);
constexpr uint32_t ERROR_INVALID_FUNCTION = 1, ERROR_FILE_NOT_FOUND = 2, ERROR_PATH_NOT_FOUND = 3,
                   ERROR_ACCESS_DENIED = 5, ERROR_NOT_SAME_DEVICE = 17,
                   ERROR_SHARING_VIOLATION = 32, ERROR_FILE_EXISTS = 80,
                   ERROR_INVALID_PARAMETER = 87, ERROR_DISK_FULL = 112, ERROR_DIR_NOT_EMPTY = 145,
                   ERROR_ALREADY_EXISTS = 183, ERROR_FILENAME_EXCED_RANGE = 206,
                   ERROR_INSUFFICIENT_BUFFER = 122, ERROR_UNRECOGNIZED_VOLUME = 1005,
                   ERROR_CANCELLED = 1223, ERROR_FILE_CORRUPT = 1392;

}  // namespace platform
