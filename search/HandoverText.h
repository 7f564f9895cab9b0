#pragma once
// The search text a sibling program hands over in a file, read as the search window's memo
// loads it.
#include <QString>
#include <optional>

namespace handover {

// The whole text of the hand-over file as a memo loads it (byte-order marks of UTF-16 and
// UTF-8 honoured, text without one read as ANSI, line breaks as CR LF); nothing when the file
// does not exist or cannot be read.
std::optional<QString> ReadHandoverText(const QString& windowsPath);

}  // namespace handover
