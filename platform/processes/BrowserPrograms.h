#pragma once
// The browser programs of this machine that stand for the browsers of Windows.
#include <QString>

namespace platform {

// The browser program of the family a Windows browser name stands for, found on PATH; empty
// when the family has none ("iexplore.exe") or none is installed. Non-browser names: empty.
QString browserProgramFor(const QString& windowsProgram);
bool isBrowserProgramName(const QString& windowsProgram);

}  // namespace platform
