// The user's base folders as the XDG rules name them: a variable counts only when it holds an
// absolute path; otherwise the folder under the home folder.
#pragma once

#include <filesystem>

namespace skribo {

// HOME, else the user's entry in the password database; empty when there is neither.
std::filesystem::path HomeFolder();
// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path XdgConfigHome();
// $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path XdgDataHome();
// $XDG_CACHE_HOME, else ~/.cache.
std::filesystem::path XdgCacheHome();
// $XDG_RUNTIME_DIR; empty when it is not set, since it has no default.
std::filesystem::path XdgRuntimeDir();

}  // namespace skribo
