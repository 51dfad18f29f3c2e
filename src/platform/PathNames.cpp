/*
 * Splits UTF-16 paths into folder, name and extension with plain string searches, treating "/" as
 * the only delimiter, and asks the file system about a path after converting it to UTF-8. The
 * splitting functions never touch the disk. ExtractFileExt and ChangeFileExt both use
 * ExtensionStart, so they always agree on where the extension begins.
 */
#include "platform/PathNames.h"

#include <filesystem>
#include <system_error>

#include "common/CaseFold.h"
#include "common/TextCodec.h"

namespace skribo {

namespace fs = std::filesystem;

namespace {

// Where the extension starts, or npos when the file name has no ".".
size_t ExtensionStart(std::u16string_view path) {
  // Searching for "." and "/" together finds whichever comes last, and only a dot starts an
  // extension: "dir/x.txt" gives 5, while "a.b/c" gives npos because the "/" comes after the dot.
  const size_t last = path.find_last_of(u"./");
  return last == std::u16string_view::npos || path[last] != u'.' ? std::u16string_view::npos : last;
}

}  // namespace

std::u16string IncludeTrailingPathDelimiter(std::u16string path) {
  if (path.empty() || path.back() != u'/') path += u'/';
  return path;
}

std::u16string ExtractFileName(std::u16string_view path) {
  const size_t slash = path.rfind(u'/');
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

std::u16string ExtractFilePath(std::u16string_view path) {
  const size_t slash = path.rfind(u'/');
  return slash == std::u16string_view::npos ? std::u16string()
                                            : std::u16string(path.substr(0, slash + 1));
}

std::u16string ExtractFileExt(std::u16string_view path) {
  const size_t start = ExtensionStart(path);
  // The extension is case-folded, so "NOTE.TXT" gives ".txt".
  return start == std::u16string_view::npos ? std::u16string() : SimpleFoldText(path.substr(start));
}

std::u16string ChangeFileExt(std::u16string_view path, std::u16string_view extension) {
  // When there is no extension, substr(0, npos) keeps the whole path, so the new extension is
  // appended.
  std::u16string result(path.substr(0, ExtensionStart(path)));
  result += extension;
  return result;
}

bool FileExists(const std::u16string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  // With the error_code overload, a failed status check returns false instead of throwing, and so
  // does a path that is a folder.
  fs::file_status status = fs::status(fs::path(EncodeUtf8(path)), ec);
  return !ec && fs::exists(status) && !fs::is_directory(status);
}

bool DirectoryExists(const std::u16string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  return fs::is_directory(fs::path(EncodeUtf8(path)), ec);
}

}  // namespace skribo
