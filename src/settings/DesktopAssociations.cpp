/*
 * Brings the user's XDG folders in line with the association flags. With a flag set, it copies the
 * program's MIME package and writes a desktop entry for this executable; with none set, it removes
 * them. In either case it edits the [Default Applications] group of mimeapps.list. Files are
 * rewritten only when their bytes differ, and those results decide whether update-mime-database
 * and update-desktop-database run. mimeapps.list is edited as lines: Lines splits it, SetDefault
 * changes one type's line, and Joined rebuilds it with a newline after each line. Failures come
 * out as TDesktopAssociationError with the cause's text.
 */
#include "settings/DesktopAssociations.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/TextCodec.h"
#include "platform/FileIo.h"
#include "platform/RunTool.h"
#include "platform/XdgFolders.h"

namespace skribo {

namespace fs = std::filesystem;

namespace {

const std::string DefaultsGroup = "[Default Applications]";

// Unlike in WriteIfDifferent, a missing file is an error here, because the shipped package and
// entry are the source of what gets written.
std::string ReadOrThrow(const fs::path& file) {
  std::string bytes;
  bool found = false;
  try {
    found = ReadWholeFile(file, bytes);
  } catch (const std::exception& e) {
    throw TDesktopAssociationError("Cannot read " + file.string() + ": " + e.what());
  }
  if (!found) throw TDesktopAssociationError("Cannot read " + file.string() + ": it is missing");
  return bytes;
}

// Writes only what differs, so that the desktop's databases are rebuilt only when needed.
bool WriteIfDifferent(const fs::path& file, const std::string& bytes) {
  std::string old;
  bool exists = false;
  try {
    exists = ReadWholeFile(file, old);
  } catch (const std::exception&) {
    // A target that cannot be read counts as absent, so it is replaced.
    exists = false;  // replaced below, or the write says why not
  }
  if (exists && old == bytes) return false;
  std::error_code ec;
  // A folder that cannot be made is not reported here; the replace below then fails and says why.
  fs::create_directories(file.parent_path(), ec);
  try {
    ReplaceFileAtomically(file, bytes);
  } catch (const std::exception& e) {
    throw TDesktopAssociationError(e.what());
  }
  return true;
}

bool RemoveIfPresent(const fs::path& file) {
  std::error_code ec;
  // symlink_status makes a symbolic link count as absent, like a missing file, so it stays. False
  // means nothing changed, so no rebuild is needed.
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return false;
  if (!fs::remove(file, ec) || ec)
    throw TDesktopAssociationError("Cannot remove " + file.string() + ": " + ec.message());
  return true;
}

// A final newline yields no empty last line, and a \r stays at its line's end; a\n\nb gives a, an
// empty line, and b.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\n";
  return text;
}

// The key must be followed directly by "=", so "Exec" matches neither TryExec=, ExecX= nor "Exec
// =".
bool IsKeyLine(const std::string& line, std::string_view key) {
  return line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
         line[key.size()] == '=';
}

// The executable as one argument of an Exec key: quoted when it holds a reserved character,
// "%" doubled, and then the backslashes of the quoting doubled again, since Exec is itself a
// string value with escapes.
std::string ExecArgument(const std::string& path) {
  if (path.find_first_of("\n\r") != std::string::npos)
    throw TDesktopAssociationError("The program's path holds a line break: " + path);
  std::string quoted;
  // For example, "/a b/skribo" is wrapped in double quotes, while "/a%b/skribo" stays bare and,
  // below, becomes "/a%%b/skribo".
  if (path.find_first_of(" \t\"'\\><~|&;$*?#()`") == std::string::npos) {
    quoted = path;
  } else {
    quoted = "\"";
    for (char c : path) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
      quoted += c;
    }
    quoted += '"';
  }
  std::string value;
  for (char c : quoted) {
    // A doubled % is not taken as a field code such as the %f added later.
    if (c == '%') value += '%';
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

// The program's own entry, made to start this very executable and to list the types.
std::string UserDesktopEntry(const std::string& shipped, const TProgramPaths& paths,
                             const std::vector<std::string_view>& types) {
  std::vector<std::string> lines;
  // Exec, TryExec, MimeType and the marker key are dropped from the shipped text, so the three
  // that are added back below appear once; TryExec is not put back.
  for (const std::string& line : Lines(shipped)) {
    if (IsKeyLine(line, "Exec") || IsKeyLine(line, "TryExec") || IsKeyLine(line, "MimeType") ||
        IsKeyLine(line, OwnEntryKey))
      continue;
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty())
    lines.pop_back();
  lines.push_back("Exec=" + ExecArgument(EncodeUtf8(paths.ExeFileName)) + " %f");
  std::string mimeTypes = "MimeType=";
  for (std::string_view type : types)
    mimeTypes += std::string(type) + ";";
  lines.push_back(mimeTypes);
  lines.push_back(std::string(OwnEntryKey) + "=true");
  return Joined(lines);
}

// A missing or unreadable file, or one without the exact marker line, does not count as the
// program's own.
bool IsOwnEntry(const fs::path& file) {
  std::string bytes;
  try {
    if (!ReadWholeFile(file, bytes)) return false;
  } catch (const std::exception&) {
    return false;
  }
  for (const std::string& line : Lines(bytes))
    if (line == std::string(OwnEntryKey) + "=true") return true;
  return false;
}

std::vector<std::string> SplitList(const std::string& value) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start <= value.size()) {
    size_t end = value.find(';', start);
    if (end == std::string::npos) end = value.size();
    if (end > start) items.push_back(value.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// One type's line in [Default Applications]: the program first when it is to be the default,
// else the program out of the list; the others keep their order.
void SetDefault(std::vector<std::string>& lines, std::string_view type, const std::string& entry,
                bool isDefault) {
  // lines.size() stands for "not found"; the group ends at the next line starting with [ or at the
  // end of the text.
  size_t group = lines.size();
  size_t groupEnd = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == DefaultsGroup) {
      group = i;
    } else if (group < lines.size() && i > group && !lines[i].empty() && lines[i][0] == '[') {
      groupEnd = i;
      break;
    }
  }
  if (group == lines.size()) {
    // With no group and nothing to remove, the text stays as it is.
    if (!isDefault) return;
    if (!lines.empty() && !lines.back().empty()) lines.push_back("");
    lines.push_back(DefaultsGroup);
    group = lines.size() - 1;
    groupEnd = lines.size();
  }
  size_t at = lines.size();
  for (size_t i = group + 1; i < groupEnd; ++i)
    if (IsKeyLine(lines[i], type)) at = i;
  std::vector<std::string> items;
  if (at != lines.size()) items = SplitList(lines[at].substr(type.size() + 1));
  std::vector<std::string> kept;
  if (isDefault) kept.push_back(entry);
  for (const std::string& item : items)
    if (item != entry) kept.push_back(item);
  // For example, a;id.desktop; with isDefault becomes id.desktop;a;, while id.desktop;a without a
  // final ";" is already right and is left untouched.
  if (kept == items) return;
  std::string line(type);
  line += "=";
  for (const std::string& item : kept)
    line += item + ";";
  if (at != lines.size()) {
    if (kept.empty())
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
    else
      lines[at] = line;
  } else {
    // After the group's last key line, before the empty lines that end it.
    size_t insert = groupEnd;
    while (insert > group + 1 && lines[insert - 1].empty())
      --insert;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert), line);
  }
}

