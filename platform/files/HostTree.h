#pragma once
// Removing a host entry, folders with their contents; links are removed, never followed.
#include <QByteArray>

namespace platform {

bool removeHostTree(const QByteArray& hostPath);

}  // namespace platform
