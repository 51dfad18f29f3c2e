/*
 * Works out the program's paths from where the executable lies. ModeOf looks for the portable
 * marker beside it, ForExecutable fills every path for that mode, and OfRunningProgram finds the
 * executable through /proc/self/exe and chains the two. Folders are built with std::filesystem and
 * kept as UTF-16 text ending in a delimiter. PrepareTempFolder is called on its own: it creates
 * and checks the installed program's folder for decrypted copies.
 */
#include "settings/ProgramPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/TextCodec.h"
#include "platform/PathNames.h"
#include "platform/XdgFolders.h"

namespace skribo {

namespace fs = std::filesystem;

namespace {

// Normalizes lexically only, without touching the disk, so "bin/../share" becomes "share" whether
// or not it exists.
std::u16string FolderText(const fs::path& folder) {
  return IncludeTrailingPathDelimiter(DecodeUtf8(folder.lexically_normal().string()));
}

std::u16string InstalledTempFolder() {
  const fs::path runtime = XdgRuntimeDir();
  // A non-empty runtime folder wins; the cache folder is used only when XdgRuntimeDir gives an
  // empty path.
  if (!runtime.empty()) return FolderText(runtime / "skribo");
  return FolderText(XdgCacheHome() / "skribo" / "decrypted");
}

std::u16string ErrnoMessage(int error) {
  return DecodeUtf8(std::strerror(error));
}

}  // namespace

TProgramMode TProgramPaths::ModeOf(const std::u16string& exeFileName) {
  const std::u16string folder = ExtractFilePath(exeFileName);
  // A name without a folder part makes the marker be looked for in the current folder.
  return FileExists((folder.empty() ? u"./" : folder) + std::u16string(PortableMarkerName))
             ? TProgramMode::Portable
             : TProgramMode::Installed;
}

TProgramPaths TProgramPaths::ForExecutable(const std::u16string& exeFileName, TProgramMode mode) {
  TProgramPaths paths;
  paths.Mode = mode;
  paths.ExeFileName = exeFileName;
  const std::u16string id(DesktopId);
  if (mode == TProgramMode::Portable) {
    paths.IniFileName = ChangeFileExt(exeFileName, u".ini");
    paths.TempFolder = paths.ExeFolder();
    paths.MimePackageFileName = paths.ExeFolder() + id + u".xml";
    paths.DesktopEntryFileName = paths.ExeFolder() + id + u".desktop";
  } else {
    paths.IniFileName = DecodeUtf8((XdgConfigHome() / "skribo" / "skribo.ini").string());
    paths.TempFolder = InstalledTempFolder();
    // The data of an installation lies in share/ beside bin/, wherever its prefix is.
    const fs::path share = fs::path(EncodeUtf8(paths.ExeFolder())) / ".." / "share";
    paths.MimePackageFileName = FolderText(share / "mime" / "packages") + id + u".xml";
    paths.DesktopEntryFileName = FolderText(share / "applications") + id + u".desktop";
  }
  return paths;
}

TProgramPaths TProgramPaths::Locate(const std::u16string& exeFileName) {
  return ForExecutable(exeFileName, ModeOf(exeFileName));
}

TProgramPaths TProgramPaths::OfRunningProgram() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read, ec is set and the bare name "skribo" is located instead.
  TProgramPaths paths = Locate(ec ? u"skribo" : DecodeUtf8(exe.string()));
  // The INI file's writers expect its folder; an installed program's is the user's, which may
  // not exist yet. When it cannot be made, the first save says why.
  if (paths.Mode == TProgramMode::Installed)
    fs::create_directories(fs::path(EncodeUtf8(paths.IniFileName)).parent_path(), ec);
  return paths;
}

std::u16string TProgramPaths::ExeFolder() const {
  const std::u16string folder = ExtractFilePath(ExeFileName);
  return folder.empty() ? u"./" : folder;
}

std::u16string TProgramPaths::ShellExtensionFileName() const {
  return FileExists(MimePackageFileName) && FileExists(DesktopEntryFileName) ? MimePackageFileName
                                                                             : std::u16string();
}

std::u16string TProgramPaths::PrepareTempFolder() const {
  // A portable copy writes beside the executable, which is neither made nor checked here.
  if (Mode == TProgramMode::Portable) return {};
  // TempFolder ends with "/"; the folder itself is the path without it.
  const fs::path folder = fs::path(EncodeUtf8(TempFolder)).parent_path();
  std::error_code ec;
  // Errors here are ignored; the mkdir below fails on a missing parent and reports it.
  fs::create_directories(folder.parent_path(), ec);
  // EEXIST is accepted because an existing folder gets the same checks as a new one.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return ErrnoMessage(errno);
  // Another user's folder, or a link to one, must not receive the plain text.
  struct stat st {};
  // lstat does not follow links, so a symbolic link is not a directory here and is refused by the
  // next test.
  if (::lstat(folder.c_str(), &st) != 0) return ErrnoMessage(errno);
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    return u"The folder " + TempFolder + u" is not a folder of this user's own";
  // Any other permission bits, such as 0755, are reset to 0700; a failed chmod returns its errno
  // text.
  if ((st.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
    return ErrnoMessage(errno);
  return {};
}

}  // namespace skribo
