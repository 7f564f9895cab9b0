#pragma once
// Administrator rights and the process list, as the system asks Windows for them.
#include <QString>

namespace platform {

// The process runs elevated: effective user id 0 (the Administrators group's elevated token).
bool isProcessElevated();

// Tool Help snapshot: is a process of this name running ("MSMPENG.exe")? Names compare without
// regard to case, and "X.exe" also matches a process named "X".
bool isProcessRunning(const QString& exeName);

// The folder of process entries that isProcessRunning reads (tests name another, "/proc").
void setProcessFolder(const QString& folder);

}  // namespace platform
