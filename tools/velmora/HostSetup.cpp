// The registry values and language file that --setup writes.
#include "HostSetup.h"

#include <cstdlib>

#include "common/TextCodec.h"
#include "host/HostKeys.h"
#include "platform/FileIo.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

namespace velmora {

namespace fs = std::filesystem;
using skribo::EncodeUtf8;
using skribo::THive;
using skribo::TRegistry;

namespace {

// The name is both the DefaultConfiguration value and the part that selects the preferences key
// for LogDirectory.
constexpr std::u16string_view Configuration = u"Default";
constexpr std::u16string_view LanguageFileName = u"English.ini";

// The path's narrow string is decoded as UTF-8 into the UTF-16 the registry takes.
std::u16string U(const fs::path& path) {
  return skribo::DecodeUtf8(path.string());
}

// Writes one string value, creating the key, and says so.
void Write(THive hive, std::u16string_view key, std::u16string_view name, std::u16string_view value,
           std::vector<std::string>& report) {
  TRegistry reg(hive);
  // The second argument creates the key when it is missing; failure throws before anything is
  // reported.
  if (!reg.OpenKey(key, true))
    throw skribo::TRegistryError("the key " + EncodeUtf8(key) + " cannot be created");
  // Closes the key when the scope ends, also when WriteString throws.
  skribo::TKeyCloser closer(reg);
  reg.WriteString(name, value);
  report.push_back(EncodeUtf8(skribo::RootKeyName(hive)) + EncodeUtf8(key) + ": " +
                   EncodeUtf8(name) + " = " + EncodeUtf8(value));
}

}  // namespace

fs::path DataFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // XDG_DATA_HOME counts only when absolute: "/x" gives /x/velmora, while a relative value falls
  // back to $HOME/.local/share/velmora.
  if (data && *data == '/') return fs::path(data) / "velmora";
  const char* home = std::getenv("HOME");
  // With HOME unset too, the folder is relative to the current directory.
  return fs::path(home ? home : "") / ".local" / "share" / "velmora";
}

// The same three entries every time, so the bytes can be compared with the file already on disk.
std::string LanguageFileBytes() {
  skribo::TIniFile ini;
  ini.WriteString(u"Dialog.BasicSkribo", u"Title", u"Velmora - Password");
  ini.WriteString(u"Dialog.BasicSkribo", u"DecyptFileSuffix", u"decrypted");
  ini.WriteString(u"Logging", u"NameChange", u"%s is now known as %s");
  return ini.ToBytes();
}

std::vector<std::string> RunSetup(const fs::path& exe) {
  std::vector<std::string> report;
  const fs::path languages = DataFolder() / "Language";
  const fs::path logs = DataFolder() / "Logs";
  // create_directories does nothing for folders that exist; its failures throw out of RunSetup.
  fs::create_directories(languages);
  fs::create_directories(logs);
  report.push_back("log folder: " + logs.string());

  const fs::path languageFile = languages / fs::path(EncodeUtf8(LanguageFileName));
  const std::string bytes = LanguageFileBytes();
  std::string old;
  // Written only when it differs, so that a second run leaves the file as it is.
  if (!skribo::ReadWholeFile(languageFile, old) || old != bytes)
    skribo::ReplaceFileAtomically(languageFile, bytes);
  report.push_back("language file: " + languageFile.string());

  // Three values go to the current user and three to the local machine, each reported as it is
  // written.
  const std::u16string host(skribo::HostKey);
  Write(THive::CurrentUser, host, u"DefaultConfiguration", Configuration, report);
  Write(THive::CurrentUser, host, u"LanguageFile", LanguageFileName, report);
  Write(THive::CurrentUser, skribo::HostUserPreferencesKey(Configuration), u"LogDirectory", U(logs),
        report);
  Write(THive::LocalMachine, host, u"LocalizationDir", U(languages), report);
  // The executable's file name and its folder are stored as separate values.
  Write(THive::LocalMachine, host, u"FileNameExe", U(exe.filename()), report);
  Write(THive::LocalMachine, host, u"BinDir", U(exe.parent_path()), report);
  return report;
}

}  // namespace velmora
