#include "search/HandoverText.h"

#include "platform/classlib/ClassLib.h"
#include "platform/classlib/ControlLists.h"
#include "platform/files/WinFiles.h"

namespace handover {

std::optional<QString> ReadHandoverText(const QString& windowsPath) {
  if (!platform::FileExists(windowsPath)) return std::nullopt;
  try {
    return platform::LoadMemoText(windowsPath);
  } catch (const platform::VclError&) {
    // A file the sibling program still holds locked is taken at the next activation.
    return std::nullopt;
  }
}

}  // namespace handover
