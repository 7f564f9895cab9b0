#include "app/Settings.h"

#include "platform/registry/Registry.h"
#include "platform/text/CodePage.h"

// The registry object of the system is the ANSI one: texts go through 1252 both ways.
void LeseRegKey(const QString& key, const QString& name, QString& value) {
  value.clear();
  platform::TRegistry registry(platform::RegRoot::CurrentUser);
  if (!registry.OpenKey(platform::throughAnsi(key), false)) return;
  value = platform::throughAnsi(registry.ReadString(platform::throughAnsi(name)));
  registry.CloseKey();
}

void SchreibeRegKey(const QString& key, const QString& name, const QString& value) {
  platform::TRegistry registry(platform::RegRoot::CurrentUser);
  const QString ansiName = platform::throughAnsi(name);
  // A key that cannot be opened leaves no key open; the write then fails with the registry's
  // own error, as the class library reports it.
  registry.OpenKey(platform::throughAnsi(key), true);
  registry.WriteString(ansiName, platform::throughAnsi(value));
  registry.CloseKey();
}