void RunOrThrow(const std::vector<std::string>& arguments) {
  std::string whyNot;
  // A non-zero result becomes the error, with RunTool's reason as its text.
  if (RunTool(arguments, whyNot) != 0) throw TDesktopAssociationError(whyNot);
}

}  // namespace

void ApplyDesktopAssociations(const TRecOptions& options, const TProgramPaths& paths) {
  const fs::path data = XdgDataHome();
  const fs::path config = XdgConfigHome();
  if (data.empty() || config.empty())
    throw TDesktopAssociationError("Cannot find the home folder: HOME is not set");
  const std::string id = EncodeUtf8(DesktopId);
  const fs::path mimeFolder = data / "mime";
  const fs::path applications = data / "applications";
  const fs::path package = mimeFolder / "packages" / (id + ".xml");
  const fs::path entry = applications / (id + ".desktop");

  std::vector<std::string_view> types;
  if (options.AssociateTXT) types.push_back(LogMimeType);
  if (options.AssociatePLE) types.push_back(EncryptedLogMimeType);
  bool packageChanged, entryChanged;
  if (!types.empty()) {
    packageChanged = WriteIfDifferent(package, ReadOrThrow(EncodeUtf8(paths.MimePackageFileName)));
    entryChanged = WriteIfDifferent(
        entry, UserDesktopEntry(ReadOrThrow(EncodeUtf8(paths.DesktopEntryFileName)), paths, types));
  } else {
    packageChanged = RemoveIfPresent(package);
    entryChanged = IsOwnEntry(entry) && RemoveIfPresent(entry);
  }

  const fs::path mimeapps = config / "mimeapps.list";
  std::string old;
  try {
    // A missing mimeapps.list is edited as empty text.
    if (!ReadWholeFile(mimeapps, old)) old.clear();
  } catch (const std::exception& e) {
    throw TDesktopAssociationError("Cannot read " + mimeapps.string() + ": " + e.what());
  }
  std::vector<std::string> lines = Lines(old);
  // An "as default" flag counts only when its association flag is set too.
  SetDefault(lines, LogMimeType, id + ".desktop",
             options.AssociateTXT && options.AssociateTXTAsDefault);
  SetDefault(lines, EncryptedLogMimeType, id + ".desktop",
             options.AssociatePLE && options.AssociatePLEAsDefault);
  // Comparing against the old text normalised the same way means a file lacking only its final
  // newline is not rewritten. A change here rebuilds no database.
  if (Joined(lines) != Joined(Lines(old))) WriteIfDifferent(mimeapps, Joined(lines));

  // A database that an earlier run could not build is built now.
  std::error_code ec;
  // A missing cache also triggers the rebuild, but only while some type is associated.
  if (packageChanged || (!types.empty() && !fs::exists(mimeFolder / "mime.cache", ec)))
    RunOrThrow({"update-mime-database", mimeFolder.string()});
  if (entryChanged || (!types.empty() && !fs::exists(applications / "mimeinfo.cache", ec)))
    RunOrThrow({"update-desktop-database", applications.string()});
}

}  // namespace skribo
