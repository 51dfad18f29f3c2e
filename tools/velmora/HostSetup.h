// --setup: makes this machine look like one where the host add-on is installed, in the registry
// store and with a language file, the way the viewer looks for it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velmora {

// The folder the stand-in keeps its files in: $XDG_DATA_HOME/velmora, by default
// ~/.local/share/velmora.
std::filesystem::path DataFolder();

// Writes the registry values and the language file (and creates the log folder) for the
// executable at exe. Returns one line for each thing written, for the user. Running it again
// leaves everything as the first run did. Throws the store's errors (skribo::TStoreError).
std::vector<std::string> RunSetup(const std::filesystem::path& exe);

// The language file's bytes as --setup writes them (UTF-16LE, as the host add-on keeps it).
std::string LanguageFileBytes();

}  // namespace velmora
