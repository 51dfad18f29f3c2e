// The lookups into the host add-on's registry settings and language file.
#include <exception>
#include <filesystem>
#include <string>

#include "common/TextCodec.h"
#include "host/HostKeys.h"
#include "host/uMisc.h"
#include "platform/FileIo.h"
#include "platform/IniFile.h"
#include "platform/PathNames.h"
#include "platform/Registry.h"

namespace skribo {

namespace {

namespace fs = std::filesystem;

// The per-user Explorer key whose "Personal" value names the documents folder.
constexpr std::u16string_view ShellFoldersKey =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";
constexpr std::u16string_view DialogSection = u"Dialog.BasicSkribo";
constexpr std::u16string_view LoggingSection = u"Logging";

// Turns an exception's UTF-8 message into the sentence Guarded reports.
std::u16string SettingProblem(const std::exception& e) {
  return u"A setting of Velmora in the registry cannot be used: " + DecodeUtf8(e.what());
}

// Runs one lookup; a setting that cannot be used makes it come back empty with the reason.
template <class TLookup>
std::u16string Guarded(std::u16string* problem, TLookup&& lookup) {
  // Clearing first keeps a successful lookup from showing a reason left over from an earlier call.
  if (problem) problem->clear();
  try {
    return lookup();
  } catch (const std::exception& e) {
    // Only std::exception is caught; anything the lookup had found is dropped.
    if (problem) *problem = SettingProblem(e);
    return {};
  }
}

std::u16string ReadKeyValue(TRegistry& reg, std::u16string_view key, std::u16string_view name) {
  // A key that cannot be opened gives empty, just as a missing value does.
  if (!reg.OpenKeyReadOnly(key)) return {};
  TKeyCloser closer(reg);
  return reg.ReadString(name);
}

std::u16string ReadLanguageValue(const std::u16string& languageFile, std::u16string_view section,
                                 std::u16string_view key) {
  // An empty path, which GetHostLanguageFile returns when it finds nothing, reads nothing.
  if (languageFile.empty()) return {};
  try {
    // Each lookup opens and parses the file afresh.
    const TIniFile ini{fs::path(EncodeUtf8(languageFile))};
    return ini.ReadString(section, key, u"");
  } catch (const TIniFileError&) {
    return {};  // a language file that cannot be read holds nothing
  }
}

}  // namespace

// DefaultConfiguration names the user sub-key whose Preferences holds LogDirectory; a stored
// folder that no longer exists counts as missing.
std::u16string GetHostLogDirectory(std::u16string* problem) {
  std::u16string result = Guarded(problem, [] {
    TRegistry reg(THive::CurrentUser);
    const std::u16string name = ReadKeyValue(reg, HostKey, u"DefaultConfiguration");
    if (name.empty()) return std::u16string();
    std::u16string folder = ReadKeyValue(reg, HostUserPreferencesKey(name), u"LogDirectory");
    return DirectoryExists(folder) ? folder : std::u16string();
  });
  // Any empty result, whether missing or unusable, falls back to the documents folder.
  if (!result.empty()) return result;
  std::u16string personalProblem;
  result = GetPersonalFolder(&personalProblem);
  // A reason from the host lookup is kept; only without one does the documents-folder reason take
  // its place.
  if (problem && problem->empty()) *problem = personalProblem;
  return result;
}

std::u16string GetPersonalFolder(std::u16string* problem) {
  return Guarded(problem, [] {
    TRegistry reg(THive::CurrentUser);
    // An empty value names no folder; "/" would name the root.
    const std::u16string folder = ReadKeyValue(reg, ShellFoldersKey, u"Personal");
    return folder.empty() ? folder : IncludeTrailingPathDelimiter(folder);
  });
}

// The file name comes from the current user's settings and its folder from the machine's
// LocalizationDir, joined with a delimiter.
std::u16string GetHostLanguageFile(std::u16string* problem) {
  return Guarded(problem, [] {
    TRegistry user(THive::CurrentUser);
    const std::u16string fileName = ReadKeyValue(user, HostKey, u"LanguageFile");
    if (fileName.empty()) return std::u16string();
    TRegistry machine(THive::LocalMachine);
    if (!machine.OpenKeyReadOnly(HostKey)) return std::u16string();
    TKeyCloser closer(machine);
    std::u16string path =
        IncludeTrailingPathDelimiter(machine.ReadString(u"LocalizationDir")) + fileName;
    // A listed file that is gone gives empty, so the readers of the language file see nothing.
    return FileExists(path) ? path : std::u16string();
  });
}

std::u16string GetHostDialogTitle(const std::u16string& languageFile) {
  return ReadLanguageValue(languageFile, DialogSection, u"Title");
}

std::u16string GetHostDecryptSuffix(const std::u16string& languageFile) {
  return ReadLanguageValue(languageFile, DialogSection, u"DecyptFileSuffix");
}

std::u16string GetHostNameChangePattern(const std::u16string& languageFile) {
  return ReadLanguageValue(languageFile, LoggingSection, u"NameChange");
}

std::u16string GetHostExecutable(std::u16string* problem) {
  return Guarded(problem, [] {
    TRegistry reg(THive::LocalMachine);
    if (!reg.OpenKeyReadOnly(HostKey)) return std::u16string();
    TKeyCloser closer(reg);
    const std::u16string fileName = reg.ReadString(u"FileNameExe");
    const std::u16string folder = reg.ReadString(u"BinDir");
    // The store holds no executable when it holds neither part.
    if (fileName.empty() && folder.empty()) return std::u16string();
    return IncludeTrailingPathDelimiter(folder) + fileName;
  });
}

std::u16string GetTempFolder() {
  // TemporaryFolder gives UTF-8, which is decoded here.
  return IncludeTrailingPathDelimiter(DecodeUtf8(TemporaryFolder()));
}

std::u16string GetDecryptedFileName(const std::u16string& logPath, std::u16string* problem) {
  // The extension is dropped from the name, e.g. "chat.log" gives "chat".
  const std::u16string base = ChangeFileExt(ExtractFileName(logPath), u"");
  // problem receives only the language-file lookup's reason; without a language file the suffix is
  // empty, giving "chat {}.txt".
  const std::u16string suffix = GetHostDecryptSuffix(GetHostLanguageFile(problem));
  return GetTempFolder() + base + u" {" + suffix + u"}.txt";
}

}  // namespace skribo
