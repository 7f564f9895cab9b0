#pragma once
// The registry as the system uses it. HKEY_CURRENT_USER is one file per user in the
// registry-export format (UTF-8): "[HKEY_CURRENT_USER\Software\...]" per key, one
// "Name"="Text" line per string value. Values of other types are kept as they are and read as
// the wrong type. Every read parses the file anew; every write locks it, rereads it and
// replaces it atomically, so two running programs see each other's values at once.
// HKEY_LOCAL_MACHINE answers only the read-only browser list SOFTWARE\Clients\StartMenuInternet
// from the installed desktop entries of the category WebBrowser.
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/registry/RegistryTypes.h"

namespace platform {

enum class RegRoot { CurrentUser, LocalMachine };

// $VARNIK_REGISTRY, else $XDG_CONFIG_HOME (or ~/.config)/Heldrun/Varnik-PDF/HKCU.reg
QString registryFilePath();

// TRegistry of the class library: one open key at a time.
class TRegistry {
 public:
  explicit TRegistry(RegRoot root = RegRoot::CurrentUser);
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  RegRoot rootKey() const { return root_; }
  // Opens the key ("Software\Heldrun\Varnik-PDF\"; leading and trailing "\" do not matter),
  // creating it when canCreate is set and it is missing. False when it cannot be opened.
  bool OpenKey(const QString& key, bool canCreate);
  bool OpenKeyReadOnly(const QString& key);
  void CloseKey();
  QString currentPath() const { return currentKey_.value_or(QString()); }

  bool KeyExists(const QString& key);
  bool ValueExists(const QString& name);
  // The value's data type, nullopt when the value does not exist.
  std::optional<RegDataType> GetDataType(const QString& name);
  // A missing value reads as empty; a value of a non-string type raises VclError
  // "Ungültiger Datentyp für '%s'". The name "" is the key's default value.
  QString ReadString(const QString& name);
  // Raises VclError "Konnte Daten für '%s' nicht setzen" when the write fails (no key open,
  // opened read-only, a read-only root, or the file cannot be written).
  void WriteString(const QString& name, const QString& text);
  QStringList GetKeyNames();    // direct subkeys of the open key
  QStringList GetValueNames();  // values of the open key ("" for the default value)

 private:
  RegRoot root_;
  std::optional<QString> currentKey_;  // normalised path of the open key
  bool readOnly_ = false;
};

}  // namespace platform
