// Path names: splitting them into folder, name and extension, and asking the file system about
// them. Paths are UTF-16 and cross to the file system as UTF-8; "/" is the only delimiter.
#pragma once

#include <string>
#include <string_view>

namespace skribo {

// Adds "/" unless the path ends with one; an empty path becomes "/".
std::u16string IncludeTrailingPathDelimiter(std::u16string path);
// The text after the last "/"; the whole path without one.
std::u16string ExtractFileName(std::u16string_view path);
// The text up to and including the last "/"; empty without one.
std::u16string ExtractFilePath(std::u16string_view path);
// The extension, dot included and lower-cased: the text from the last "." when no "/" follows
// that dot; empty otherwise.
std::u16string ExtractFileExt(std::u16string_view path);
// The path with its extension (as ExtractFileExt finds it) replaced by extension, or with
// extension added when it has none.
std::u16string ChangeFileExt(std::u16string_view path, std::u16string_view extension);

// Something that is not a folder exists at path.
bool FileExists(const std::u16string& path);
bool DirectoryExists(const std::u16string& path);

}  // namespace skribo
