// The "/LOG:" command: which log it names, and writing the decrypted log where the viewer
// expects it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The parameter string as the host add-on receives it is the arguments joined by blanks (the
// viewer passes "/LOG:" and the path unquoted, so a path with blanks arrives split). The path
// after "/LOG:" (in any case), or nothing when the string is not such a command or names no path.
std::optional<std::string> LogPathOf(const std::vector<std::string_view>& args);

// Writes plain to path, readable and writable by its owner only, replacing any file there
// whole. Throws skribo::TFileIoError.
void WriteDecryptedLog(const std::filesystem::path& path, std::string_view plain);

}  // namespace velmora
