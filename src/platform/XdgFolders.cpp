/*
 * Resolves the XDG base folders from the environment, falling back to folders under the home
 * folder, which comes from HOME or the password database.
 */
#include "platform/XdgFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace skribo {

namespace fs = std::filesystem;

namespace {

// The variable's value when it is an absolute path, else empty.
fs::path AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  // A relative or empty value counts as unset: "config" gives an empty path.
  return value && value[0] == '/' ? fs::path(value) : fs::path();
}

fs::path VariableOrHome(const char* name, const char* underHome) {
  fs::path folder = AbsoluteVariable(name);
  if (!folder.empty()) return folder;
  const fs::path home = HomeFolder();
  // Without a home folder the result is empty rather than a relative path such as ".config".
  return home.empty() ? fs::path() : home / underHome;
}

}  // namespace

fs::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return {};
}

fs::path XdgConfigHome() {
  return VariableOrHome("XDG_CONFIG_HOME", ".config");
}

fs::path XdgDataHome() {
  return VariableOrHome("XDG_DATA_HOME", ".local/share");
}

fs::path XdgCacheHome() {
  return VariableOrHome("XDG_CACHE_HOME", ".cache");
}

fs::path XdgRuntimeDir() {
  return AbsoluteVariable("XDG_RUNTIME_DIR");
}

}  // namespace skribo
