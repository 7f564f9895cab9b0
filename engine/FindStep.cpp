#include "engine/FindStep.h"

#include "engine/StreamSearch.h"
#include "platform/ClassLib.h"
#include "platform/Dialogs.h"

bool openDocumentForSearch(TKvStreamSearch& search, const QString& path) {
  try {
    search.SetFileName(path);
    return true;
  } catch (const std::exception&) {
    platform::MessageBoxW(nullptr, path + QStringLiteral(" kann nicht geöffnet werden."),
                          QStringLiteral("Error"), platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
}

void showSearchFailure(const std::exception& error) {
  const auto* vcl = dynamic_cast<const platform::VclError*>(&error);
  const QString message = vcl ? vcl->message() : QString::fromLocal8Bit(error.what());
  if (!message.isEmpty())
    platform::MessageBoxW(nullptr, message, QStringLiteral("Suche fehlgeschlagen"),
                          platform::MB_OK | platform::MB_ICONERROR);
}
